// The radio's comment list of the sample article with many comments (or the
// article named by its number) of the server's first news instance, in the
// shell's centre above the footer player; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "radio/screens/news/KRListCommentsViewController.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRListCommentsViewController",
    .family = "radio/news",
    .freeState = true,
    .help = "ARTICLE: an article of the first instance's active thema; 101, with 40 comments, by default",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        long identifier = 0;
        if (!bcscenarios::articleArgument(request, &identifier, error)) return {};
        auto navigation = krscenarios::inCentreNavigation(std::make_shared<krscenarios::StandInPage>());
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<KRListCommentsViewController>>();
        auto dependencies = krscenarios::dependencies(request);
        bcscenarios::withArticle(request, identifier, [weak, shown, dependencies](core::Ref<BCArticle> article) {
            auto nav = weak.lock();
            if (!nav) return;
            auto list = KRListCommentsViewController::initWithArticle(
                article, article->thema() ? article->thema()->instance() : nullptr, dependencies);
            *shown = list;
            nav->setViewControllers({list}, false);
        });
        return {navigation, [shown] {
                    auto list = shown->lock();
                    return list && list->isViewLoaded();
                }};
    },
});

}  // namespace
