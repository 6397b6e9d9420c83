// The reset-password form in the headless host against the development
// server's news session: success with its alert and the delegate, one
// request however often the button is tapped meanwhile, an unknown e-mail's
// message from the server in the error label, and a network failure's or a
// bare refusal's generic text.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "news/screens/account/BCResetPasswordViewController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/controls/ImageView.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/core/files/Bundle.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/testing/TextInputDrivers.h"
#include "tests/news/screens/account/AccountScreensTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

constexpr const char* ResetPath = "/login/api/password_lost.json/";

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

class BCResetPasswordTest : public accounttest::AccountScreenTest {
protected:
    void SetUp() override {
        accounttest::AccountScreenTest::SetUp();
        // The instances' logos name the sample host's fixed address: this
        // server answers there too, as the development server does.
        net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("www.brivo.test"),
                                                  server.connectToEntry("media.brivo.test"),
                                                  server.connectToEntry("127.0.0.1", 8642)});
    }
    // The form as its scenario shows it, the instance's data from this
    // server, this test's delegate in the scenario's place: "form" with
    // `username` in its field, or "error" (an address no account has, sent
    // and refused).
    core::Ref<BCResetPasswordViewController> openReset(std::string_view state,
                                                       std::optional<std::string> username = std::nullopt) {
        if (!openScenario("BCResetPasswordViewController", state, server.baseURL(),
                          [this, username](ui::ViewController& shown) {
                              auto* reset = dynamic_cast<BCResetPasswordViewController*>(&shown);
                              if (!reset) return;
                              reset->setDelegate(delegate);
                              if (username) reset->setOriginalUsername(*username);
                          }))
            return nullptr;
        screen = std::dynamic_pointer_cast<BCResetPasswordViewController>(scenarioRoot());
        if (!screen || !runUntilScenarioReady()) return nullptr;
        return screen;
    }
    core::Ref<BCResetPasswordViewController> screen;
    std::shared_ptr<ResetDelegate> delegate = std::make_shared<ResetDelegate>();
};

TEST_F(BCResetPasswordTest, TheSampleReadersResetIsSentOnceAndConfirmed) {
    ASSERT_TRUE(openReset("form", "lea@example.org"));
    EXPECT_EQ(screen->headerLabel()->text(), "Oublié ?");
    EXPECT_EQ(screen->usernameTextField()->text(), "lea@example.org");
    ASSERT_TRUE(screen->resetPasswordButton()->isEnabled());
    ASSERT_TRUE(host().tap(*screen->resetPasswordButton()));
    EXPECT_TRUE(screen->isResetting());
    EXPECT_FALSE(screen->resetPasswordButton()->isEnabled()) << "inactive while the request runs";
    EXPECT_TRUE(screen->activityIndicator()->isAnimating());
    host().tap(*screen->resetPasswordButton());
    screen->reset(nullptr);

    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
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
    // The instance's logo comes after the server's refusal: the screen is
    // ready once both show.
    std::ifstream logoFile(std::string(KESTREL_DEVSERVER_DATA) + "/media/brivo-actu.png", std::ios::binary);
    std::string logoBody{std::istreambuf_iterator<char>(logoFile), {}};
    ASSERT_FALSE(logoBody.empty());
    server.answer("/media/brivo-actu.png",
                  testsupport::FixtureServer::Answer{
                      .contentType = "image/png", .body = logoBody, .delay = std::chrono::milliseconds(1500)});
    ASSERT_TRUE(openReset("error"));
    EXPECT_EQ(requestsTo(ResetPath), 1u);
    EXPECT_EQ(screen->usernameTextField()->text(), "personne@example.org");
    EXPECT_EQ(screen->errorLabel()->text(), "Aucun compte ne correspond à cet identifiant");
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_TRUE(delegate->calls.empty());
    // The header shows the instance's logo, not the transparent placeholder.
    auto logo = screen->remoteImageController()->imageView()->image();
    ASSERT_TRUE(logo);
    EXPECT_TRUE(logo != BCImageNamed(core::Bundle::mainBundle(), "placeholder-transparent-76x76.png"))
        << "the placeholder";
    EXPECT_TRUE(matchesGolden("error"));
    keepSnapshot("error");
}

TEST_F(BCResetPasswordTest, AnEmptyNameIsNotSentAndTheReturnKeySendsATypedOne) {
    ASSERT_TRUE(openReset("form", ""));
    EXPECT_FALSE(screen->resetPasswordButton()->isEnabled()) << "an empty name";
    // The name field has the keyboard from the start: typing goes into it.
    EXPECT_TRUE(screen->usernameTextField()->isFirstResponder());
    ASSERT_TRUE(host().typeText("personne@example.org"));
    EXPECT_EQ(screen->usernameTextField()->text(), "personne@example.org");
    EXPECT_TRUE(screen->resetPasswordButton()->isEnabled());
    ASSERT_TRUE(host().pressReturn());
    ASSERT_TRUE(runUntil([&] { return requestsTo(ResetPath) == 1 && !screen->isResetting(); }));
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    EXPECT_EQ(screen->errorLabel()->text(), "Aucun compte ne correspond à cet identifiant");
}

TEST_F(BCResetPasswordTest, ANetworkFailureShowsTheGenericText) {
    ASSERT_TRUE(openReset("form"));
    server.stop();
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
    server.answer(ResetPath,
                  {.contentType = "application/json", .body = R"({"errno_tab": {"password_lost": {"errno": -3}}})"});
    ASSERT_TRUE(openReset("form"));
    ASSERT_TRUE(host().tap(*screen->resetPasswordButton()));
    ASSERT_TRUE(runUntil([&] { return requestsTo(ResetPath) == 1 && !screen->isResetting(); }));
    EXPECT_EQ(screen->errorLabel()->text(), "Impossible de ré-initialiser le mot de passe");
}

}  // namespace
