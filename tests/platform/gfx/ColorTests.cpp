/*
 * Checks the colour value type against fixed tables and standard arithmetic. Parameterised tables
 * drive hex parsing and contrast ratios. Single tests cover the named constructors, the hex round
 * trip, relative luminance and OKLab conversion. The last test sweeps sample colours through
 * lightenedToContrast against one dark grey backdrop. It checks contrast, how much lighter each
 * colour gets, alpha, hue and chroma together, including after rounding to bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"

using namespace gfx;

// An empty color means fromHex must reject the text.
struct HexCase {
    const char* text;
    std::optional<Color> color;
};

class ColorHexTest : public testing::TestWithParam<HexCase> {};

TEST_P(ColorHexTest, ParsesOnlyWellFormedTexts) {
    const HexCase& c = GetParam();
    std::optional<Color> parsed = Color::fromHex(c.text);
    // Presence is compared first, so a wrongly accepted or wrongly rejected text fails here before
    // either optional is dereferenced.
    ASSERT_EQ(parsed.has_value(), c.color.has_value()) << c.text;
    if (parsed) {
        EXPECT_EQ(*parsed, *c.color) << c.text;
    }
}

// Accepted: a '#' with six hex digits in either case, or eight with alpha last (00 gives alpha 0).
// The byte 0x80 becomes 128/255, about 0.502. Rejected: no '#', five digits, a non-hex digit, a
// trailing space and the empty text.
INSTANTIATE_TEST_SUITE_P(Texts, ColorHexTest,
                         testing::Values(HexCase{"#FF0000", Color{1, 0, 0, 1}},
                                         HexCase{"#00ff80", Color{0, 1, 128 / 255.0, 1}},
                                         HexCase{"#FFFFFF00", Color{1, 1, 1, 0}}, HexCase{"FF0000", std::nullopt},
                                         HexCase{"#FF000", std::nullopt}, HexCase{"#GG0000", std::nullopt},
                                         HexCase{"#FF0000 ", std::nullopt}, HexCase{"", std::nullopt}));

// hexString writes upper-case digits. It leaves alpha out for an opaque colour (226, 0, 26 gives
// #E2001A) and keeps it otherwise, so the eight-digit text round-trips unchanged.
TEST(ColorTest, WhiteLevelsClearAlphaAndHexRoundTrip) {
    EXPECT_EQ(Color::colorWithWhite(0.5, 0.25), (Color{0.5, 0.5, 0.5, 0.25}));
    EXPECT_TRUE(Color::clear().isClear());
    EXPECT_EQ(Color::black().withAlpha(0.4), (Color{0, 0, 0, 0.4}));
    EXPECT_NE(Color::black(), Color::white());
    EXPECT_EQ(Color::fromRGB255(226, 0, 26).hexString(), "#E2001A");
    EXPECT_EQ(Color::fromHex("#E2001A80")->hexString(), "#E2001A80");
}

// Contrast ratios against published pairs of the accessibility guidelines'
// arithmetic.
struct ContrastCase {
    const char* name;
    const char* a;
    const char* b;
    double ratio;
};

class ColorContrastTest : public testing::TestWithParam<ContrastCase> {};

// EXPECT_DOUBLE_EQ allows only a few ULPs, so swapping the arguments must give practically the
// same number, not just a close one.
TEST_P(ColorContrastTest, MeasuresTheRatioEitherWayRound) {
    const ContrastCase& c = GetParam();
    Color a = *Color::fromHex(c.a), b = *Color::fromHex(c.b);
    EXPECT_NEAR(Color::contrastRatio(a, b), c.ratio, 0.01);
    EXPECT_DOUBLE_EQ(Color::contrastRatio(a, b), Color::contrastRatio(b, a));
}

// The fourth argument names each instance after its case. Black on white is (1 + 0.05) / (0 +
// 0.05) = 21, and a colour against itself is 1. #767676 and #777777 fall on either side of 4.5.
INSTANTIATE_TEST_SUITE_P(Pairs, ColorContrastTest,
                         testing::Values(ContrastCase{"BlackOnWhite", "#000000", "#FFFFFF", 21},
                                         ContrastCase{"Same", "#8AB824", "#8AB824", 1},
                                         ContrastCase{"MidGreyOnWhite", "#767676", "#FFFFFF", 4.54},
                                         ContrastCase{"LighterGreyOnWhite", "#777777", "#FFFFFF", 4.48},
                                         ContrastCase{"RedOnWhite", "#FF0000", "#FFFFFF", 4.0},
                                         ContrastCase{"GreyOnDarkGrey", "#DCDCDC", "#5A5D5D", 4.85}),
                         [](const auto& test) { return std::string(test.param.name); });

// The channel weights 0.2126 + 0.7152 + 0.0722 sum to 1, which is why white comes out at exactly
// 1.
TEST(ColorTest, LuminanceRunsFromBlackToWhiteAndIgnoresAlpha) {
    EXPECT_DOUBLE_EQ(Color::black().relativeLuminance(), 0);
    EXPECT_DOUBLE_EQ(Color::white().relativeLuminance(), 1);
    EXPECT_NEAR(Color(1, 0, 0).relativeLuminance(), 0.2126, 1e-9);
    EXPECT_NEAR(Color(0, 1, 0).relativeLuminance(), 0.7152, 1e-9);
    EXPECT_NEAR(Color(0, 0, 1).relativeLuminance(), 0.0722, 1e-9);
    EXPECT_DOUBLE_EQ(Color(1, 0, 0, 0.2).relativeLuminance(), Color(1, 0, 0).relativeLuminance());
}

// OKLab against its published values, and the difference as distance in it.
TEST(ColorTest, OKLab) {
    // Each of the three components must be within 1e-4 of the expected value.
    auto near = [](Color::Lab lab, double lightness, double a, double b) {
        return std::abs(lab.lightness - lightness) < 1e-4 && std::abs(lab.a - a) < 1e-4 && std::abs(lab.b - b) < 1e-4;
    };
    EXPECT_TRUE(near(Color::white().oklab(), 1, 0, 0));
    EXPECT_TRUE(near(Color::black().oklab(), 0, 0, 0));
    EXPECT_TRUE(near(Color(1, 0, 0).oklab(), 0.62796, 0.22486, 0.12585));
    EXPECT_TRUE(near(Color(0, 0, 1).oklab(), 0.45201, -0.03246, -0.31153));
}

// A colour that reads is kept (made opaque). One that does not is made
// lighter as little as reading needs, its hue kept, as colourful as it was
// or as the screen's colours allow at that lightness (a channel at its
// bound), never more; white when nothing reads.
TEST(ColorTest, LightenedToContrastChangesOnlyWhatDoesNotRead) {
    // Gold at half alpha already reads against this backdrop, so it comes back unchanged except
    // that it is opaque.
    const Color backdrop = *Color::fromHex("#5A5D5D");
    const Color gold = *Color::fromHex("#FFD700");
    EXPECT_EQ(gold.withAlpha(0.5).lightenedToContrast(backdrop, 4.5), gold);
    auto chromaOf = [](Color::Lab lab) { return std::hypot(lab.a, lab.b); };
    for (const char* text : {"#27327E", "#8AB824", "#D30F26", "#000000", "#5A5D5D", "#E2001A", "#6A0DAD"}) {
        SCOPED_TRACE(text);
        const Color given = *Color::fromHex(text);
        // The target is 4.55 while the check at byte precision is 4.5. The 0.05 margin absorbs
        // rounding in hexString, and the 4.6 ceiling catches colours lightened more than needed.
        const Color shown = given.lightenedToContrast(backdrop, 4.55);
        EXPECT_EQ(shown.alpha, 1);
        EXPECT_GE(Color::contrastRatio(shown, backdrop), 4.55);
        EXPECT_LT(Color::contrastRatio(shown, backdrop), 4.6) << shown.hexString() << " is lighter than needed";
        EXPECT_GE(Color::contrastRatio(*Color::fromHex(shown.hexString()), backdrop), 4.5) << "rounded to bytes";
        const Color::Lab before = given.oklab(), after = shown.oklab();
        EXPECT_LE(chromaOf(after), chromaOf(before) + 1e-6);
        // Hue is only compared above a chroma of 0.02, because atan2 of near-zero a and b is
        // unstable for greys such as black and the backdrop itself.
        if (chromaOf(before) > 0.02) {
            EXPECT_NEAR(std::atan2(after.b, after.a), std::atan2(before.b, before.a), 0.01) << shown.hexString();
            bool atABound = false;
            // A channel within 1e-6 of 0 or 1 counts as at its bound. In that case losing chroma
            // is allowed because the screen cannot show more.
            for (double c : {shown.red, shown.green, shown.blue}) atABound = atABound || c < 1e-6 || c > 1 - 1e-6;
            EXPECT_TRUE(atABound || chromaOf(after) > chromaOf(before) - 1e-6)
                << shown.hexString() << " is paler than the screen needs";
        }
    }
    // Even white stays under 10:1 against this backdrop, so no colour reaches it and the result is
    // white.
    EXPECT_EQ(Color::black().lightenedToContrast(backdrop, 10), Color::white());
}
