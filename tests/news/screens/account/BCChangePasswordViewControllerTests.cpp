// The change-password form in the headless host against the development
// server's news session: success with its alert and the delegate, one
// request however often the button is tapped meanwhile, the server's
// refusals (wrong or weak password) in the error label, a network
// failure's generic text, and the passwords kept out of the logs, the
// notifications and the defaults.
#include <gtest/gtest.h>

#include "news/screens/account/BCBrivoChangePasswordViewController.h"
#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/scenarios/BCSampleData.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "tests/news/screens/account/AccountScreensTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using accounttest::SamplePassword;
constexpr const char* ChangePath = "/profil/custom/update_password";

class ChangeDelegate : public BCChangePasswordViewControllerDelegate {
public:
    std::vector<std::string> calls;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCChangePasswordViewController&) override { calls.push_back("cancel"); }
    bool answersDidChangePassword() const override { return true; }
    void didChangePassword(BCChangePasswordViewController&) override { calls.push_back("changed"); }
};

class BCChangePasswordTest : public accounttest::AccountScreenTest {
protected:
    // The form as its scenario shows it, at the root of the kit's
    // navigation, the instance's data from this server, this test's
    // delegate in the scenario's place: "form", or "error" (the sample
    // reader's new password too short, sent and refused).
    core::Ref<BCChangePasswordViewController> openChange(std::string_view state = "form") {
        if (!openScenario("BCChangePasswordViewController", state, server.baseURL(), [this](ui::ViewController& shown) {
                if (auto* change = dynamic_cast<BCChangePasswordViewController*>(&shown)) change->setDelegate(delegate);
            }))
            return nullptr;
        screen = std::dynamic_pointer_cast<BCChangePasswordViewController>(
            navigationController()->viewControllers().front());
        if (!screen || !runUntilScenarioReady()) return nullptr;
        return screen;
    }
    void fill(const std::string& old, const std::string& wanted, const std::string& confirmed) {
        ASSERT_TRUE(ui::testing::typeInto(host(), *screen->oldPasswordTextField(), old));
        ASSERT_TRUE(ui::testing::typeInto(host(), *screen->wantedPasswordTextField(), wanted));
        ASSERT_TRUE(ui::testing::typeInto(host(), *screen->confirmedPasswordTextField(), confirmed));
    }
    core::Ref<BCChangePasswordViewController> screen;
    std::shared_ptr<ChangeDelegate> delegate = std::make_shared<ChangeDelegate>();
};

TEST_F(BCChangePasswordTest, AMatchingChangeIsSentOnceAndConfirmed) {
    ASSERT_TRUE(openChange());
    // The current password's field has the keyboard from the start.
    EXPECT_TRUE(screen->oldPasswordTextField()->isFirstResponder());
    ASSERT_TRUE(host().typeText("x"));
    EXPECT_EQ(screen->oldPasswordTextField()->text(), "x");
    screen->oldPasswordTextField()->setText("");
    // So does the kit's own form pushed from the settings, whose view is in
    // the window only once the push is under way.
    {
        auto pushed = BCBrivoChangePasswordViewController::initWithInstance(instance);
        navigationController()->pushViewController(pushed, true);
        host().finishAnimations();
        const auto& form = pushed->changePasswordViewController();
        ASSERT_TRUE(form && form->isViewLoaded());
        EXPECT_TRUE(form->oldPasswordTextField()->isFirstResponder());
        navigationController()->popViewController(false);
        host().finishAnimations();
    }
    ASSERT_TRUE(signInSampleReader());
    for (const auto& field :
         {screen->oldPasswordTextField(), screen->wantedPasswordTextField(), screen->confirmedPasswordTextField()})
        EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_FALSE(screen->changePasswordButton()->isEnabled());
    const std::string wanted = "nouveau-secret-314";
    // Entries that differ only in letter case differ: nothing is sent.
    fill(SamplePassword, wanted, "Nouveau-secret-314");
    ASSERT_TRUE(screen->changePasswordButton()->isEnabled());
    ASSERT_TRUE(host().tap(*screen->changePasswordButton()));
    EXPECT_EQ(screen->errorLabel()->text(), "Les 2 mots de passe sont différents...");
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_FALSE(screen->isChanging());
    testsupport::drainMainLoop();
    EXPECT_EQ(requestsTo(ChangePath), 0u);

    screen->confirmedPasswordTextField()->setText(wanted);
    ASSERT_TRUE(host().tap(*screen->changePasswordButton()));
    EXPECT_TRUE(screen->isChanging());
    EXPECT_FALSE(screen->changePasswordButton()->isEnabled()) << "inactive while the request runs";
    host().tap(*screen->changePasswordButton());
    screen->change(nullptr);
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(requestsTo(ChangePath), 1u);
    EXPECT_EQ(shownAlert()->title(), "Effectué");
    EXPECT_EQ(shownAlert()->message(), "Votre mot de passe a été modifié");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"changed"});
    EXPECT_TRUE(screen->changePasswordButton()->isEnabled());
    EXPECT_EQ(host().dumpTree().find(wanted), std::string::npos);
    EXPECT_TRUE(secretKept(SamplePassword));
    EXPECT_TRUE(secretKept(wanted));
}

struct Refusal {
    const char* name;
    bool signedIn;
    const char* oldPassword;
    const char* wanted;
    const char* shown;
};

class BCChangePasswordRefusalTest : public BCChangePasswordTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BCChangePasswordRefusalTest, ShowsTheServersMessage) {
    const Refusal& refusal = GetParam();
    ASSERT_TRUE(openChange());
    if (refusal.signedIn) {
        ASSERT_TRUE(signInSampleReader());
    }
    fill(refusal.oldPassword, refusal.wanted, refusal.wanted);
    ASSERT_TRUE(host().pressReturn()) << "return in the confirmation changes";
    ASSERT_TRUE(runUntil([&] { return requestsTo(ChangePath) == 1 && !screen->isChanging(); }));
    EXPECT_EQ(screen->errorLabel()->text(), refusal.shown);
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(secretKept(refusal.wanted));
}

INSTANTIATE_TEST_SUITE_P(Refusals, BCChangePasswordRefusalTest,
                         ::testing::Values(Refusal{"WrongOldPassword", true, "pas-le-bon-77", "nouveau-secret-314",
                                                   "Ancien mot de passe incorrect"},
                                           Refusal{"WeakNewPassword", true, SamplePassword, "abc",
                                                   "Le nouveau mot de passe doit contenir au moins 6 caractères"},
                                           Refusal{"NotSignedIn", false, SamplePassword, "nouveau-secret-314",
                                                   "Non connecté"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BCChangePasswordTest, ATooShortNewPasswordShowsTheServersMessage) {
    ASSERT_TRUE(openChange("error"));
    EXPECT_EQ(requestsTo(ChangePath), 1u);
    EXPECT_EQ(screen->errorLabel()->text(), "Le nouveau mot de passe doit contenir au moins 6 caractères");
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_EQ(screen->oldPasswordTextField()->text(), SamplePassword);
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(secretKept(SamplePassword));
}

// The refusal as the program shows it (kestrel-screens
// BCChangePasswordViewController error): the development server's session
// and its own sample password, typed as the current one.
TEST_F(BCChangePasswordTest, TheProgramsRefusalIsTheGolden) {
    useTheProgramsSamplePassword();
    ASSERT_TRUE(openScenarioAsTheProgramDoes("BCChangePasswordViewController", "error"));
    ASSERT_TRUE(runUntilScenarioReady());
    screen =
        std::dynamic_pointer_cast<BCChangePasswordViewController>(navigationController()->viewControllers().front());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->errorLabel()->text(), "Le nouveau mot de passe doit contenir au moins 6 caractères");
    EXPECT_EQ(screen->oldPasswordTextField()->text(), bcscenarios::DefaultSamplePassword);
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(secretKept(bcscenarios::DefaultSamplePassword));
    EXPECT_TRUE(matchesGolden("error"));
    keepSnapshot("error");
}

TEST_F(BCChangePasswordTest, ARefusalWithoutTheServicesTextShowsTheGenericText) {
    server.answer(ChangePath, {.contentType = "application/json",
                               .body = R"({"errno_tab": {"profil_password_update": {"errno": -1, "msg": ""}}})"});
    ASSERT_TRUE(openChange());
    fill("a", "b", "b");
    ASSERT_TRUE(host().tap(*screen->changePasswordButton()));
    ASSERT_TRUE(runUntil([&] { return requestsTo(ChangePath) == 1 && !screen->isChanging(); }));
    EXPECT_EQ(screen->errorLabel()->text(), "Impossible de modifier le mot de passe");
}

TEST_F(BCChangePasswordTest, ANetworkFailureShowsTheGenericTextAndReturnGoesBackToAnEmptyField) {
    ASSERT_TRUE(openChange());
    fill("a", "b", "b");
    // Return in the confirmation with the current password emptied moves
    // the focus back to it.
    screen->oldPasswordTextField()->setText("");
    EXPECT_TRUE(screen->shouldReturn(*screen->confirmedPasswordTextField()));
    EXPECT_TRUE(screen->oldPasswordTextField()->isFirstResponder());
    server.stop();
    screen->oldPasswordTextField()->setText("a");
    screen->updateChangeButtonState();
    ASSERT_TRUE(host().tap(*screen->changePasswordButton()));
    ASSERT_TRUE(runUntil([&] { return !screen->isChanging(); }));
    EXPECT_EQ(screen->errorLabel()->text(), "Impossible de modifier le mot de passe");
}

}  // namespace
