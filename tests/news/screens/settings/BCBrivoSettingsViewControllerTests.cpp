// The kit's settings wrapper in the headless host, opened from the
// profile: the change of password, which pops when done.
#include <gtest/gtest.h>

#include "tests/news/screens/KitWrappersTestSupport.h"

namespace {

using namespace kitwrapperstest;

TEST_F(KitWrappersTest, SettingsThenTheChangeOfPasswordWhichPopsWhenDone) {
    auto profile = BCBrivoProfileViewController::initWithUser(reader, instances[1]);
    open(profile, {.navigation = true});
    profile->showSettings(nullptr);
    host().finishAnimations();
    auto* settings = dynamic_cast<BCBrivoSettingsViewController*>(top());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->title(), "Paramètres");
    settings->didSelectChangePassword(*settings->settingsViewController());
    host().finishAnimations();
    auto* change = dynamic_cast<BCBrivoChangePasswordViewController*>(top());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->title(), "Paramètres");
    host().layout();
    EXPECT_EQ(change->footerContainerView()->frame().size.height, 0);
    keepSnapshot("BCBrivoChangePasswordViewController", "form");
    change->didChangePassword(*change->changePasswordViewController());
    host().finishAnimations();
    EXPECT_EQ(top(), settings);
}

}  // namespace
