// The reset-password form of the server's first news instance, filling the
// screen: the sample reader's login in its field ("form"), or an address no
// account has, sent, the server's refusal shown ("error").
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "platform/ui/text/Label.h"

namespace {

const bool resetRegistered = scenarios::add({
    .name = "BCResetPasswordViewController",
    .family = "news/account",
    .states = {"form", "error"},
    .help = "form: the sample reader's login in the field; error: an address no account has, sent",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool unknown = request.state == "error";
        auto sent = std::make_shared<bool>(false);
        scenarios::Scene scene = bcscenarios::placedScreen(
            request, [unknown](ui::NavigationController& nav, const core::Ref<BCInstance>& instance) {
                auto reset = BCResetPasswordViewController::initWithInstance(instance);
                reset->setOriginalUsername(unknown ? "personne@example.org" : bcscenarios::SampleLogin);
                nav.setNavigationBarHidden(true);
                nav.setViewControllers({reset}, false);
                return core::Ref<ui::ViewController>(reset);
            });
        if (!unknown) return scene;
        auto loaded = scene.ready;
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(scene.root);
        std::weak_ptr<ui::NavigationController> weak = navigation;
        // Once shown, sent as the button does; ready with the server's refusal shown.
        scene.ready = [loaded, weak, sent] {
            auto nav = weak.lock();
            if (!loaded() || !nav) return false;
            auto* reset = dynamic_cast<BCResetPasswordViewController*>(nav->topViewController());
            if (!reset) return false;
            if (!*sent) {
                *sent = true;
                reset->reset(nullptr);
            }
            return !reset->isResetting() && !reset->errorLabel()->isHidden();
        };
        return scene;
    },
    .playsRadio = false,
});

}  // namespace
