// The radio's sign-up form for the server's first news instance, filling
// the screen; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/account/KRCreateAccountViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRCreateAccountViewController",
    .family = "radio/account",
    .help = "the sign-up form",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = KRCreateAccountViewController::initFromInstance(instance);
        return scenarios::readyOnceLoaded(screen, screen);
    },
    .playsRadio = false,
});

}  // namespace
