// The radio's settings in the headless host: the kit's settings above the
// footer player, titled "PARAMÈTRES", and the change of password it pushes.
#include <gtest/gtest.h>

#include "radio/screens/account/KRChangePasswordViewController.h"
#include "radio/screens/account/KRSettingsViewController.h"
#include "tests/radio/screens/news/NewsWrappersTestSupport.h"

namespace {

using namespace newswrapperstest;

// Opens the settings through its named scenario in the "buttons" state, checks how the kit's view
// is embedded and laid out, and only then compares the drawing with the stored golden picture.
TEST_F(KRNewsWrappersTest, TheSettingsShowTheKitsButtonsAboveTheFooterPlayer) {
    auto settings = openScreenScenario<KRSettingsViewController>("KRSettingsViewController", "buttons");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->navigationItem()->title(), "PARAMÈTRES");
    // The kit's settings view must hang inside the content container, not straight in the screen's
    // view, so the footer container can keep the bottom of the screen.
    EXPECT_EQ(settings->settingsViewController()->view()->superview(), settings->contentContainerView().get());
    ASSERT_EQ(settings->footerContainerView()->subviews().size(), 1u) << "the footer player";
    EXPECT_GT(settings->footerContainerView()->frame().size.height, 0);
    // The content's bottom edge is compared with the footer's top: equality passes, so the two may
    // touch but never overlap.
    EXPECT_LE(settings->contentContainerView()->frame().maxY(), settings->footerContainerView()->frame().minY())
        << "the buttons end above the footer player";
    // White on the radio's red, as in the application's window.
    EXPECT_TRUE(barTitleDrawnWhite());
    EXPECT_TRUE(matchesGolden("buttons"));
    keepSnapshot("buttons");
}

// Built directly rather than from a scenario, and opened in the centre so that a navigation
// controller is there to take the push.
TEST_F(KRNewsWrappersTest, TheSettingsChangePasswordButtonPushesTheRadiosForm) {
    auto instance = firstInstance();
    auto settings = KRSettingsViewController::initWithInstance(instance, radiotest::sharedPlayers());
    openInCentre(settings);
    auto button = settings->settingsViewController()->changePasswordButton();
    ASSERT_TRUE(button);
    ASSERT_TRUE(host().tap(*button));
    host().finishAnimations();
    // Exactly two controllers: the settings at the root and the pushed change-of-password form on
    // top.
    ASSERT_EQ(navigationController()->viewControllers().size(), 2u);
    auto* change = dynamic_cast<KRChangePasswordViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(change) << "the radio's own form, with its footer player";
    EXPECT_EQ(change->navigationItem()->title(), "MON MOT DE PASSE");
}

}  // namespace
