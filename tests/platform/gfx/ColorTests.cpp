#include <gtest/gtest.h>

#include <optional>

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
