// The news settings of the server's first instance, pushed over a stand-in
// page titled as the profile they are opened from ("‹ Mon profil" in the
// bar): ready once shown.
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/screens/settings/BCSettingsViewController.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCSettingsViewController",
    .family = "news/settings",
    .states = {"buttons"},
    .help = "pushed over a stand-in profile",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        return bcscenarios::placedScreen(request,
                                         [](ui::NavigationController& nav, const core::Ref<BCInstance>& instance) {
                                             if (auto profile = nav.topViewController())
                                                 profile->setTitle("Mon profil");
                                             auto settings = BCSettingsViewController::initWithInstance(instance);
                                             settings->setTitle("Paramètres");
                                             nav.pushViewController(settings, false);
                                             return core::Ref<ui::ViewController>(settings);
                                         });
    },
    .playsRadio = false,
});

}  // namespace
