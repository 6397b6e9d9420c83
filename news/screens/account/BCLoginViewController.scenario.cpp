// The news account forms of the server's first instance: the login (ready
// once shown; "sample": the sample reader's login and password filled in
// and sent, ready once the reader's profile shows the followed dossiers),
// the reset-password form with the sample reader's login in its field, and
// the change-password form pushed over a stand-in page.
#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/account/BCResetPasswordViewController.h"
#include "news/screens/profile/BCProfileViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "news/screens/scenarios/BCScenarioSupport.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"
#include "news/services/service/BCClient.h"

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
    .family = "account",
    .states = {"", "sample"},
    .help = "sample: logs the sample reader in, then shows the profile",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        bool sample = request.state == "sample";
        auto navigation = bcscenarios::inNewsNavigation();
        // The login's delegate is weak: the scene's check keeps it.
        auto host = std::make_shared<LoginHost>();
        host->navigation = navigation;
        std::weak_ptr<ui::NavigationController> weak = navigation;
        std::weak_ptr<LoginHost> weakHost = host;
        bcscenarios::withFirstInstance(request, [weak, weakHost, sample](core::Ref<BCInstance> instance) {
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
            if (sample)
                login->fill({{BCClientLoginKey, core::Value(bcscenarios::SampleLogin)},
                             {BCClientPasswordKey, core::Value(bcscenarios::samplePassword())}});
        });
        return {navigation, [host, sample] {
                    if (auto profile = host->shownProfile.lock()) return bcscenarios::profileShowsDossiers(profile);
                    auto login = host->shownLogin.lock();
                    return login && login->isViewLoaded() && !login->isLoggingIn() && !sample;
                }};
    },
    .playsRadio = false,
});

const bool resetRegistered = scenarios::add({
    .name = "BCResetPasswordViewController",
    .family = "account",
    .help = "the sample reader's login in the field",
    .make = [](const scenarios::Request& request, std::string*) -> scenarios::Scene {
        return bcscenarios::placedScreen(request,
                                         [](ui::NavigationController& nav, const core::Ref<BCInstance>& instance) {
                                             auto reset = BCResetPasswordViewController::initWithInstance(instance);
                                             reset->setOriginalUsername(bcscenarios::SampleLogin);
                                             nav.setNavigationBarHidden(true);
                                             nav.setViewControllers({reset}, false);
                                             return core::Ref<ui::ViewController>(reset);
                                         });
    },
    .playsRadio = false,
});

const bool changeRegistered = scenarios::add({
    .name = "BCChangePasswordViewController",
    .family = "account",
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
