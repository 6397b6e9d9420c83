// The news palette, colour texts, the instance's colour and the news
// services' resource bundle with its images and texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "news/services/resources/BCColors.h"
#include "news/services/model/BCInstance.h"
#include "news/services/resources/BCResources.h"
#include "tests/news/services/NewsTestSupport.h"
#include "tests/support/TemporaryHome.h"

namespace {

struct ColorCase {
    const char* text;
    std::optional<gfx::Color> color;
};

class ColorText : public ::testing::TestWithParam<ColorCase> {};

// The streamed text names the failing input in the report, since every case shares this one test
// body.
TEST_P(ColorText, ReadsTheRGBNumberOrNothing) {
    EXPECT_EQ(colorFromRGBString(GetParam().text), GetParam().color) << GetParam().text;
}

// As expected here, a leading "#" or "x" and either letter case give the same colour, "12zz34"
// gives blue 18 (0x12) with red and green 0, and "0x1234" gives green 0x12 and blue 0x34. A
// leading "zz", five or seven characters after "#" and the empty text must each give std::nullopt.
INSTANTIATE_TEST_SUITE_P(Texts, ColorText,
                         ::testing::Values(ColorCase{"#27327e", gfx::Color::fromRGB255(39, 50, 126)},
                                           ColorCase{"27327E", gfx::Color::fromRGB255(39, 50, 126)},
                                           ColorCase{"x27327e", gfx::Color::fromRGB255(39, 50, 126)},
                                           ColorCase{"12zz34", gfx::Color::fromRGB255(0, 0, 18)},
                                           ColorCase{"0x1234", gfx::Color::fromRGB255(0, 0x12, 0x34)},
                                           ColorCase{"#12345", std::nullopt}, ColorCase{"12345", std::nullopt},
                                           ColorCase{"#1234567", std::nullopt}, ColorCase{"zz1234", std::nullopt},
                                           ColorCase{"", std::nullopt}));

TEST(NewsPalette, SettingsColoursAndTheirFallbacks) {
    // The background colour is fixed, and the menu's selected title colour must equal it.
    EXPECT_EQ(bc_backgroundColor(), gfx::Color::fromRGB255(138, 184, 36));
    EXPECT_EQ(bc_menuSelectedCellTitleColor(), bc_backgroundColor());
    // Only the alpha is checked, and it is compared exactly against 0.1.
    EXPECT_EQ(bc_searchFieldBackgroundColor().alpha, 0.1);
    EXPECT_EQ(bc_brivoFrProfileFooterTextColor(), bc_brivoGrayTextColor());
    EXPECT_EQ(bc_brivoAppColor(), gfx::Color::fromRGB255(0xD3, 0x0F, 0x26));  // "app.color" of the test settings
    EXPECT_EQ(bc_articleCellTitleColor(), bc_brivoGrayColor());               // no "article.cell.title.color"

    // The instance is created in the shared test news context and given its ambient colour as
    // text, the form a decoded item carries.
    auto instance = std::dynamic_pointer_cast<BCInstance>(newstest::newsContext()->insertNewObject("Instance"));
    instance->setValueForKey(core::Value("#27327e"), "ambientColor");
    EXPECT_EQ(instance->systemAmbientColor(), gfx::Color::fromRGB255(39, 50, 126));
    // Read through the key path, the same colour comes back as upper-case hex text with "#", so
    // lower-case input does not round-trip unchanged.
    EXPECT_EQ(instance->valueForKey("systemAmbientColor"), core::Value("#27327E"));
    // Text that parses to no colour makes systemAmbientColor fall back to the app colour rather
    // than to nothing.
    instance->setValueForKey(core::Value("not a colour"), "ambientColor");
    EXPECT_EQ(instance->systemAmbientColor(), bc_brivoAppColor());

    // The "Bare" settings apply while this object is in scope, and with no app colour in them the
    // app colour falls back to the background colour.
    newstest::ScopedEnvironment bare("Bare");
    EXPECT_EQ(bc_brivoAppColor(), bc_backgroundColor());
}

TEST(NewsBundle, TextsAndImagesCachedPerBundle) {
    ASSERT_TRUE(brivoServicesBundle());
    // A text with a table entry and one without both come back unchanged.
    EXPECT_EQ(BCLocalizedString("Mon Flux"), "Mon Flux");
    EXPECT_EQ(BCLocalizedString("Pas dans la table"), "Pas dans la table");

    namespace fs = std::filesystem;
    std::string root = testsupport::TemporaryHome::path();
    // Two bundles in the temporary home each get an identical 4 by 2 PNG, so the images below can
    // differ only by the bundle they were read from.
    for (const char* folder : {"/One.bundle", "/Two.bundle"}) {
        fs::create_directories(root + folder);
        ASSERT_FALSE(gfx::Image::blank(4, 2)->writePNG(root + folder + "/dot.png"));
    }
    auto one = core::Bundle::bundleWithPath(root + "/One.bundle");
    auto two = core::Bundle::bundleWithPath(root + "/Two.bundle");
    auto first = imageNamed(one, "dot.png");
    ASSERT_TRUE(first);
    // A second lookup in the same bundle returns the same image object, while the same name in the
    // other bundle gives another, so the cache keys on the bundle as well as the name.
    EXPECT_EQ(imageNamed(one, "dot.png"), first);
    EXPECT_NE(imageNamed(two, "dot.png"), first);
    // A name with no file gives nothing, and that miss is not kept: once the file exists, the same
    // lookup finds it.
    EXPECT_FALSE(imageNamed(one, "missing.png"));
    ASSERT_FALSE(gfx::Image::blank(4, 2)->writePNG(root + "/One.bundle/missing.png"));
    EXPECT_TRUE(imageNamed(one, "missing.png"));  // nothing was cached for it
    // A relative name leading out of the bundle gives nothing, even though the file it points to
    // exists.
    EXPECT_FALSE(imageNamed(one, "../Two.bundle/dot.png"));
}

}  // namespace
