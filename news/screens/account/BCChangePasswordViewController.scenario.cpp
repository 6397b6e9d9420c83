// The change-password form of the server's first news instance, pushed over
// a stand-in page.
#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool changeRegistered = scenarios::add({
    .name = "BCChangePasswordViewController",
    .family = "news/account",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        return bcscenarios::placedScreen(request,
                                         [](ui::NavigationController& nav, const core::Ref<BCInstance>& instance) {
                                             auto change = BCChangePasswordViewController::initWithInstance(instance);
                                             change->setTitle("Mot de passe");
                                             nav.pushViewController(change, false);
                                             return core::Ref<ui::ViewController>(change);
                                         });
    },
    .playsRadio = false,
});

}  // namespace
