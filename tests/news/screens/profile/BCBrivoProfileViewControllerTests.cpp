// The kit's profile wrapper in the headless host, as its scenario shows the
// sample reader's (logged in through the client against the development
// server's news session): the profile button goes to the root and asks for
// the reader's own feed; the gear opens the settings, also once the reader
// has logged out.
#include <gtest/gtest.h>

#include "news/screens/scenarios/BCSampleData.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "tests/news/screens/KitWrappersTestSupport.h"
#include "tools/devserver/DevServerNewsSession.h"

namespace {

using namespace kitwrapperstest;

class KitProfileWrapperTest : public KitWrappersTest {
protected:
    void SetUp() override {
        KitWrappersTest::SetUp();
        devserver::installNewsSession(server, KESTREL_DEVSERVER_DATA, bcscenarios::samplePassword());
    }
    core::Ref<BCBrivoProfileViewController> openProfile() {
        auto profile = openWrapper<BCBrivoProfileViewController>("BCBrivoProfileViewController", "reader");
        if (!profile || !BCUser::currentUser() || profile->user() != BCUser::currentUser()) return nullptr;
        return profile;
    }
};

TEST_F(KitProfileWrapperTest, TheProfileButtonGoesToTheRootAndAsksForTheOwnFeed) {
    auto profile = openProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->title(), "Profil");
    // A page under the profile, as the instance page that pushes it.
    auto root = std::make_shared<ui::ViewController>();
    navigationController()->setViewControllers({root, profile}, false);
    host().finishAnimations();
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
TEST_F(KitProfileWrapperTest, TheGearOpensTheSettingsAlsoAfterALogout) {
    auto profile = openProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->profileHeaderViewController()->state(), 0) << "the connected view first";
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
