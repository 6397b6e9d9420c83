// The kit application's settings for the server's first news instance, in
// its navigation stack; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/settings/BCBrivoSettingsViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoSettingsViewController",
    .family = "news/settings",
    .help = "the kit application's settings",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCBrivoSettingsViewController::initWithInstance(instance);
        return scenarios::readyOnceLoaded(bcscenarios::inNewsNavigation(screen), screen);
    },
    .playsRadio = false,
});

}  // namespace
