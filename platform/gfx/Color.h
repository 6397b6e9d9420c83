#pragma once
// gfx::Color: red, green, blue and alpha, each from 0 to 1 (not
// premultiplied).
//
//   auto tint = gfx::Color::fromHex("#E2001A");  // nullopt for a malformed text
//   gfx::Color shade = gfx::Color::colorWithWhite(0, 0.5);

#include <optional>
#include <string>
#include <string_view>

namespace gfx {

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1) : red(r), green(g), blue(b), alpha(a) {}
    bool operator==(const Color&) const = default;

    static constexpr Color colorWithWhite(double white, double a = 1) { return {white, white, white, a}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    // Components from 0 to 255.
    static constexpr Color fromRGB255(int r, int g, int b, double a = 1) {
        return {r / 255.0, g / 255.0, b / 255.0, a};
    }
    // "#RRGGBB" or "#RRGGBBAA" (hex digits in either case); nullopt for any
    // other text, so a typo in a colour never turns silently into black.
    static std::optional<Color> fromHex(std::string_view text);

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool isClear() const { return alpha <= 0; }
    // "#RRGGBB", or "#RRGGBBAA" when not opaque.
    std::string hexString() const;

    // Readability, as the accessibility guidelines measure it (alpha is
    // ignored: the colours are taken as opaque).
    // The relative luminance: 0 for black to 1 for white, the sRGB channels
    // linearised and weighted as the eye weighs them.
    double relativeLuminance() const;
    // From 1 (the same luminance) to 21 (black on white); 4.5 is the least
    // for body text. Symmetric.
    static double contrastRatio(Color a, Color b);
    // This colour made opaque when it reads at least `ratio`:1 against
    // `background`; else made lighter as little as reading so needs, its
    // hue kept with as much of its colourfulness as the screen's colours
    // hold at that lightness (a dark blue becomes the most vivid light blue
    // that reads, not a grey); white when even white does not read.
    Color lightenedToContrast(Color background, double ratio) const;

    // The colour in OKLab, a space where equal distances look about equally
    // different: lightness from 0 (black) to 1 (white); a from green to
    // red and b from blue to yellow (both 0 for a grey).
    struct Lab {
        double lightness = 0;
        double a = 0;
        double b = 0;
    };
    Lab oklab() const;
};

}  // namespace gfx
