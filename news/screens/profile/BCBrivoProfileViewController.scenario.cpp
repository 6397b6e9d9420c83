// The kit application's profile of the server's first news instance, in its
// navigation stack: with nobody signed in ("notConnected"), ready once
// shown; or the sample reader's, logged in first ("reader"), ready once it
// lists the reader's followed dossiers (their pictures from the server in
// use).
#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/profile/BCBrivoProfileViewController.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"

namespace {

const bool registered = scenarios::add({
    .name = "BCBrivoProfileViewController",
    .family = "news/profile",
    .states = {"notConnected", "reader"},
    .help = "notConnected: nobody signed in; reader: the sample reader, logged in first",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        if (request.state != "reader") {
            auto screen = BCBrivoProfileViewController::initWithUser(nullptr, instance, bcscenarios::kitArticlePage);
            return scenarios::readyOnceLoaded(bcscenarios::inNewsNavigation(screen), screen);
        }
        // The instance's media host names the development server's fixed address.
        instance->setMediaHostURL(core::URL::parse(request.serverURL));
        auto navigation = bcscenarios::inNewsNavigation();
        std::weak_ptr<ui::NavigationController> weak = navigation;
        auto shown = std::make_shared<std::weak_ptr<BCBrivoProfileViewController>>();
        bcscenarios::signInSampleReader([weak, shown, instance] {
            auto nav = weak.lock();
            if (!nav) return;
            auto screen = BCBrivoProfileViewController::initWithUser(BCUser::currentUser(), instance,
                                                                     bcscenarios::kitArticlePage);
            *shown = screen;
            nav->setViewControllers({screen}, false);
        });
        return {navigation, [shown] {
                    auto screen = shown->lock();
                    return screen && screen->isViewLoaded() &&
                           bcscenarios::profileShowsDossiers(screen->profileViewController());
                }};
    },
    .playsRadio = false,
});

}  // namespace
