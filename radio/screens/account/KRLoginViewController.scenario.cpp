// The radio's login for the server's first news instance, filling the screen
// as the shell presents it; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/account/KRLoginViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRLoginViewController",
    .family = "radio/account",
    .help = "the kit's login as the account entry presents it",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = KRLoginViewController::initFromInstance(instance);
        return scenarios::readyOnceLoaded(screen, screen);
    },
    .playsRadio = false,
});

}  // namespace
