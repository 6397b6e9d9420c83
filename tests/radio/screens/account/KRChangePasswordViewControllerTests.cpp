// The radio's change of password in the headless host: the kit's form
// above the footer player, titled "MON MOT DE PASSE", its current password
// taking the keyboard on arrival; a change and a cancel each pop it, back to
// the settings.
#include <gtest/gtest.h>

#include "radio/screens/account/KRChangePasswordViewController.h"
#include "radio/screens/account/KRSettingsViewController.h"
#include "tests/radio/screens/news/NewsWrappersTestSupport.h"

namespace {

using namespace newswrapperstest;

TEST_F(KRNewsWrappersTest, TheChangeOfPasswordShowsTheKitsFormAboveTheFooterPlayer) {
    auto change = openScreenScenario<KRChangePasswordViewController>("KRChangePasswordViewController", "form");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->navigationItem()->title(), "MON MOT DE PASSE");
    auto form = change->changePasswordViewController();
    EXPECT_EQ(form->view()->superview(), change->contentContainerView().get());
    for (const auto& field :
         {form->oldPasswordTextField(), form->wantedPasswordTextField(), form->confirmedPasswordTextField()})
        EXPECT_TRUE(field->isSecureTextEntry());
    ASSERT_EQ(change->footerContainerView()->subviews().size(), 1u) << "the footer player";
    // White on the radio's red, as in the application's window.
    EXPECT_TRUE(barTitleDrawnWhite());
    EXPECT_TRUE(matchesGolden("form"));
    keepSnapshot("form");
}

// Both ends of the form leave it: the settings show again.
TEST_F(KRNewsWrappersTest, AChangeOrACancelPopsTheForm) {
    auto instance = firstInstance();
    for (bool changed : {true, false}) {
        auto settings = KRSettingsViewController::initWithInstance(instance, radiotest::sharedPlayers());
        openInCentre(settings);
        settings->didSelectChangePassword(*settings->settingsViewController());
        host().finishAnimations();
        auto* change = dynamic_cast<KRChangePasswordViewController*>(navigationController()->topViewController());
        ASSERT_TRUE(change);
        if (changed) {
            change->didChangePassword(*change->changePasswordViewController());
        } else {
            ASSERT_TRUE(host().tap(*change->changePasswordViewController()->cancelButton()));
        }
        host().finishAnimations();
        EXPECT_EQ(navigationController()->topViewController(), settings.get()) << (changed ? "changed" : "cancelled");
    }
}

// Pushed from the settings, the form's current password takes the keyboard
// as the screen arrives, and keeps it when the footer player asks for the
// remote-control events as it appears: what the person types goes into it.
TEST_F(KRNewsWrappersTest, TheChangeOfPasswordTakesTheKeyboardOnArrival) {
    auto settings = KRSettingsViewController::initWithInstance(firstInstance(), radiotest::sharedPlayers());
    openInCentre(settings);
    settings->didSelectChangePassword(*settings->settingsViewController());
    host().finishAnimations();
    auto* change = dynamic_cast<KRChangePasswordViewController*>(navigationController()->topViewController());
    ASSERT_TRUE(change);
    const auto& field = change->changePasswordViewController()->oldPasswordTextField();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(host().typeText("s3cret"));
    EXPECT_EQ(field->text(), "s3cret");
}

}  // namespace
