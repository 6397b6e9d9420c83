// The kit's shared resources: the bundle and its cached images, the
// relative dates (a table of intervals against their texts), the fonts.
#include <gtest/gtest.h>

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCRelativeDate.h"
#include "platform/core/files/Bundle.h"

namespace {

// The kit bundle is a folder inside the main bundle, distinct from it, and each call gives the
// same object.
TEST(BCBrivoKitBundle, IsTheMainBundlesKitFolderMadeOnce) {
    auto bundle = brivoKitBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle, brivoKitBundle());
    EXPECT_NE(bundle->bundlePath(), core::Bundle::mainBundle()->bundlePath());
    EXPECT_NE(bundle->bundlePath().find("BrivoKitResources.bundle"), std::string::npos);
}

TEST(BCBrivoKitBundle, ImagesComeFromTheKitAndMissingOnesAreNone) {
    auto back = BCKitImageNamed("btn_back.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, BCKitImageNamed("btn_back.png")) << "a second load is the cached image";
    EXPECT_GT(back->size().width, 0);
    EXPECT_NE(BCKitImageNamed("highlighted_view.png"), nullptr);
    // An image missing from the kit gives null, not an empty image.
    EXPECT_EQ(BCKitImageNamed("no-such-image.png"), nullptr);
    // The article placeholder is the main bundle's, not the kit's.
    EXPECT_EQ(BCKitImageNamed("placeholder-152x152.png"), nullptr);
    // BCImageNamed takes the bundle to search, so the main bundle finds the images the kit's
    // bundle lacks.
    EXPECT_NE(BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png"), nullptr);
}

TEST(BCBrivoKitBundle, TextsComeFromTheKitTableOrAreTheKey) {
    // A key in the kit's string table gives its translation; a key not in it comes back unchanged.
    EXPECT_EQ(BCKitLocalizedString("1 day ago"), "il y a 1 jour");
    EXPECT_EQ(BCKitLocalizedString("Un texte sans traduction"), "Un texte sans traduction");
}

TEST(BCFonts, NamedFacesAtTheGivenSize) {
    // The returned font keeps the requested point size.
    EXPECT_EQ(bc_boldFontWith(17)->pointSize(), 17);
    EXPECT_EQ(bc_boldFontWith(17)->fontName(), "PTSans-Bold");
    EXPECT_EQ(bc_mediumFontWith(13)->fontName(), "PTSans-Regular");
    EXPECT_EQ(bc_navbarTitleFontWith(18)->fontName(), "MuseoSans-500");
    EXPECT_EQ(bc_menuSectionFontWith(12)->fontName(), "MuseoSans-700");
    // Museo Sans is drawn by a free face, never by the system stand-in.
    EXPECT_FALSE(bc_navbarTitleFontWith(18)->isFallback());
    EXPECT_EQ(bc_navbarTitleFontWith(18)->familyName(), "League Spartan");
}

// name becomes the test's name, secondsFromNow is added to the fixed moment, and text is the
// expected French wording.
struct RelativeCase {
    const char* name;
    double secondsFromNow;  // negative: in the past
    const char* text;
};

class BCRelativeDateTest : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(BCRelativeDateTest, Text) {
    // The moment is fixed and passed in explicitly, so the results never depend on the clock.
    core::Date now{1425564420.0};
    EXPECT_EQ(bc_formatRelativeDate(now.addingSeconds(GetParam().secondsFromNow), now), GetParam().text);
}

// A future date reads as under a minute. Values round to the nearest unit: -89 s is 1.48 min,
// giving 1; -90 s is 1.5, giving 2; -3599 s is 59.98, giving 60 minutes. Hours begin at exactly
// 3600 s and days at exactly 86400 s.
INSTANTIATE_TEST_SUITE_P(Intervals, BCRelativeDateTest,
                         ::testing::Values(RelativeCase{"OneHourAhead", 3600, "il y a moins d'une minute"},
                                           RelativeCase{"Now", 0, "il y a moins d'une minute"},
                                           RelativeCase{"FiftyNineSeconds", -59, "il y a moins d'une minute"},
                                           RelativeCase{"OneMinute", -60, "il y a 1 minute"},
                                           RelativeCase{"EightyNineSeconds", -89, "il y a 1 minute"},
                                           RelativeCase{"NinetySecondsRoundsUp", -90, "il y a 2 minutes"},
                                           RelativeCase{"OneSecondShortOfAnHour", -3599, "il y a 60 minutes"},
                                           RelativeCase{"OneHour", -3600, "il y a 1 heure"},
                                           RelativeCase{"FiveHours", -5 * 3600 - 100, "il y a 5 heures"},
                                           RelativeCase{"OneSecondShortOfADay", -86399, "il y a 24 heures"},
                                           RelativeCase{"OneDay", -86400, "il y a 1 jour"},
                                           RelativeCase{"TenDays", -10 * 86400, "il y a 10 jours"}),
                         [](const ::testing::TestParamInfo<RelativeCase>& param) {
                             // Each case's name is the parameterised test's name, so names must be
                             // unique and valid identifiers.
                             return std::string(param.param.name);
                         });

}  // namespace
