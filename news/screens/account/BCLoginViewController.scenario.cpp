// The news login of the server's first instance, filling the screen as when
// it is presented: ready once shown ("form"); the sample reader's login and
// password filled in and sent, ready once the profile it presents shows the
// followed dossiers ("sample"); the sample reader with a wrong password,
// ready once the server's refusal shows ("error").
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"
#include "platform/ui/text/Label.h"

namespace {

// The login form's host: a login presents the reader's profile in the kit's
// navigation, the reset link the reset-password form.
class LoginHost : public BCLoginViewControllerDelegate {
public:
    core::Ref<BCInstance> instance;
    std::weak_ptr<BCProfileViewController> shownProfile;

    bool answersDidLogin() const override { return true; }
    void didLogin(BCLoginViewController& login, const core::Ref<BCUser>& user) override {
        scenarios::reportStep((user ? user->nameDescription() : std::string("nobody")) + " logged in");
        if (!user) return;
        auto navigation = bcscenarios::inNewsNavigation();
        shownProfile = bcscenarios::showProfile(navigation, instance);
        login.presentViewController(navigation, true);
    }
    bool answersShouldResetPassword() const override { return true; }
    void shouldResetPassword(BCLoginViewController& login) override {
        auto reset = BCResetPasswordViewController::initWithInstance(instance);
        reset->setOriginalUsername(login.username());
        login.presentViewController(reset, true);
    }
    bool answersShouldCreateUserAccount() const override { return true; }
    void shouldCreateUserAccount(BCLoginViewController&) override {
        scenarios::reportStep("account creation is the service's web page, not shown here");
    }
};

const bool loginRegistered = scenarios::add({
    .name = "BCLoginViewController",
    .family = "news/account",
    .states = {"form", "sample", "error"},
    .help = "form: nothing typed; sample: logs the sample reader in, then shows the profile; error: the sample reader "
            "with a wrong password",
    .make = [](const scenarios::Request& request, std::string* error) -> scenarios::Scene {
        auto instance = bcscenarios::firstInstanceNow(request, error);
        if (!instance) return {};
        bool sample = request.state == "sample";
        bool wrong = request.state == "error";
        // The login's delegate is weak: the scene's check keeps it.
        auto host = std::make_shared<LoginHost>();
        host->instance = instance;
        auto login = BCLoginViewController::initFromInstance(instance);
        login->setDelegate(host);
        std::weak_ptr<BCLoginViewController> shown = login;
        auto sent = std::make_shared<bool>(!sample && !wrong);
        return {login, [host, shown, sent, sample, wrong] {
                    if (auto profile = host->shownProfile.lock()) return bcscenarios::profileShowsDossiers(profile);
                    auto form = shown.lock();
                    if (!form || !form->isViewLoaded()) return false;
                    // Once shown, filled in as a password manager does: the
                    // two fields filled connect.
                    if (!*sent) {
                        *sent = true;
                        form->fill({{BCClientLoginKey, core::Value(bcscenarios::SampleLogin)},
                                    {BCClientPasswordKey, core::Value(wrong ? std::string("pas-le-mot-de-passe")
                                                                            : bcscenarios::samplePassword())}});
                    }
                    if (form->isLoggingIn()) return false;
                    // Refused: the server's message shown.
                    if (wrong) return !form->errorLabel()->isHidden() && form->errorLabel()->alpha() == 1.0;
                    // Sent: ready once the profile it presents shows.
                    return !sample;
                }};
    },
    .playsRadio = false,
});

}  // namespace
