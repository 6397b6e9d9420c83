// The news profile: the sample reader's, logged in first, ready once it
// shows the reader's followed dossiers ("dossiers"); or nobody's, a reader
// logged out first, ready once shown ("notConnected").
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCProfileViewController",
    .family = "news/profile",
    .states = {"dossiers", "notConnected"},
    .help = "dossiers: the sample reader, logged in first; notConnected: nobody signed in (a reader logged out first)",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool signedIn = request.state == "dossiers";
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<BCProfileViewController>>();
        bcscenarios::withFirstInstance(request, [weak, shown, signedIn](core::Ref<BCInstance> instance) {
            auto show = [weak, shown, instance] {
                if (auto nav = weak.lock()) *shown = bcscenarios::showProfile(nav, instance);
            };
            if (signedIn) return bcscenarios::signInSampleReader(show);
            if (!BCUser::currentUser()) return show();
            BCClient::sharedClient()->logoutCompletion([show](bool, core::ErrorPtr) { show(); });
        });
        return {navigation, [shown, signedIn] {
                    auto profile = shown->lock();
                    if (signedIn) return bcscenarios::profileShowsDossiers(profile);
                    return profile && profile->isViewLoaded() && !BCUser::currentUser();
                }};
    },
    .playsRadio = false,
});

}  // namespace
