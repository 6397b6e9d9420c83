// The settings in the headless host against the development server's news
// session: logout with its alert and the way back to the root; the
// deletion confirmed in the sheet (whose red button "Annuler" cancels) and
// sent once however often it is confirmed meanwhile; refusals and failures
// in the "Erreur" alert; the change-password request; the buttons' borders.
#include <gtest/gtest.h>

#include "news/screens/settings/BCSettingsViewController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "tests/news/screens/account/AccountScreensTestSupport.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// The deletion's path on the server; the tests count requests to it to tell whether the deletion
// was sent, and how often: once after repeated confirmations, never after a cancel or before a
// failure.
constexpr const char* DeletePath = "/profil/custom/delete_me";

// Stands in for the screen's delegate and counts didSelectChangePassword calls; the logout test
// expects exactly one after one tap on the password button.
class SettingsDelegate : public BCSettingsViewControllerDelegate {
public:
    int changePasswordRequests = 0;
    bool answersDidSelectChangePassword() const override { return true; }
    void didSelectChangePassword(BCSettingsViewController&) override { ++changePasswordRequests; }
};

class BCSettingsTest : public accounttest::AccountScreenTest {
protected:
    // The settings as their scenario shows them, pushed over a stand-in
    // profile, the instance's data from this server.
    bool openSettings() {
        if (!openScenario("BCSettingsViewController", "buttons", server.baseURL()) || !runUntilScenarioReady())
            return false;
        host().finishAnimations();
        host().layout();
        root = navigationController()->viewControllers().front();
        screen = std::dynamic_pointer_cast<BCSettingsViewController>(navigationController()->viewControllers().back());
        if (!screen) return false;
        // Set only after the scenario is ready, so just the taps made after openSettings reach
        // this counter.
        screen->setDelegate(delegate);
        return true;
    }
    // True only once the controller recorded by openSettings is on top again, that is, once
    // everything pushed over it has been popped.
    bool atRoot() { return navigationController()->topViewController() == root.get(); }

    core::Ref<ui::ViewController> root;
    core::Ref<BCSettingsViewController> screen;
    std::shared_ptr<SettingsDelegate> delegate = std::make_shared<SettingsDelegate>();
};

TEST_F(BCSettingsTest, LogoutSaysSoAndGoesBackToTheRoot) {
    ASSERT_TRUE(openSettings());
    ASSERT_TRUE(signInSampleReader());
    EXPECT_EQ(screen->disconnectButton()->title(), "Déconnexion");
    EXPECT_EQ(screen->deleteAccountButton()->title(), "Désinscription");
    EXPECT_EQ(screen->changePasswordButton()->title(), "Mot de passe");
    // One bottom border per button: disconnect, delete and change password.
    ASSERT_EQ(screen->bottomBorders().size(), 3u);
    EXPECT_TRUE(matchesGolden("buttons"));
    keepSnapshot("buttons");

    ASSERT_TRUE(host().tap(*screen->changePasswordButton()));
    EXPECT_EQ(delegate->changePasswordRequests, 1);

    ASSERT_TRUE(host().tap(*screen->disconnectButton()));
    // The alert is awaited on the run loop; the animations are finished only after the checks on
    // its texts, and only then is the return to the root expected.
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), "Vous avez été déconnecté");
    EXPECT_EQ(shownAlert()->message(), "Vous avez été déconnecté");
    EXPECT_EQ(shownAlert()->buttonTitleAtIndex(0), "Ok");
    host().finishAnimations();
    EXPECT_TRUE(atRoot());
    EXPECT_EQ(BCUser::currentUser(), nullptr);
    EXPECT_FALSE(BCClient::sharedClient()->isLoggedIn());
}

TEST_F(BCSettingsTest, TheDeletionIsConfirmedThenSentOnceAndLogsOut) {
    ASSERT_TRUE(openSettings());
    ASSERT_TRUE(signInSampleReader());
    ASSERT_TRUE(host().tap(*screen->deleteAccountButton()));
    auto sheet = screen->actionSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->title(), "Vous êtes sur le point de supprimer votre compte !");
    ASSERT_EQ(sheet->numberOfButtons(), 2);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Confirmer la suppression");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->destructiveButtonIndex()), "Annuler") << "the red button cancels";
    keepSnapshot("BCSettingsViewController", "confirmation");

    // Button 0, "Confirmer la suppression", starts the deletion; the screen then reports
    // isDeleting and disables its delete button.
    ASSERT_TRUE(ui::testing::pressActionSheetButton(host(), *sheet, 0));
    EXPECT_TRUE(screen->isDeleting());
    EXPECT_FALSE(screen->deleteAccountButton()->isEnabled()) << "inactive while the deletion runs";
    // Neither a tap nor a second confirmation sends another deletion.
    host().tap(*screen->deleteAccountButton());
    // Called directly as well as tapped, so a second confirmation arrives while the deletion is
    // still running; the request count below must still be one.
    screen->deleteAccountConfirmed();

    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
    // The loop is drained after the alert so that any request sent late is counted before the
    // check.
    testsupport::drainMainLoop();
    EXPECT_EQ(requestsTo(DeletePath), 1u);
    EXPECT_EQ(shownAlert()->title(), "Suppression de compte");
    EXPECT_EQ(shownAlert()->message(), "Votre compte a été supprimé");
    EXPECT_EQ(BCUser::currentUser(), nullptr) << "logged out before the alert";
    host().finishAnimations();
    EXPECT_TRUE(atRoot());
}

// "Annuler" (the red button) or Escape on the confirmation: nothing is sent.
class BCSettingsCancelTest : public BCSettingsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BCSettingsCancelTest, AnnulerClosesTheSheetAndSendsNothing) {
    ASSERT_TRUE(openSettings());
    ASSERT_TRUE(signInSampleReader());
    ASSERT_TRUE(host().tap(*screen->deleteAccountButton()));
    auto sheet = screen->actionSheet();
    // The parameter picks the way out: true presses Escape, false the destructive button, matching
    // the test names "Escape" and "TheRedButton".
    if (GetParam())
        ASSERT_TRUE(host().pressKey(ui::KeyCommand::Escape));
    else
        ASSERT_TRUE(ui::testing::pressActionSheetButton(host(), *sheet, sheet->destructiveButtonIndex()));
    testsupport::drainMainLoop();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(requestsTo(DeletePath), 0u);
    EXPECT_EQ(shownAlert(), nullptr);
    // The reader signed in earlier is still signed in, and the settings stay on top.
    EXPECT_NE(BCUser::currentUser(), nullptr);
    EXPECT_FALSE(atRoot());
}

INSTANTIATE_TEST_SUITE_P(Ways, BCSettingsCancelTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Escape" : "TheRedButton"; });

struct DeletionFailure {
    const char* name;
    bool serverAnswers;
    const char* shown;
    // The server's answer in place of the development server's, when set.
    const char* scripted = nullptr;
};

class BCSettingsDeletionFailureTest : public BCSettingsTest, public ::testing::WithParamInterface<DeletionFailure> {};

TEST_P(BCSettingsDeletionFailureTest, ShowsErreurAndStays) {
    // Nobody signed in: the server refuses with its message.
    ASSERT_TRUE(openSettings());
    // With serverAnswers false the server is stopped, so the request fails at the network and the
    // screen shows its own text rather than a server message.
    if (!GetParam().serverAnswers) server.stop();
    // A scripted body replaces the development server's answer; RefusedWithoutText sends an errno
    // of -1 with no message, so the screen's own text is expected again.
    if (GetParam().scripted)
        server.answer(DeletePath, {.contentType = "application/json", .body = GetParam().scripted});
    ASSERT_TRUE(host().tap(*screen->deleteAccountButton()));
    ASSERT_TRUE(ui::testing::pressActionSheetButton(host(), *screen->actionSheet(), 0));
    ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->title(), "Erreur");
    EXPECT_EQ(shownAlert()->message(), GetParam().shown);
    // After any failure the screen leaves its deleting state and enables the button again, so the
    // deletion can be tried once more.
    EXPECT_FALSE(screen->isDeleting());
    EXPECT_TRUE(screen->deleteAccountButton()->isEnabled());
    host().finishAnimations();
    EXPECT_FALSE(atRoot());
}

// Each case's test is named after its name field.
INSTANTIATE_TEST_SUITE_P(
    Failures, BCSettingsDeletionFailureTest,
    ::testing::Values(DeletionFailure{"RefusedByTheServer", true, "Non connecté"},
                      DeletionFailure{"NetworkFailure", false, "Impossible de supprimer votre compte"},
                      // A refusal without the service's text shows the screen's own.
                      DeletionFailure{"RefusedWithoutText", true, "Impossible de supprimer votre compte",
                                      R"({"errno_tab": {"profil_delete": {"errno": -1}}})"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(BCSettingsTest, EveryBorderSitsAtTheDisconnectButtonsHeight) {
    ASSERT_TRUE(openSettings());
    auto button = screen->changePasswordButton();
    // Only the password button grows, to 80 points high; the borders must still follow the
    // disconnect button's height, not the height of the button that changed.
    button->setFrame({0, 0, 375, 80});
    screen->view()->setNeedsLayout();
    host().layout();
    double height = screen->disconnectButton()->bounds().size.height;
    for (const auto& border : screen->bottomBorders()) {
        // Each border is a one-point line at the disconnect button's bottom edge, as wide as the
        // screen's view.
        EXPECT_DOUBLE_EQ(border->frame().origin.y, height);
        EXPECT_DOUBLE_EQ(border->frame().size.height, 1.0);
        EXPECT_DOUBLE_EQ(border->frame().size.width, screen->view()->bounds().size.width);
    }
}

}  // namespace
