// The radio's article list of the server's first news instance, its active
// thema, in the shell's centre above the footer player; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/news/KRListArticlesViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRListArticlesViewController",
    .family = "radio/news",
    .help = "the first instance's active thema",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = KRListArticlesViewController::initWithInstance(instance, krscenarios::dependencies(request));
        std::weak_ptr<KRListArticlesViewController> shown = screen;
        return {krscenarios::inCentreNavigation(screen), [shown] {
                    auto loaded = shown.lock();
                    return loaded && loaded->isViewLoaded() &&
                           bcscenarios::articlesListed(loaded->listArticlesViewController());
                }};
    },
    .playsRadio = true,
});

}  // namespace
