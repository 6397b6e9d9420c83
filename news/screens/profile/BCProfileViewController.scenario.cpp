// The sample reader's profile, logged in first: ready once it shows the
// reader's followed dossiers.
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCProfileViewController",
    .family = "news/profile",
    .states = {"dossiers"},
    .help = "the sample reader, logged in first",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<BCProfileViewController>>();
        bcscenarios::withFirstInstance(request, [weak, shown](core::Ref<BCInstance> instance) {
            bcscenarios::signInSampleReader([weak, shown, instance] {
                if (auto nav = weak.lock()) *shown = bcscenarios::showProfile(nav, instance);
            });
        });
        return {navigation, [shown] { return bcscenarios::profileShowsDossiers(shown->lock()); }};
    },
    .playsRadio = false,
});

}  // namespace
