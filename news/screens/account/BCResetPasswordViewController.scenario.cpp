// The reset-password form of the server's first news instance, filling the
// screen, the sample reader's login in its field.
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool resetRegistered = scenarios::add({
    .name = "BCResetPasswordViewController",
    .family = "news/account",
    .help = "the sample reader's login in the field",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        return bcscenarios::placedScreen(request,
                                         [](ui::NavigationController& nav, const core::Ref<BCInstance>& instance) {
                                             auto reset = BCResetPasswordViewController::initWithInstance(instance);
                                             reset->setOriginalUsername(bcscenarios::SampleLogin);
                                             nav.setNavigationBarHidden(true);
                                             nav.setViewControllers({reset}, false);
                                             return core::Ref<ui::ViewController>(reset);
                                         });
    },
    .playsRadio = false,
});

}  // namespace
