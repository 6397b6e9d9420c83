// The radio's profile of the server's first news instance with nobody
// signed in, in the shell's centre above the footer player; ready once
// shown.
#include "libs/scenarios/ScreenScenario.h"
#include "radio/screens/account/KRProfileViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRProfileViewController",
    .family = "radio/account",
    .help = "nobody signed in",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto dependencies = krscenarios::dependencies(request);
        auto screen = KRProfileViewController::initWithUser(nullptr, instance, krscenarios::dossierPage(dependencies),
                                                            dependencies);
        return scenarios::readyOnceLoaded(krscenarios::inCentreNavigation(screen), screen);
    },
    .playsRadio = true,
});

}  // namespace
