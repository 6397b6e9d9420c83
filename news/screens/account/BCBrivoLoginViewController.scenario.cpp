// The kit application's login for the server's first news instance, filling
// the screen; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/account/BCBrivoLoginViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoLoginViewController",
    .family = "news/account",
    .help = "the kit application's login",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCBrivoLoginViewController::initFromInstance(instance);
        return scenarios::readyOnceLoaded(screen, screen);
    },
    .playsRadio = false,
});

}  // namespace
