// The root of the kit's own application: the air side menu container with
// the home pager in the centre over the server's news instances; ready once
// its articles are listed.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/shell/BCInstanceViewController.h"
#include "news/screens/shell/BCHomePageViewController.h"
#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/shell/BCSideMenuViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCSideMenuViewController",
    .family = "news/shell",
    .help = "the home pager in the centre, the menu beside it",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCSideMenuViewController::create();
        std::weak_ptr<BCSideMenuViewController> shown = screen;
        return {screen, [shown] {
                    auto loaded = shown.lock();
                    return loaded && loaded->isViewLoaded() && loaded->homePageViewController() &&
                           loaded->homePageViewController()->activeViewController() &&
                           bcscenarios::articlesListed(
                               loaded->homePageViewController()->activeViewController()->listArticlesViewController());
                }};
    },
    .playsRadio = false,
});

}  // namespace
