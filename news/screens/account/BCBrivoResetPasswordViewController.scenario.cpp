// The kit application's reset of password for the server's first news
// instance, in its navigation stack; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/account/BCBrivoResetPasswordViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoResetPasswordViewController",
    .family = "news/account",
    .help = "the kit application's reset form",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCBrivoResetPasswordViewController::initWithInstance(instance);
        return scenarios::readyOnceLoaded(bcscenarios::inNewsNavigation(screen), screen);
    },
    .playsRadio = false,
});

}  // namespace
