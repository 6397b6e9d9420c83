// The reset-password form of the server's first news instance, filling the
// screen as when it is presented: the sample reader's login in its field
// ("form"), or an address no account has, sent, ready once the server's
// refusal shows ("error").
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
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        bool unknown = request.state == "error";
        auto reset = BCResetPasswordViewController::initWithInstance(instance);
        reset->setOriginalUsername(unknown ? "personne@example.org" : bcscenarios::SampleLogin);
        if (!unknown) return scenarios::readyOnceLoaded(reset, reset);
        std::weak_ptr<BCResetPasswordViewController> shown = reset;
        auto sent = std::make_shared<bool>(false);
        // Once shown, sent as the button does; ready with the server's refusal shown.
        return {reset, [shown, sent] {
                    auto form = shown.lock();
                    if (!form || !form->isViewLoaded()) return false;
                    if (!*sent) {
                        *sent = true;
                        form->reset(nullptr);
                    }
                    return !form->isResetting() && !form->errorLabel()->isHidden();
                }};
    },
    .playsRadio = false,
});

}  // namespace
