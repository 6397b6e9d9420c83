// The kit's settings wrapper in the headless host, as its scenario shows it
// over the test server's first instance (the profile's gear pushing it is
// the profile's test): the change of password, which pops when done.
#include <gtest/gtest.h>

#include "tests/news/screens/KitWrappersTestSupport.h"

namespace {

using namespace kitwrapperstest;

TEST_F(KitWrappersTest, SettingsThenTheChangeOfPasswordWhichPopsWhenDone) {
    auto shown = openWrapper<BCBrivoSettingsViewController>("BCBrivoSettingsViewController");
    ASSERT_TRUE(shown);
    auto* settings = shown.get();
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
