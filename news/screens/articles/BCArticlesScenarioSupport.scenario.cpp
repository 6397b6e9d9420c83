// What the scenarios share of the articles family: whether a list has
// listed its first page, whether its header's picture and the kit page's
// title logo are settled.
#include "news/screens/scenarios/BCScenarioSupport.h"

#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/articles/BCListArticlesViewController.h"

namespace bcscenarios {

bool articlesListed(const core::Ref<BCListArticlesViewController>& list) {
    return list && list->isViewLoaded() && list->state() != ui::ContentStateLoading &&
           !list->remoteArrayController()->isSyncing();
}

bool headerPictureSettled(const core::Ref<BCListArticlesViewController>& list) {
    return !list || pictureSettledOrNone(list->headerRemoteController());
}

bool titleLogoSettled(const core::Ref<BCBrivoListArticlesViewController>& page) {
    if (!page) return true;
    // The user's own feed shows its name, media host or not.
    const auto& instance = page->instance();
    if (!instance || instance->identifier().integerValue() == BCInstance::UserInstanceIdentifier ||
        !instance->hasMediaHostURL())
        return true;
    return page->remoteImageController() && pictureSettledOrNone(page->remoteImageController());
}

bool articlesListed(const core::Ref<BCBrivoListArticlesViewController>& list) {
    return list && list->isViewLoaded() && articlesListed(list->listArticlesViewController());
}

}  // namespace bcscenarios
