#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/gfx/Color.h"

using namespace gfx;

struct HexCase {
    const char* text;
    std::optional<Color> color;
};

class ColorHexTest : public testing::TestWithParam<HexCase> {};

TEST_P(ColorHexTest, ParsesOnlyWellFormedTexts) {
    const HexCase& c = GetParam();
    std::optional<Color> parsed = Color::fromHex(c.text);
    ASSERT_EQ(parsed.has_value(), c.color.has_value()) << c.text;
    if (parsed) {
        EXPECT_EQ(*parsed, *c.color) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ColorHexTest,
                         testing::Values(HexCase{"#FF0000", Color{1, 0, 0, 1}},
                                         HexCase{"#00ff80", Color{0, 1, 128 / 255.0, 1}},
                                         HexCase{"#FFFFFF00", Color{1, 1, 1, 0}}, HexCase{"FF0000", std::nullopt},
                                         HexCase{"#FF000", std::nullopt}, HexCase{"#GG0000", std::nullopt},
                                         HexCase{"#FF0000 ", std::nullopt}, HexCase{"", std::nullopt}));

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

TEST_P(ColorContrastTest, MeasuresTheRatioEitherWayRound) {
    const ContrastCase& c = GetParam();
    Color a = *Color::fromHex(c.a), b = *Color::fromHex(c.b);
    EXPECT_NEAR(Color::contrastRatio(a, b), c.ratio, 0.01);
    EXPECT_DOUBLE_EQ(Color::contrastRatio(a, b), Color::contrastRatio(b, a));
}

INSTANTIATE_TEST_SUITE_P(Pairs, ColorContrastTest,
                         testing::Values(ContrastCase{"BlackOnWhite", "#000000", "#FFFFFF", 21},
                                         ContrastCase{"Same", "#8AB824", "#8AB824", 1},
                                         ContrastCase{"MidGreyOnWhite", "#767676", "#FFFFFF", 4.54},
                                         ContrastCase{"LighterGreyOnWhite", "#777777", "#FFFFFF", 4.48},
                                         ContrastCase{"RedOnWhite", "#FF0000", "#FFFFFF", 4.0},
                                         ContrastCase{"GreyOnDarkGrey", "#DCDCDC", "#5A5D5D", 4.85}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ColorTest, LuminanceRunsFromBlackToWhiteAndIgnoresAlpha) {
    EXPECT_DOUBLE_EQ(Color::black().relativeLuminance(), 0);
    EXPECT_DOUBLE_EQ(Color::white().relativeLuminance(), 1);
    EXPECT_NEAR(Color(1, 0, 0).relativeLuminance(), 0.2126, 1e-9);
    EXPECT_NEAR(Color(0, 1, 0).relativeLuminance(), 0.7152, 1e-9);
    EXPECT_NEAR(Color(0, 0, 1).relativeLuminance(), 0.0722, 1e-9);
    EXPECT_DOUBLE_EQ(Color(1, 0, 0, 0.2).relativeLuminance(), Color(1, 0, 0).relativeLuminance());
}

// A colour that reads is kept (made opaque); one that does not is
// lightened as little as reading needs; white when nothing reads.
TEST(ColorTest, LightenedToContrastChangesOnlyWhatDoesNotRead) {
    const Color backdrop = *Color::fromHex("#5A5D5D");
    const Color gold = *Color::fromHex("#FFD700");
    EXPECT_EQ(gold.withAlpha(0.5).lightenedToContrast(backdrop, 4.5), gold);
    for (const char* text : {"#27327E", "#8AB824", "#000000", "#5A5D5D", "#E2001A"}) {
        SCOPED_TRACE(text);
        Color shown = Color::fromHex(text)->lightenedToContrast(backdrop, 4.55);
        EXPECT_EQ(shown.alpha, 1);
        EXPECT_GE(Color::contrastRatio(shown, backdrop), 4.55);
        EXPECT_LT(Color::contrastRatio(shown, backdrop), 4.6) << shown.hexString() << " is lighter than needed";
        EXPECT_LT(Color::contrastRatio(*Color::fromHex(shown.hexString()), backdrop), 4.6);
        EXPECT_GE(Color::contrastRatio(*Color::fromHex(shown.hexString()), backdrop), 4.5) << "rounded to bytes";
    }
    EXPECT_EQ(Color::black().lightenedToContrast(backdrop, 10), Color::white());
}
