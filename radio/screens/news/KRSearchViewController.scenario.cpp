// The radio's search in the server's first news instance, as the menu's
// search bar presents it; ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/news/KRSearchViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRSearchViewController",
    .family = "radio/news",
    .help = "the search, nothing typed",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = KRSearchViewController::initWithInstance(instance, krscenarios::dependencies(request));
        return scenarios::readyOnceLoaded(krscenarios::inCentreNavigation(screen), screen);
    },
    .playsRadio = false,
});

}  // namespace
