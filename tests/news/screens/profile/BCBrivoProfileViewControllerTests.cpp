// The kit's profile wrapper in the headless host: the profile button goes
// to the root and asks for the reader's own feed.
#include <gtest/gtest.h>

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

}  // namespace
