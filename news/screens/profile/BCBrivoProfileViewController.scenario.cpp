// The kit application's profile of the server's first news instance with
// nobody signed in, in its navigation stack; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/profile/BCBrivoProfileViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoProfileViewController",
    .family = "news/profile",
    .help = "nobody signed in",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCBrivoProfileViewController::initWithUser(nullptr, instance);
        return scenarios::readyOnceLoaded(bcscenarios::inNewsNavigation(screen), screen);
    },
    .playsRadio = false,
});

}  // namespace
