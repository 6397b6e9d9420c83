// The share sheet of a shareable object: Facebook and Twitter only, each
// with its text (KRTextActivityItemProvider), the posting stand-in given
// the chosen kind's text.
#include <gtest/gtest.h>

#include "platform/ui/sheets/ActivityViewController.h"
#include "radio/core/audio/KRAudioController.h"
#include "radio/core/audio/KRPodcastPlayerController.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRShareProtocol.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRShare.h"
#include "radio/screens/base/KRTextActivityItemProvider.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/screens/ScreenFixture.h"

namespace {

class ShareSheetTest : public testsupport::ScreenFixture {};

TEST_F(ShareSheetTest, OnlyFacebookAndTwitterWithTheirTexts) {
    auto track = radiotest::insert("Track", {{"identifier", 41}, {"artist", "Nina"}, {"title", "Feeling Good"}});
    auto share = KRShareProtocol::forObject(track, nullptr);
    ASSERT_TRUE(share);

    auto screen = std::make_shared<KRBaseViewController>();
    open(screen);
    auto sheet = kr_share(*screen, nullptr, track, nullptr, nullptr);
    host().finishAnimations();
    EXPECT_EQ(screen->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->availableActivityTypes(),
              (std::vector<std::string>{ui::ActivityTypePostToFacebook, ui::ActivityTypePostToTwitter}));
    ASSERT_EQ(sheet->activityItems().size(), 1u);

    EXPECT_EQ(sheet->itemsForActivityType(ui::ActivityTypePostToFacebook),
              (std::vector<core::Value>{core::Value(share->facebookText())}));
    EXPECT_EQ(sheet->itemsForActivityType(ui::ActivityTypePostToTwitter),
              (std::vector<core::Value>{core::Value(share->twitterText())}));
    auto provider = std::make_shared<KRTextActivityItemProvider>(track, nullptr);
    EXPECT_EQ(provider->itemForActivityType(ui::ActivityTypeMail), core::Value(std::string()));
    EXPECT_EQ(provider->placeholderItem(), core::Value(std::string()));
    // An object that cannot be shared gives the empty text.
    auto radio = radiotest::insert("Radio", {{"identifier", 77}});
    EXPECT_EQ(KRTextActivityItemProvider(radio, nullptr).itemForActivityType(ui::ActivityTypePostToTwitter),
              core::Value(std::string()));

    // Choosing Twitter hands the twitter text to the posting stand-in.
    EXPECT_TRUE(sheet->performActivity(ui::ActivityTypePostToTwitter));
    ASSERT_FALSE(sheet->performed().empty());
    EXPECT_EQ(sheet->performed().back().items, (std::vector<core::Value>{core::Value(share->twitterText())}));
}

// The text names the radio the screen's player holds when the sheet asks
// for it (it has no stream: nothing plays), the station when it holds none.
TEST_F(ShareSheetTest, TheTextNamesTheRadioThePlayerHoldsWhenAsked) {
    auto track = radiotest::insert("Track", {{"identifier", 42}, {"artist", "A"}, {"title", "T"}});
    // The player the screen was handed: not the shared one.
    auto player = std::make_shared<KRRadioPlayerController>(
        KRAudioController::sharedInstance(),
        std::make_shared<KRPodcastPlayerController>(KRAudioController::sharedInstance()));
    auto provider = std::make_shared<KRTextActivityItemProvider>(track, player);
    EXPECT_EQ(provider->itemForActivityType(ui::ActivityTypePostToFacebook),
              core::Value("#now playing  A - T sur Kestrel Radio"));
    player->setRadio(
        std::dynamic_pointer_cast<KRRadio>(radiotest::insert("Radio", {{"identifier", 3}, {"title", "R"}})));
    EXPECT_EQ(provider->itemForActivityType(ui::ActivityTypePostToFacebook), core::Value("#now playing  A - T sur R"));
    player->setRadio(nullptr);
}

}  // namespace
