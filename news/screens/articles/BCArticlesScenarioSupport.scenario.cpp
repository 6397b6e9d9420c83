// What the scenarios share of the articles family: whether a list has
// listed its first page, whether its header's picture is settled.
#include "news/screens/scenarios/BCScenarioSupport.h"

#include "libs/remoteimage/RIRemoteController.h"

#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"

namespace bcscenarios {

bool articlesListed(const core::Ref<BCListArticlesViewController>& list) {
    return list && list->isViewLoaded() && list->state() != ui::ContentStateLoading &&
           !list->remoteArrayController()->isSyncing();
}

bool headerPictureSettled(const core::Ref<BCListArticlesViewController>& list) {
    const auto& header = list ? list->headerRemoteController() : nullptr;
    return !header || !header->url().isURL() || pictureSettled(header, pictureLoaded(header));
}

bool articlesListed(const core::Ref<BCBrivoListArticlesViewController>& list) {
    return list && list->isViewLoaded() && articlesListed(list->listArticlesViewController());
}

}  // namespace bcscenarios
