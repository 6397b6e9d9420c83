// The e-mail check (a table of addresses), the blur's refusals and result,
// the cover shadow, and the share sheet's items per kind.
#include <gtest/gtest.h>

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/sheets/ActivityViewController.h"
#include "platform/ui/core/ValueConversions.h"
#include "radio/core/model/KRShareProtocol.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KREmail.h"
#include "radio/screens/base/KRImageActivityItemProvider.h"
#include "radio/screens/base/KRImageEffects.h"
#include "radio/screens/base/KRShare.h"
#include "radio/screens/base/KRTextActivityItemProvider.h"
#include "tests/radio/core/RadioTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/screens/ScreenFixture.h"

namespace {

// Pairs a text with the verdict the check must give.
struct EmailCase {
    const char* text;
    bool valid;
};

class EmailCheck : public testing::TestWithParam<EmailCase> {};

TEST_P(EmailCheck, MatchesTheWholeText) { EXPECT_EQ(kr_validateEmail(GetParam().text), GetParam().valid); }

// Accepted: local parts with dots, plus, percent, underscore and hyphen, subdomains and upper
// case. Rejected: the empty text, spaces or text around the address, a dotless host, and last
// labels of one or five letters.
INSTANTIATE_TEST_SUITE_P(Addresses, EmailCheck,
                         testing::Values(EmailCase{"ana@example.fr", true},
                                         EmailCase{"a.b+c%d_e-f@sub.example.info", true},
                                         EmailCase{"ANA@EXAMPLE.COM", true}, EmailCase{"ana@localhost", false},
                                         EmailCase{"ana@example.f", false}, EmailCase{"ana@example.franc", false},
                                         EmailCase{"ana @example.fr", false}, EmailCase{" ana@example.fr", false},
                                         EmailCase{"mail: ana@example.fr", false}, EmailCase{"", false}));

TEST(ImageEffects, BlurRefusesEmptyOrMissingPicturesAndKeepsTheSize) {
    testsupport::LogCapture log;
    // At scale 2, 1 by 10 pixels make half a point by five points, which the blur refuses for
    // being under one point, as the logged message shows.
    EXPECT_FALSE(kr_applyBlurWithRadius(gfx::Image::blank(1, 10, 2), 4));
    // A null picture is refused as well, with a message of its own.
    EXPECT_FALSE(kr_applyBlurWithRadius(nullptr, 4));
    EXPECT_TRUE(log.contains("*** error: invalid size: (0.50 x 5.00). Both dimensions must be >= 1")) << log.text();
    EXPECT_TRUE(log.contains("*** error: image must be backed by a CGImage")) << log.text();

    // (A picture of no pixels cannot be made: half a point wide stands for it.)
    // A white square with one black pixel: the blur spreads the black.
    std::vector<std::uint32_t> pixels(20 * 20, 0xFFFFFFFFu);
    // Row 10, column 10 of a buffer 20 pixels wide: index 10*20+10 = 210.
    pixels[10 * 20 + 10] = 0xFF000000u;
    auto image = gfx::Image::fromPixels(20, 20, 2, pixels);
    auto blurred = kr_applyBlurWithRadius(image, 2);
    ASSERT_TRUE(blurred);
    // The result keeps the source's pixel width and its scale, so the blur does not resample.
    EXPECT_EQ(blurred->pixelWidth(), 20);
    EXPECT_EQ(blurred->scale(), 2);
    // The neighbour at (11, 10) darkens below full red while the centre stays above half: the
    // black has spread out of its single pixel.
    EXPECT_LT(blurred->pixelColor(11, 10).red, 0.99);
    EXPECT_GT(blurred->pixelColor(10, 10).red, 0.5);
}

TEST(ImageEffects, ShadowIsDarkAndUnclipped) {
    ui::ImageView view(gfx::Rect{0, 0, 10, 10});
    view.setClipsToBounds(true);
    // The shadow is drawn outside the view's bounds, so the call must turn off the clipping set
    // just before, or the shadow would be cut away.
    kr_setupShadow(view);
    EXPECT_EQ(view.layer()->shadowColor(), gfx::Color::black());
    EXPECT_EQ(view.layer()->shadowOffset(), (gfx::Size{1, 1}));
    EXPECT_DOUBLE_EQ(view.layer()->shadowOpacity(), 0.7);
    EXPECT_DOUBLE_EQ(view.layer()->shadowRadius(), 1.0);
    EXPECT_FALSE(view.clipsToBounds());
}

class ShareSheetTest : public testsupport::ScreenFixture {};

// Shares a track and checks that the sheet offers only the two posting kinds, each given the text
// the track's share protocol builds for it.
TEST_F(ShareSheetTest, OnlyFacebookAndTwitterWithTheirTexts) {
    auto track = radiotest::insert("Track", {{"identifier", 41}, {"artist", "Nina"}, {"title", "Feeling Good"}});
    auto share = KRShareProtocol::forObject(track);
    ASSERT_TRUE(share);

    auto screen = std::make_shared<KRBaseViewController>();
    open(screen);
    auto sheet = kr_share(*screen, nullptr, track, nullptr);
    host().finishAnimations();
    EXPECT_EQ(screen->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->availableActivityTypes(),
              (std::vector<std::string>{ui::ActivityTypePostToFacebook, ui::ActivityTypePostToTwitter}));
    // A single activity item serves both kinds, answering each with its own text.
    ASSERT_EQ(sheet->activityItems().size(), 1u);

    EXPECT_EQ(sheet->itemsForActivityType(ui::ActivityTypePostToFacebook),
              (std::vector<core::Value>{core::Value(share->facebookText())}));
    EXPECT_EQ(sheet->itemsForActivityType(ui::ActivityTypePostToTwitter),
              (std::vector<core::Value>{core::Value(share->twitterText())}));
    auto provider = std::make_shared<KRTextActivityItemProvider>(track);
    // Kinds other than the two posting ones get the empty text, and so does the placeholder.
    EXPECT_EQ(provider->itemForActivityType(ui::ActivityTypeMail), core::Value(std::string()));
    EXPECT_EQ(provider->placeholderItem(), core::Value(std::string()));
    // An object that cannot be shared gives the empty text.
    auto radio = radiotest::insert("Radio", {{"identifier", 77}});
    // Built on the stack: the provider answers without any sheet around it.
    EXPECT_EQ(KRTextActivityItemProvider(radio).itemForActivityType(ui::ActivityTypePostToTwitter),
              core::Value(std::string()));

    // Choosing Twitter hands the twitter text to the posting stand-in.
    EXPECT_TRUE(sheet->performActivity(ui::ActivityTypePostToTwitter));
    // Every activity run is recorded with its items; the last entry is the run just chosen.
    ASSERT_FALSE(sheet->performed().empty());
    EXPECT_EQ(sheet->performed().back().items, (std::vector<core::Value>{core::Value(share->twitterText())}));
}

TEST(ImageProvider, ImageForEveryKindAndAnEmptyPlaceholder) {
    auto image = gfx::Image::blank(4, 4);
    // The provider hands back its image, wrapped, for any kind; mail is just one sample.
    KRImageActivityItemProvider provider(image);
    auto item = provider.itemForActivityType(ui::ActivityTypeMail).objectAs<ui::ImageObject>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->image(), image);
    auto placeholder = provider.placeholderItem().objectAs<ui::ImageObject>();
    ASSERT_TRUE(placeholder);
    // The placeholder must carry a non-null image; it is not compared with the one shared.
    EXPECT_TRUE(placeholder->image());
}

}  // namespace
