// The login form in the headless host against the development server's news
// session: the sample reader logs in (one request however often the connect
// button is tapped meanwhile), a wrong password shows the server's message,
// the password stays out of the logs, the notifications, the defaults and
// the tree; the focus, the return key, fill and the error label's life.
#include <gtest/gtest.h>

#include "news/screens/account/BCChangePasswordViewController.h"
#include "news/screens/account/BCLoginViewController.h"
#include "news/screens/account/BCResetPasswordViewController.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "platform/ui/text/Keyboard.h"
#include "tests/news/screens/account/AccountScreensTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using accounttest::SamplePassword;
constexpr const char* LoginPath = "/login/api/connect/";

class LoginDelegate : public BCLoginViewControllerDelegate {
public:
    std::vector<std::string> calls;
    core::Ref<BCUser> user;
    bool answersShouldCreateUserAccount() const override { return true; }
    void shouldCreateUserAccount(BCLoginViewController&) override { calls.push_back("create"); }
    bool answersDidLogin() const override { return true; }
    void didLogin(BCLoginViewController&, const core::Ref<BCUser>& loggedIn) override {
        calls.push_back("login");
        user = loggedIn;
    }
    bool answersDidCancel() const override { return true; }
    void didCancel(BCLoginViewController&) override { calls.push_back("cancel"); }
    bool answersShouldResetPassword() const override { return true; }
    void shouldResetPassword(BCLoginViewController&) override { calls.push_back("reset"); }
};

class BCLoginTest : public accounttest::AccountScreenTest {
protected:
    // The login as its scenario shows it ("form", or "error": the sample
    // reader with a wrong password, sent), the instance's data from this
    // server, this test's delegate in the scenario's place.
    core::Ref<BCLoginViewController> openLogin(std::string_view state = "form") {
        if (!openScenario("BCLoginViewController", state, server.baseURL(), [this](ui::ViewController& shown) {
                if (auto* login = dynamic_cast<BCLoginViewController*>(&shown)) login->setDelegate(delegate);
            }))
            return nullptr;
        screen = std::dynamic_pointer_cast<BCLoginViewController>(scenarioRoot());
        if (!screen || !runUntilScenarioReady()) return nullptr;
        return screen;
    }
    bool type(const core::Ref<ui::TextField>& field, const std::string& text) {
        return ui::testing::typeInto(host(), *field, text);
    }

    core::Ref<BCLoginViewController> screen;
    std::shared_ptr<LoginDelegate> delegate = std::make_shared<LoginDelegate>();
};

TEST_F(BCLoginTest, TheSampleReaderLogsInOnceHoweverOftenConnectIsTapped) {
    ASSERT_TRUE(openLogin());
    EXPECT_EQ(screen->headerLabel()->text(), "Connectez-vous");
    // The application's table names the radio, not the news instance.
    EXPECT_EQ(screen->instanceNameLabel()->text(), "à Kestrel Radio");
    EXPECT_EQ(screen->connectButton()->currentTitle(), "SE CONNECTER");
    EXPECT_TRUE(screen->usernameTextField()->isFirstResponder()) << "no remembered user name";
    EXPECT_FALSE(screen->connectButton()->isEnabled());
    EXPECT_TRUE(screen->passwordTextField()->isSecureTextEntry());

    ASSERT_TRUE(type(screen->usernameTextField(), devserver::SampleLogin));
    EXPECT_FALSE(screen->connectButton()->isEnabled()) << "the password is still empty";
    ASSERT_TRUE(type(screen->passwordTextField(), SamplePassword));
    EXPECT_TRUE(screen->connectButton()->isEnabled());
    EXPECT_EQ(host().dumpTree().find(SamplePassword), std::string::npos) << "the tree shows bullets";

    ASSERT_TRUE(host().tap(*screen->connectButton()));
    EXPECT_TRUE(screen->isLoggingIn());
    EXPECT_FALSE(screen->connectButton()->isEnabled()) << "inactive while the login runs";
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    // A second tap, and a connect sent some other way, send nothing.
    host().tap(*screen->connectButton());
    screen->connect(nullptr);
    screen->fill(
        {{BCClientLoginKey, core::Value(devserver::SampleLogin)}, {BCClientPasswordKey, core::Value(SamplePassword)}});

    ASSERT_TRUE(runUntil([&] { return !delegate->calls.empty() && !screen->isLoggingIn(); }));
    testsupport::drainMainLoop();
    EXPECT_EQ(requestsTo(LoginPath), 1u);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"login"});
    ASSERT_NE(delegate->user, nullptr);
    EXPECT_EQ(delegate->user->login(), "lea");
    EXPECT_FALSE(screen->activityIndicator()->isAnimating());
    EXPECT_TRUE(screen->errorLabel()->isHidden());
    EXPECT_TRUE(screen->connectButton()->isEnabled()) << "back with the answer";
    EXPECT_EQ(core::UserDefaults::standardUserDefaults()->stringForKey(BCLastUsernameDefaultsKey), "lea");
    EXPECT_TRUE(secretKept(SamplePassword));
}

// The news program names itself where the radio program's table says "à
// Kestrel Radio": the line carries the running application's name.
TEST_F(BCLoginTest, TheLineUnderTheHeaderNamesTheRunningApplication) {
    core::Bundle::setApplicationDisplayName("Kestrel Actualités");
    auto restore = std::shared_ptr<void>(nullptr, [](void*) { core::Bundle::setApplicationDisplayName(""); });
    ASSERT_TRUE(openLogin());
    EXPECT_EQ(screen->instanceNameLabel()->text(), "à Kestrel Actualités");
}

TEST_F(BCLoginTest, AWrongPasswordShowsTheServersMessageAndKeepsThePasswordOut) {
    ASSERT_TRUE(openLogin("error"));
    host().finishAnimations();
    EXPECT_EQ(requestsTo(LoginPath), 1u);
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_EQ(screen->errorLabel()->text(), "Identifiant ou mot de passe incorrect");
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(BCUser::currentUser(), nullptr);
    const std::string wrong = screen->passwordTextField()->text();
    ASSERT_FALSE(wrong.empty()) << "the fields keep their text";
    EXPECT_EQ(screen->usernameTextField()->text(), devserver::SampleLogin);
    EXPECT_TRUE(secretKept(wrong));
    EXPECT_TRUE(matchesGolden("error"));
    keepSnapshot("error");

    // Typing hides the label at once.
    ASSERT_TRUE(type(screen->passwordTextField(), "x"));
    EXPECT_TRUE(screen->errorLabel()->isHidden());
}

TEST_F(BCLoginTest, ARememberedUserNameFocusesThePasswordWhoseReturnKeyConnects) {
    core::UserDefaults::standardUserDefaults()->setObject(core::Value("lea"), BCLastUsernameDefaultsKey);
    ASSERT_TRUE(openLogin());
    EXPECT_EQ(screen->usernameTextField()->text(), "lea");
    EXPECT_TRUE(screen->passwordTextField()->isFirstResponder()) << "a remembered user name";
    const std::string wrong = "not-the-password-55";
    ASSERT_TRUE(type(screen->passwordTextField(), wrong));
    ASSERT_TRUE(host().pressReturn()) << "return in the password field connects";
    ASSERT_TRUE(runUntil([&] { return requestsTo(LoginPath) == 1 && !screen->isLoggingIn(); }));
    EXPECT_EQ(screen->errorLabel()->text(), "Identifiant ou mot de passe incorrect");
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(screen->passwordTextField()->text(), wrong) << "the fields keep their text";
    EXPECT_TRUE(secretKept(wrong));
}

// The keyboard closes while a login runs; a refused one gives it back to
// the field that was being typed in, so that typing goes on there: the
// password after Return in it, the name after the connect button from it.
TEST_F(BCLoginTest, ARefusedLoginGivesTheKeyboardBackToTheFieldBeingTypedIn) {
    struct Case {
        const char* name;
        bool fromPassword;
    };
    for (const Case c : {Case{"Return in the password", true}, Case{"the button from the name", false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openLogin());
        ASSERT_TRUE(type(screen->usernameTextField(), devserver::SampleLogin));
        ASSERT_TRUE(type(screen->passwordTextField(), "not-the-password-55"));
        const auto& field = c.fromPassword ? screen->passwordTextField() : screen->usernameTextField();
        ASSERT_TRUE(field->becomeFirstResponder());
        const std::size_t before = requestsTo(LoginPath);
        if (c.fromPassword)
            ASSERT_TRUE(host().pressReturn());
        else
            ASSERT_TRUE(host().tap(*screen->connectButton()));
        EXPECT_FALSE(field->isFirstResponder()) << "closed while the login runs";
        ASSERT_TRUE(runUntil([&] { return requestsTo(LoginPath) == before + 1 && !screen->isLoggingIn(); }));
        EXPECT_FALSE(screen->errorLabel()->isHidden());
        EXPECT_TRUE(field->isFirstResponder());
        const std::string typed = field->text();
        ASSERT_TRUE(host().typeText("z"));
        EXPECT_EQ(field->text(), typed + "z") << "typing goes on in the same field";
        EXPECT_TRUE(screen->errorLabel()->isHidden()) << "and hides the label";
    }
}

TEST_F(BCLoginTest, AFailureWithoutAnErrorShowsTheGenericTextForThreeSeconds) {
    ASSERT_TRUE(openLogin());
    // Seconds of a manual clock: exact whatever the machine's load.
    testsupport::ScopedManualClock clock;
    core::NotificationCenter::defaultCenter().post(BCClientDidFailToLoginNotification, BCClient::sharedClient().get());
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_EQ(screen->errorLabel()->text(), "Connexion impossible");
    // The label goes 3 s after the last failure.
    testsupport::runFor(2);
    core::NotificationCenter::defaultCenter().post(BCClientDidFailToLoginNotification, BCClient::sharedClient().get());
    testsupport::runFor(2);
    EXPECT_FALSE(screen->errorLabel()->isHidden()) << "2 s after the second failure";
    testsupport::runFor(1);
    EXPECT_TRUE(screen->errorLabel()->isHidden()) << "3 s after the second failure";
}

TEST_F(BCLoginTest, ANetworkFailureShowsTheFetchersText) {
    ASSERT_TRUE(openLogin());
    server.stop();
    screen->fill({{BCClientLoginKey, core::Value("lea")}, {BCClientPasswordKey, core::Value(SamplePassword)}});
    EXPECT_TRUE(screen->isLoggingIn()) << "fill with both values connects";
    ASSERT_TRUE(runUntil([&] { return !screen->isLoggingIn(); }));
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_FALSE(screen->errorLabel()->text().empty());
    EXPECT_TRUE(secretKept(SamplePassword));
}

TEST_F(BCLoginTest, FillReturnKeyAndTheDelegatesButtons) {
    ASSERT_TRUE(openLogin());
    screen->fill({{BCClientLoginKey, core::Value("lea")}});
    EXPECT_EQ(screen->usernameTextField()->text(), "lea");
    EXPECT_EQ(screen->passwordTextField()->text(), "");
    EXPECT_FALSE(screen->isLoggingIn()) << "a user name alone does not connect";

    // Return in an empty field does nothing; in the password field with an
    // empty user name it moves the focus to the user name.
    screen->usernameTextField()->setText("");
    ASSERT_TRUE(screen->usernameTextField()->becomeFirstResponder());
    EXPECT_FALSE(screen->shouldReturn(*screen->usernameTextField()));
    screen->passwordTextField()->setText("abc");
    EXPECT_TRUE(screen->shouldReturn(*screen->passwordTextField()));
    EXPECT_TRUE(screen->usernameTextField()->isFirstResponder());
    EXPECT_EQ(requestsTo(LoginPath), 0u);

    for (const auto& button : {screen->registerButton(), screen->resetPasswordButton(), screen->cancelButton()})
        ASSERT_TRUE(host().tap(*button));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"create", "reset", "cancel"}));
}

TEST_F(BCLoginTest, TheKeyboardMakesRoomUnderTheForm) {
    ASSERT_TRUE(openLogin());
    ASSERT_TRUE(screen->usernameTextField()->isFirstResponder());
    host().finishAnimations();  // the keyboard has come up
    EXPECT_DOUBLE_EQ(screen->scrollView()->contentInset().bottom, 216);
    EXPECT_DOUBLE_EQ(screen->scrollView()->scrollIndicatorInsets().bottom, 216);
    ASSERT_TRUE(screen->usernameTextField()->resignFirstResponder());
    EXPECT_DOUBLE_EQ(screen->scrollView()->contentInset().bottom, 0);
    EXPECT_DOUBLE_EQ(screen->scrollView()->scrollIndicatorInsets().bottom, 0);
}

// The account forms made but not shown hear the notifications they observe
// from their making (the keyboard's, the client's login, failure and
// logout) and are asked what a caller may ask early, without loading their
// views or touching outlets that are not there yet.
TEST_F(BCLoginTest, FormsNotYetShownHearTheirNotificationsWithoutTheirViews) {
    auto login = BCLoginViewController::initFromInstance(instance);
    auto reset = BCResetPasswordViewController::initWithInstance(instance);
    auto change = BCChangePasswordViewController::initWithInstance(instance);
    auto& center = core::NotificationCenter::defaultCenter();
    const BCClient* client = BCClient::sharedClient().get();
    center.post(ui::KeyboardDidShowNotification);
    center.post(ui::KeyboardWillHideNotification);
    center.post(BCClientDidFailToLoginNotification, client);
    center.post(BCClientDidLogoutNotification, client);
    login->fill({{BCClientLoginKey, core::Value("lea")}, {BCClientPasswordKey, core::Value(SamplePassword)}});
    change->change(nullptr);
    EXPECT_EQ(login->username(), "");
    EXPECT_EQ(reset->username(), "");
    EXPECT_FALSE(login->isViewLoaded());
    EXPECT_FALSE(reset->isViewLoaded());
    EXPECT_FALSE(change->isViewLoaded());
    EXPECT_TRUE(server.requests().empty()) << "nothing is sent for a form not shown";
}

}  // namespace
