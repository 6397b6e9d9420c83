// One page of the kit's home pager: the server's first news instance, its
// active thema's articles, in the kit's navigation stack; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/articles/BCBrivoListArticlesViewController.h"
#include "news/screens/shell/BCInstanceViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCInstanceViewController",
    .family = "news/shell",
    .help = "the first news instance",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCInstanceViewController::initWithInstance(instance);
        std::weak_ptr<BCInstanceViewController> shown = screen;
        return {bcscenarios::inNewsNavigation(screen), [shown] {
                    auto loaded = shown.lock();
                    return loaded && loaded->isViewLoaded() &&
                           bcscenarios::articlesListed(loaded->listArticlesViewController());
                }};
    },
    .playsRadio = false,
});

}  // namespace
