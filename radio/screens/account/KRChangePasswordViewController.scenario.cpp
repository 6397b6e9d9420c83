// The radio's change of password for the server's first news instance: the
// kit's form above the footer player, in the shell's centre; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/account/KRChangePasswordViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRChangePasswordViewController",
    .family = "radio/account",
    .states = {"form"},
    .help = "the kit's form above the footer player",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = KRChangePasswordViewController::initWithInstance(instance, krscenarios::dependencies(request));
        return scenarios::readyOnceLoaded(krscenarios::inCentreNavigation(screen), screen);
    },
    .playsRadio = true,
});

}  // namespace
