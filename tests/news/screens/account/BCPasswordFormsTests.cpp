// The reset-password and change-password forms in the headless host against
// the development server's news session: success with its alert and the
// delegate, one request however often the button is tapped meanwhile, the
// server's refusals (unknown e-mail, wrong or weak password) in the error
// label, a network failure's generic text, and the passwords kept out of
// the logs, the notifications and the defaults.
#include <gtest/gtest.h>

#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/account/BCResetPasswordViewController.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "tests/news/screens/account/AccountScreensTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using accounttest::SamplePassword;
// Each test counts the requests the development server saw at these paths with requestsTo; a count
// of 0 or 1 shows how many times the form actually sent.
constexpr const char* ResetPath = "/login/api/password_lost.json/";
constexpr const char* ChangePath = "/profil/custom/update_password";

// The delegate records each callback as a string in calls, in the order received, so a test
// compares the whole sequence at once; the reset entry carries the username, so the check covers
// which name was reset too.
class ResetDelegate : public BCResetPasswordViewControllerDelegate {
public:
    std::vector<std::string> calls;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCResetPasswordViewController&) override { calls.push_back("cancel"); }
    bool answersDidResetPassword() const override { return true; }
    void didResetPasswordForUsername(BCResetPasswordViewController&, const std::string& username) override {
        calls.push_back("reset " + username);
    }
};

// The delegate records each callback as a string in calls, so a test checks both that "changed"
// came and that nothing else did.
class ChangeDelegate : public BCChangePasswordViewControllerDelegate {
public:
    std::vector<std::string> calls;
    bool answersDidCancel() const override { return true; }
    void didCancel(BCChangePasswordViewController&) override { calls.push_back("cancel"); }
    bool answersDidChangePassword() const override { return true; }
    void didChangePassword(BCChangePasswordViewController&) override { calls.push_back("changed"); }
};

// The reset screen is built straight from the instance rather than through a scenario. The
// username and delegate are set before open, so the field already shows the name when the screen
// appears, and any callback finds the delegate in place.
class BCResetPasswordTest : public accounttest::AccountScreenTest {
protected:
    core::Ref<BCResetPasswordViewController> openReset(const std::string& username) {
        screen = BCResetPasswordViewController::initWithInstance(instance);
        screen->setOriginalUsername(username);
        screen->setDelegate(delegate);
        open(screen);
        return screen;
    }
    core::Ref<BCResetPasswordViewController> screen;
    // The delegate is created with the fixture, so it already exists when openReset hands it to
    // the screen and stays alive as long as the screen.
    std::shared_ptr<ResetDelegate> delegate = std::make_shared<ResetDelegate>();
};

TEST_F(BCResetPasswordTest, TheSampleReadersResetIsSentOnceAndConfirmed) {
    openReset("lea@example.org");
    EXPECT_EQ(screen->headerLabel()->text(), "Oublié ?");
    EXPECT_EQ(screen->usernameTextField()->text(), "lea@example.org");
    ASSERT_TRUE(screen->resetPasswordButton()->isEnabled());
    ASSERT_TRUE(host().tap(*screen->resetPasswordButton()));
    EXPECT_TRUE(screen->isResetting());
    EXPECT_FALSE(screen->resetPasswordButton()->isEnabled()) << "inactive while the request runs";
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    // While isResetting is true, a second tap and a direct reset(nullptr) both try to send again;
    // the later count of 1 shows neither of them did.
    host().tap(*screen->resetPasswordButton());
    screen->reset(nullptr);

    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
    // Draining the main loop after the alert lets any request queued by the extra attempts reach
    // the server before the count is taken.
    testsupport::drainMainLoop();
    EXPECT_EQ(requestsTo(ResetPath), 1u);
    EXPECT_EQ(shownAlert()->title(), "Effectué");
    EXPECT_EQ(shownAlert()->message(), "Un nouveau mot de passe vient de vous être envoyé par e-mail");
    EXPECT_EQ(shownAlert()->buttonTitleAtIndex(0), "Ok");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"reset lea@example.org"});
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(screen->errorLabel()->isHidden());
}

TEST_F(BCResetPasswordTest, AnUnknownEmailShowsTheServersMessage) {
    // An empty original username leaves the button disabled until something is typed; Return in
    // the username field then sends the reset.
    openReset("");
    EXPECT_FALSE(screen->resetPasswordButton()->isEnabled()) << "an empty name";
    ASSERT_TRUE(ui::testing::typeInto(host(), *screen->usernameTextField(), "personne@example.org"));
    EXPECT_TRUE(screen->resetPasswordButton()->isEnabled());
    ASSERT_TRUE(host().pressReturn());
    // The wait needs both conditions: a recorded request alone could be checked before the screen
    // has handled the answer and filled the label.
    ASSERT_TRUE(runUntil([&] { return requestsTo(ResetPath) == 1 && !screen->isResetting(); }));
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_EQ(screen->errorLabel()->text(), "Aucun compte ne correspond à cet identifiant");
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(matchesGolden("news/account", "BCResetPasswordViewController", "error"));
    keepSnapshot("BCResetPasswordViewController", "error");
}

TEST_F(BCResetPasswordTest, ANetworkFailureShowsTheGenericText) {
    // The server is stopped before the screen opens, so the tap's request fails at the network
    // level. Cancel still reaches the delegate after that failure.
    server.stop();
    openReset("lea");
    ASSERT_TRUE(host().tap(*screen->resetPasswordButton()));
    ASSERT_TRUE(runUntil([&] { return !screen->isResetting(); }));
    EXPECT_EQ(screen->errorLabel()->text(), "Impossible de ré-initialiser le mot de passe");
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    ASSERT_TRUE(host().tap(*screen->cancelButton()));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"cancel"});
}

// A refusal that carries no text of the service shows the screen's own
// sentence, never a generic description with a domain and a code.
TEST_F(BCResetPasswordTest, ARefusalWithoutTheServicesTextShowsTheGenericText) {
    // The canned reply is an error object with an errno and no msg, so the screen has no service
    // text to show and must fall back to its own sentence.
    server.answer(ResetPath,
                  {.contentType = "application/json", .body = R"({"errno_tab": {"password_lost": {"errno": -3}}})"});
    openReset("lea");
    ASSERT_TRUE(host().tap(*screen->resetPasswordButton()));
    ASSERT_TRUE(runUntil([&] { return requestsTo(ResetPath) == 1 && !screen->isResetting(); }));
    EXPECT_EQ(screen->errorLabel()->text(), "Impossible de ré-initialiser le mot de passe");
}

class BCChangePasswordTest : public accounttest::AccountScreenTest {
protected:
    // Unlike openReset, this opens the form inside a navigation controller ({.navigation = true}).
    core::Ref<BCChangePasswordViewController> openChange() {
        screen = BCChangePasswordViewController::initWithInstance(instance);
        screen->setDelegate(delegate);
        open(screen, {.navigation = true});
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
    // The sample reader signs in before the form opens, so the request is made in a signed-in
    // session.
    ASSERT_TRUE(signInSampleReader());
    openChange();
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

    // Only the confirmation is corrected; the other two fields keep the text typed by fill.
    screen->confirmedPasswordTextField()->setText(wanted);
    ASSERT_TRUE(host().tap(*screen->changePasswordButton()));
    EXPECT_TRUE(screen->isChanging());
    EXPECT_FALSE(screen->changePasswordButton()->isEnabled()) << "inactive while the request runs";
    // A second tap and a direct change(nullptr) while the request runs must not add a request; the
    // count after the alert is 1.
    host().tap(*screen->changePasswordButton());
    screen->change(nullptr);
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
    testsupport::drainMainLoop();
    EXPECT_EQ(requestsTo(ChangePath), 1u);
    EXPECT_EQ(shownAlert()->title(), "Effectué");
    EXPECT_EQ(shownAlert()->message(), "Votre mot de passe a été modifié");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"changed"});
    EXPECT_TRUE(screen->changePasswordButton()->isEnabled());
    // The dumped tree must not contain the new password, so the secure fields show no plain text.
    EXPECT_EQ(host().dumpTree().find(wanted), std::string::npos);
    EXPECT_TRUE(secretKept(SamplePassword));
    EXPECT_TRUE(secretKept(wanted));
}

// Each row describes one server refusal. name becomes the test's suffix; signedIn says whether the
// sample reader signs in first; wanted is typed into both new-password fields; shown is the label
// text expected afterwards.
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
    // Signing in happens before openChange, so the NotSignedIn row is the only one that reaches
    // the server without a session.
    if (refusal.signedIn) {
        ASSERT_TRUE(signInSampleReader());
    }
    openChange();
    fill(refusal.oldPassword, refusal.wanted, refusal.wanted);
    // After fill the focus is in the confirmation field, the last one typed into, so Return there
    // is what submits the form.
    ASSERT_TRUE(host().pressReturn()) << "return in the confirmation changes";
    ASSERT_TRUE(runUntil([&] { return requestsTo(ChangePath) == 1 && !screen->isChanging(); }));
    EXPECT_EQ(screen->errorLabel()->text(), refusal.shown);
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(secretKept(refusal.wanted));
    // Only the weak-password row is compared with the screen's single "error" golden, so the
    // stored snapshot always shows the same refusal.
    if (std::string(refusal.name) == "WeakNewPassword") {
        EXPECT_TRUE(matchesGolden("news/account", "BCChangePasswordViewController", "error"));
        keepSnapshot("BCChangePasswordViewController", "error");
    }
}

// The name generator returns the row's name, so each instance reports as WrongOldPassword,
// WeakNewPassword or NotSignedIn.
INSTANTIATE_TEST_SUITE_P(Refusals, BCChangePasswordRefusalTest,
                         ::testing::Values(Refusal{"WrongOldPassword", true, "pas-le-bon-77", "nouveau-secret-314",
                                                   "Ancien mot de passe incorrect"},
                                           Refusal{"WeakNewPassword", true, SamplePassword, "abc",
                                                   "Le nouveau mot de passe doit contenir au moins 6 caractères"},
                                           Refusal{"NotSignedIn", false, SamplePassword, "nouveau-secret-314",
                                                   "Non connecte"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BCChangePasswordTest, ARefusalWithoutTheServicesTextShowsTheGenericText) {
    // A refusal whose msg is the empty string counts as carrying no text, so the generic sentence
    // is expected.
    server.answer(ChangePath, {.contentType = "application/json",
                               .body = R"({"errno_tab": {"profil_password_update": {"errno": -1, "msg": ""}}})"});
    openChange();
    // Such short entries still reach the server: locally, the form only checks that the two new
    // entries match before sending.
    fill("a", "b", "b");
    ASSERT_TRUE(host().tap(*screen->changePasswordButton()));
    ASSERT_TRUE(runUntil([&] { return requestsTo(ChangePath) == 1 && !screen->isChanging(); }));
    EXPECT_EQ(screen->errorLabel()->text(), "Impossible de modifier le mot de passe");
}

TEST_F(BCChangePasswordTest, ANetworkFailureShowsTheGenericTextAndReturnGoesBackToAnEmptyField) {
    openChange();
    fill("a", "b", "b");
    // Return in the confirmation with the current password emptied moves
    // the focus back to it.
    screen->oldPasswordTextField()->setText("");
    // With the current password emptied, Return in the confirmation returns true and moves the
    // focus back to the empty field instead of sending.
    EXPECT_TRUE(screen->shouldReturn(*screen->confirmedPasswordTextField()));
    EXPECT_TRUE(screen->oldPasswordTextField()->isFirstResponder());
    server.stop();
    screen->oldPasswordTextField()->setText("a");
    // The text was restored with setText rather than by typing, so the button state is updated
    // explicitly before the tap.
    screen->updateChangeButtonState();
    ASSERT_TRUE(host().tap(*screen->changePasswordButton()));
    // Only isChanging is awaited, because a stopped server records no request to count.
    ASSERT_TRUE(runUntil([&] { return !screen->isChanging(); }));
    EXPECT_EQ(screen->errorLabel()->text(), "Impossible de modifier le mot de passe");
}

}  // namespace
