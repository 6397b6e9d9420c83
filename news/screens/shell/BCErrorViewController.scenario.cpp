// The kit's error screen, shown when no news instance can be listed; ready
// once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/shell/BCErrorViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCErrorViewController",
    .family = "news/shell",
    .help = "the listing failed",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCErrorViewController::create();
        return scenarios::readyOnceLoaded(screen, screen);
    },
    .playsRadio = false,
});

}  // namespace
