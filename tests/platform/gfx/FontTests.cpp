/*
 * Checks named font lookup and text measurement. Parameterised cases confirm each named face
 * resolves to its real family without a substitution message, and that an unknown name falls back
 * to the system font, keeping a bold weight and logging one line per name. Further tests check
 * that lookups are cached per name and size, that metrics and widths scale with point size, and
 * that bold faces put down more ink. Wrapping tests cover width limits, line limits, character
 * wrapping and the truncating modes. LogCapture collects the log lines written while it is alive.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "tests/support/LogCapture.h"

using namespace gfx;

namespace {

constexpr const char* Sentence = "The morning show brings the news, the weather and the best new songs of the week";

}  // namespace

struct FaceCase {
    const char* name;
    const char* family;
};

class FontFaceTest : public testing::TestWithParam<FaceCase> {};

// A face that is really provided must not log a "stands in" line, so the capture should contain
// none.
TEST_P(FontFaceTest, NamedFacesAreProvided) {
    testsupport::LogCapture log;
    FontPtr font = Font::fontWithName(GetParam().name, 15);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->isFallback());
    EXPECT_EQ(font->familyName(), GetParam().family);
    EXPECT_EQ(font->fontName(), GetParam().name);
    EXPECT_EQ(font->pointSize(), 15);
    EXPECT_FALSE(log.contains("stands in")) << log.text();
}

// The Gotham faces are drawn by League Spartan (resources/fonts/fonts.conf).
INSTANTIATE_TEST_SUITE_P(Screens, FontFaceTest,
                         testing::Values(FaceCase{"PTSans-Regular", "PT Sans"}, FaceCase{"PTSans-Bold", "PT Sans"},
                                         FaceCase{"PTSans-Italic", "PT Sans"},
                                         FaceCase{"PTSans-CaptionBold", "PT Sans Caption"},
                                         FaceCase{"Gotham-Book", "League Spartan"},
                                         FaceCase{"Gotham-Medium", "League Spartan"},
                                         FaceCase{"Gotham-Bold", "League Spartan"}, FaceCase{"System", "DejaVu Sans"},
                                         FaceCase{"System-Bold", "DejaVu Sans"}));

// The same unknown name at a second size must not log again, and the capture must hold exactly one
// line in all.
TEST(FontTest, AnUnknownNameFallsBackToTheSystemFontWithOneLogLinePerName) {
    testsupport::LogCapture log;
    FontPtr font = Font::fontWithName("Nonexistent-Bold", 14);
    FontPtr again = Font::fontWithName("Nonexistent-Bold", 20);
    EXPECT_TRUE(font->isFallback());
    EXPECT_EQ(font->familyName(), Font::systemFont(14)->familyName());
    EXPECT_EQ(again->pointSize(), 20);
    EXPECT_EQ(log.count("Nonexistent-Bold"), 1u) << log.text();
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    // The fallback keeps the weight the name asks for.
    EXPECT_EQ(font->measure("Hello"), Font::boldSystemFont(14)->measure("Hello"));
    EXPECT_GT(font->measure("Hello").width, Font::systemFont(14)->measure("Hello").width);
}

// FontPtr values are compared as pointers, so equal results mean the same cached instance per name
// and size, and withSize goes through that same cache.
TEST(FontTest, OneInstancePerNameAndSize) {
    EXPECT_EQ(Font::fontWithName("PTSans-Regular", 13), Font::fontWithName("PTSans-Regular", 13));
    EXPECT_NE(Font::fontWithName("PTSans-Regular", 13), Font::fontWithName("PTSans-Regular", 14));
    EXPECT_EQ(Font::fontWithName("PTSans-Regular", 13)->withSize(14), Font::fontWithName("PTSans-Regular", 14));
}

// A 10-point font has a line height between 10 and 16. Ascender plus descender equals the line
// height, so the descender is a positive distance below the baseline.
TEST(FontTest, MetricsGrowWithThePointSize) {
    FontPtr small = Font::fontWithName("PTSans-Regular", 10);
    FontPtr large = Font::fontWithName("PTSans-Regular", 20);
    EXPECT_GT(small->lineHeight(), 10);
    EXPECT_LT(small->lineHeight(), 16);
    EXPECT_NEAR(large->lineHeight(), 2 * small->lineHeight(), 0.5);
    EXPECT_NEAR(small->ascender() + small->descender(), small->lineHeight(), 1e-9);
    EXPECT_GT(small->ascender(), small->descender());
    Size smallSize = small->measure("Radio");
    Size largeSize = large->measure("Radio");
    EXPECT_NEAR(largeSize.width, 2 * smallSize.width, 2);
}

// The ink of a face is its total alpha over a 200x40 canvas. Bold must exceed regular by 20%, and
// each Gotham step must exceed the one before by 10%.
TEST(FontTest, WeightsOfAFamilyDrawWithDifferentFaces) {
    // Bold faces put down more ink than the regular ones of their family.
    auto ink = [](const char* name) {
        Canvas canvas({200, 40}, 1);
        canvas.drawText("Radio morning", {0, 0, 200, 40}, *Font::fontWithName(name, 24), Color::black());
        double sum = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) {
                sum += canvas.pixelColor(x, y).alpha;
            }
        }
        return sum;
    };
    EXPECT_GT(ink("PTSans-Bold"), ink("PTSans-Regular") * 1.2);
    EXPECT_GT(ink("Gotham-Medium"), ink("Gotham-Book") * 1.1);
    EXPECT_GT(ink("Gotham-Bold"), ink("Gotham-Medium") * 1.1);
}

TEST(FontTest, NarrowerWidthsWrapIntoMoreLines) {
    FontPtr font = Font::fontWithName("PTSans-Regular", 15);
    Size oneLine = font->measure(Sentence);
    // With no width the text stays on one line, whose height is the line height rounded up to a
    // whole point.
    EXPECT_EQ(oneLine.height, std::ceil(font->lineHeight()));
    Size wide = font->measure(Sentence, 300);
    Size narrow = font->measure(Sentence, 150);
    EXPECT_LE(wide.width, 300);
    EXPECT_LE(narrow.width, 150);
    int wideLines = font->lineCount(Sentence, 300);
    int narrowLines = font->lineCount(Sentence, 150);
    EXPECT_GT(wideLines, 1);
    EXPECT_GT(narrowLines, wideLines);
    EXPECT_GT(narrow.height, wide.height);
    EXPECT_NEAR(narrow.height, narrowLines * font->lineHeight(), 1.5);
    // A line limit caps the height.
    EXPECT_NEAR(font->measure(Sentence, 150, LineBreakMode::WordWrap, 2).height, 2 * font->lineHeight(), 1);
    // Character wrapping fills lines further than word wrapping.
    EXPECT_LE(font->lineCount(Sentence, 150, LineBreakMode::CharacterWrap), narrowLines);
    // Empty text measures as zero in both directions, not as one empty line.
    EXPECT_EQ(font->measure(""), (Size{0, 0}));
    // The largest float as a width means no limit, as 0 does.
    EXPECT_EQ(font->measure(Sentence, 3.4e38), oneLine);
    // NaN as a width is also treated as no limit, giving the single-line size.
    EXPECT_EQ(font->measure(Sentence, std::nan("")), oneLine);
}

class FontTruncationTest : public testing::TestWithParam<LineBreakMode> {};

// For every mode, one line at width 120 stays within the width but must fill more than half of it,
// and two lines stack to about twice the line height.
TEST_P(FontTruncationTest, TruncationKeepsTheLinesWithinTheWidth) {
    FontPtr font = Font::fontWithName("PTSans-Regular", 15);
    Size one = font->measure(Sentence, 120, GetParam(), 1);
    EXPECT_LE(one.width, 120);
    EXPECT_GT(one.width, 60);
    EXPECT_EQ(one.height, std::ceil(font->lineHeight()));
    Size two = font->measure(Sentence, 120, GetParam(), 2);
    EXPECT_NEAR(two.height, 2 * font->lineHeight(), 1);
}

// Clip runs through the same checks as the three truncating modes.
INSTANTIATE_TEST_SUITE_P(Modes, FontTruncationTest,
                         testing::Values(LineBreakMode::TruncateTail, LineBreakMode::TruncateHead,
                                         LineBreakMode::TruncateMiddle, LineBreakMode::Clip));
