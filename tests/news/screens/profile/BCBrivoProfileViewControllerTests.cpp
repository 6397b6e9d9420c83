// The kit's profile wrapper in the headless host: the profile button goes
// to the root and asks for the reader's own feed; the gear opens the
// settings, also once the reader has logged out.
#include <gtest/gtest.h>

#include "platform/ui/testing/ControlDrivers.h"
#include "tests/news/screens/KitWrappersTestSupport.h"

namespace {

using namespace kitwrapperstest;

TEST_F(KitWrappersTest, TheProfileButtonGoesToTheRootAndAsksForTheOwnFeed) {
    auto root = std::make_shared<ui::ViewController>();
    open(root, {.navigation = true});
    auto profile = BCBrivoProfileViewController::initWithUser(reader, instances[1]);
    navigationController()->pushViewController(profile, false);
    host().finishAnimations();
    EXPECT_EQ(profile->title(), "Profil");
    int asked = 0;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        BCBrivoProfileViewController::GoToMyInstanceNotification, profile.get(), [&](const auto&) { ++asked; });
    profile->didTapProfileButton(*profile->profileHeaderViewController(), nullptr);
    core::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(top(), root.get()) << "at once, without a pop animation";
    EXPECT_EQ(asked, 1);
}

// After a logout the profile empties itself and its header shows the
// not-connected view; its gear still opens the settings.
TEST_F(KitWrappersTest, TheGearOpensTheSettingsAlsoAfterALogout) {
    auto root = std::make_shared<ui::ViewController>();
    open(root, {.navigation = true});
    auto profile = BCBrivoProfileViewController::initWithUser(reader, instances[1]);
    navigationController()->pushViewController(profile, false);
    host().finishAnimations();
    core::NotificationCenter::defaultCenter().post(BCClientDidLogoutNotification, BCClient::sharedClient().get());
    host().finishAnimations();
    EXPECT_EQ(profile->profileHeaderViewController()->state(), 1) << "the not-connected view";

    auto gear = std::dynamic_pointer_cast<ui::BarButtonItem>(profile->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(gear);
    ASSERT_TRUE(ui::testing::tapBarButtonItem(host(), *gear));
    host().finishAnimations();
    EXPECT_TRUE(dynamic_cast<BCBrivoSettingsViewController*>(top()));
}

}  // namespace
