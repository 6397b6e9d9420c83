// The radio's reset of password for the server's first news instance: the
// kit's form filling the screen, the sample reader's address in its field;
// ready once shown.
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "radio/screens/account/KRResetPasswordViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "radio/screens/scenarios/KRScenarioSupport.h"

namespace {

const bool registered = scenarios::add({
    .name = "KRResetPasswordViewController",
    .family = "radio/account",
    .states = {"form"},
    .help = "the kit's form with the sample reader's address",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto screen = KRResetPasswordViewController::initFromInstance(instance);
        screen->setOriginalUsername(bcscenarios::SampleEmail);
        return scenarios::readyOnceLoaded(screen, screen);
    },
    .playsRadio = false,
});

}  // namespace
