// The kit application's comments page of an article (the article with many
// comments, or the one named by its number, of the first instance's active
// thema), in its navigation stack: ready once its comments are listed.
#include "news/screens/comments/BCBrivoListCommentsViewController.h"
#include "news/screens/comments/BCListCommentsViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCThema.h"

namespace {

// The scenario is registered during static initialization, through this constant's initializer.
const bool registered = scenarios::add({
    .name = "BCBrivoListCommentsViewController",
    .family = "news/comments",
    .states = {"data"},
    .freeState = true,
    .help = "data: the article with many comments; ARTICLE: an article of the first instance's active thema",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        long identifier = 0;
        // A request whose article argument is rejected yields an empty scene, with the reason left
        // in error.
        if (!bcscenarios::articleArgument(request, &identifier, error)) return {};
        auto navigation = bcscenarios::inNewsNavigation();
        // Held weakly so the pending article lookup does not keep the stack alive; a scene torn
        // down before the article arrives makes the callback do nothing.
        std::weak_ptr<ui::NavigationController> weak = navigation;
        // Shared by the callback and the readiness check: the page exists only once the article
        // arrives, so until then the check finds nothing and reports not ready.
        auto shown = std::make_shared<std::weak_ptr<BCBrivoListCommentsViewController>>();
        bcscenarios::withArticle(request, identifier, [weak, shown](core::Ref<BCArticle> article) {
            auto nav = weak.lock();
            if (!nav) return;
            auto thema = article->thema();
            // An article without a thema gets a page with a null instance.
            auto page =
                BCBrivoListCommentsViewController::initWithArticle(article, thema ? thema->instance() : nullptr);
            *shown = page;
            nav->setViewControllers({page}, false);
        });
        // Ready only when both the page and its embedded list have loaded their views, the list
        // has left the loading state and its comments are not syncing.
        return {navigation, [shown] {
                    auto page = shown->lock();
                    if (!page || !page->isViewLoaded()) return false;
                    const auto& list = page->listCommentsViewController();
                    return list && list->isViewLoaded() && list->state() != ui::ContentStateLoading &&
                           !list->commentsRemoteArrayController()->isSyncing();
                }};
    },
    .playsRadio = false,
});

}  // namespace
