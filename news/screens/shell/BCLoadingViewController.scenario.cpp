// The kit's loading screen (the launch picture and "Chargement...") as its
// application shows it before its instances are listed; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/shell/BCLoadingViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCLoadingViewController",
    .family = "news/shell",
    .help = "the launch picture and the waiting text",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = std::make_shared<BCLoadingViewController>();
        return scenarios::readyOnceLoaded(screen, screen);
    },
    .playsRadio = false,
});

}  // namespace
