// The news login of the server's first instance (ready once shown;
// "sample": the sample reader's login and password filled in and sent,
// ready once the reader's profile shows the followed dossiers).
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

// The login form's host: the form fills the screen (no bar, as when it is
// presented); a login shows the reader's profile, the reset link the
// reset-password form.
class LoginHost : public BCLoginViewControllerDelegate {
public:
    std::weak_ptr<ui::NavigationController> navigation;
    core::Ref<BCInstance> instance;
    std::weak_ptr<BCLoginViewController> shownLogin;
    std::weak_ptr<BCProfileViewController> shownProfile;

    bool answersDidLogin() const override { return true; }
    void didLogin(BCLoginViewController&, const core::Ref<BCUser>& user) override {
        scenarios::reportStep((user ? user->nameDescription() : std::string("nobody")) + " logged in");
        if (auto nav = navigation.lock(); nav && user) shownProfile = bcscenarios::showProfile(nav, instance);
    }
    bool answersShouldResetPassword() const override { return true; }
    void shouldResetPassword(BCLoginViewController& login) override {
        auto nav = navigation.lock();
        if (!nav) return;
        auto reset = BCResetPasswordViewController::initWithInstance(instance);
        reset->setOriginalUsername(login.username());
        nav->pushViewController(reset, true);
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
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool sample = request.state == "sample";
        bool wrong = request.state == "error";
        auto navigation = bcscenarios::inNewsNavigation();
        // The login's delegate is weak: the scene's check keeps it.
        auto host = std::make_shared<LoginHost>();
        host->navigation = navigation;
        std::weak_ptr<ui::NavigationController> weak = navigation;
        std::weak_ptr<LoginHost> weakHost = host;
        bcscenarios::withFirstInstance(request, [weak, weakHost, sample, wrong](core::Ref<BCInstance> instance) {
            auto nav = weak.lock();
            auto loginHost = weakHost.lock();
            if (!nav || !loginHost) return;
            loginHost->instance = instance;
            auto login = BCLoginViewController::initFromInstance(instance);
            login->setDelegate(loginHost);
            loginHost->shownLogin = login;
            nav->setNavigationBarHidden(true);
            nav->setViewControllers({login}, false);
            login->view();  // the fields exist from here on
            if (sample || wrong)
                login->fill({{BCClientLoginKey, core::Value(bcscenarios::SampleLogin)},
                             {BCClientPasswordKey, core::Value(wrong ? std::string("pas-le-mot-de-passe")
                                                                     : bcscenarios::samplePassword())}});
        });
        return {navigation, [host, sample, wrong] {
                    if (auto profile = host->shownProfile.lock()) return bcscenarios::profileShowsDossiers(profile);
                    auto login = host->shownLogin.lock();
                    if (!login || !login->isViewLoaded() || login->isLoggingIn()) return false;
                    // Refused: the server's message shown.
                    if (wrong) return !login->errorLabel()->isHidden() && login->errorLabel()->alpha() == 1.0;
                    return !sample;
                }};
    },
    .playsRadio = false,
});

}  // namespace
