// What the scenarios share of the articles family: whether a list has
// listed its first page.
#include "news/screens/scenarios/BCScenarioSupport.h"

#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"

namespace bcscenarios {

bool articlesListed(const core::Ref<BCListArticlesViewController>& list) {
    return list && list->isViewLoaded() && list->state() != ui::ContentStateLoading &&
           !list->remoteArrayController()->isSyncing();
}

bool articlesListed(const core::Ref<BCBrivoListArticlesViewController>& list) {
    return list && list->isViewLoaded() && articlesListed(list->listArticlesViewController());
}

}  // namespace bcscenarios
