// The kit application's article list of the server's first news instance,
// its active thema, in its navigation stack (handed to the request's
// stand-ins before it shows); ready once its articles are listed.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/screens/shell/BCShellScreens.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoListArticlesViewController",
    .family = "news/articles",
    .help = "the first instance's active thema",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCBrivoListArticlesViewController::initWithInstance(instance, BCShellScreens());
        std::weak_ptr<BCBrivoListArticlesViewController> shown = screen;
        return {bcscenarios::inNewsNavigation(screen), [shown] {
                    auto loaded = shown.lock();
                    return loaded && loaded->isViewLoaded() && bcscenarios::articlesListed(loaded);
                }};
    },
    .playsRadio = false,
});

}  // namespace
