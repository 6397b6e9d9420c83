// The radio's settings of the server's first news instance: the kit's
// buttons above the footer player, in the shell's centre; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/account/KRSettingsViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRSettingsViewController",
    .family = "radio/account",
    .states = {"buttons"},
    .help = "the kit's settings above the footer player",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = KRSettingsViewController::initWithInstance(instance, krscenarios::dependencies(request));
        return scenarios::readyOnceLoaded(krscenarios::inCentreNavigation(screen), screen);
    },
    .playsRadio = true,
});

}  // namespace
