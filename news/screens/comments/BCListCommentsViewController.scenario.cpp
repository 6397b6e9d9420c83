// An article's comments (the article with many comments, or the one named
// by its number, of the first instance's active thema): ready once its
// comments are listed.
#include "news/screens/comments/BCListCommentsViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"

namespace {

// Registration runs during static initialization, through this constant's initializer.
const bool listRegistered = scenarios::add({
    .name = "BCListCommentsViewController",
    .family = "news/comments",
    .states = {"data"},
    .freeState = true,
    .help = "data: the article with many comments; ARTICLE: an article of the first instance's active thema; 101, with "
            "40 comments, by default",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        long identifier = 0;
        // When the article argument cannot be read, an empty scene is returned.
        if (!bcscenarios::articleArgument(request, &identifier, error)) return {};
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        // A shared holder, so the readiness check sees the list once the article callback has set
        // it; until then the lock fails and the scene is not ready.
        auto shown = std::make_shared<std::weak_ptr<BCListCommentsViewController>>();
        bcscenarios::withArticle(request, identifier, [weak, shown](core::Ref<BCArticle> article) {
            auto nav = weak.lock();
            // The callback holds the navigation only weakly, so a scene already torn down is not
            // kept alive and nothing is shown.
            if (!nav) return;
            auto list = bcscenarios::commentsOf(article);
            *shown = list;
            // Replaces the stack without animation.
            nav->setViewControllers({list}, false);
        });
        return {navigation, [shown] {
                    auto list = shown->lock();
                    // Ready only when the list's view is loaded, it is no longer in its loading
                    // state and its remote array has stopped syncing.
                    return list && list->isViewLoaded() && list->state() != ui::ContentStateLoading &&
                           !list->commentsRemoteArrayController()->isSyncing();
                }};
    },
    .playsRadio = false,
});

}  // namespace
