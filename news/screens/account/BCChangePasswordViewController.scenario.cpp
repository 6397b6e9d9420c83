// The change-password form of the server's first news instance at the root
// of the kit's navigation: ready once shown ("form"); the sample reader
// signed in, the current password right and a new one too short in both
// fields, sent, ready once the server's refusal shows ("error").
#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/text/TextField.h"

namespace {

const bool changeRegistered = scenarios::add({
    .name = "BCChangePasswordViewController",
    .family = "news/account",
    .states = {"form", "error"},
    .help = "form: nothing typed; error: the signed-in sample reader's new password too short, sent and refused",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        auto change = BCChangePasswordViewController::initWithInstance(instance);
        auto navigation = bcscenarios::inNewsNavigation(change);
        if (request.state != "error") return scenarios::readyOnceLoaded(navigation, change);
        auto signedIn = std::make_shared<bool>(false);
        auto sent = std::make_shared<bool>(false);
        bcscenarios::signInSampleReader([signedIn] { *signedIn = true; });
        std::weak_ptr<BCChangePasswordViewController> shown = change;
        return {navigation, [shown, signedIn, sent] {
                    auto form = shown.lock();
                    if (!form || !form->isViewLoaded() || !*signedIn) return false;
                    // Once shown and signed in, typed and sent as the button does.
                    if (!*sent) {
                        *sent = true;
                        form->oldPasswordTextField()->setText(bcscenarios::samplePassword());
                        form->wantedPasswordTextField()->setText("abc");
                        form->confirmedPasswordTextField()->setText("abc");
                        form->updateChangeButtonState();
                        form->change(nullptr);
                    }
                    return !form->isChanging() && !form->errorLabel()->isHidden() && form->errorLabel()->alpha() == 1.0;
                }};
    },
    .playsRadio = false,
});

}  // namespace
