// The kit's left menu: the first news instance's themas (its active one
// marked) and the other instances; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/airmenu/BCLeftSideMenuViewController.h"
#include "news/services/model/BCThema.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCLeftSideMenuViewController",
    .family = "news/airmenu",
    .states = {"actu"},
    .help = "the first instance and its active thema marked",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = BCLeftSideMenuViewController::create();
        screen->setSelectedInstance(instance);
        screen->setSelectedThema(instance->activeThema());
        return scenarios::readyOnceLoaded(screen, screen);
    },
    .playsRadio = false,
});

}  // namespace
