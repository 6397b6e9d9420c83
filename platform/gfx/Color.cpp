/*
 * Converts colours between hex text, bytes, linear light and OKLab, and measures contrast between
 * them. Hex parsing and formatting go through bytes of 0...255. Contrast uses relative luminance
 * taken from linearised channels. lightenedToContrast raises OKLab lightness, keeping the hue and
 * as much chroma as the screen shows, until the colour meets a ratio against a background, and
 * falls back to white.
 */
#include "platform/gfx/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gfx {

namespace {

// Accepts digits in either case; -1 marks any other character, which fromHex treats as failure.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Clamps before scaling, so out-of-range channels give 0 or 255; 0.5 gives lround(127.5) = 128.
int toByte(double component) { return static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255)); }

double linearFromSRGB(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double sRGBFromLinear(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// The linear sRGB channels of an OKLab colour, outside 0...1 when the
// screen cannot show it.
struct LinearRGB {
    double red, green, blue;
    bool shown() const {
        // A small tolerance so rounding in the matrix arithmetic does not mark a colour at the
        // gamut edge as not shown.
        constexpr double e = 1e-9;
        return red >= -e && red <= 1 + e && green >= -e && green <= 1 + e && blue >= -e && blue <= 1 + e;
    }
    Color color() const {
        auto channel = [](double c) { return sRGBFromLinear(std::clamp(c, 0.0, 1.0)); };
        return {channel(red), channel(green), channel(blue), 1};
    }
};

LinearRGB linearFromOKLab(double lightness, double a, double b) {
    double l = lightness + 0.3963377774 * a + 0.2158037573 * b;
    double m = lightness - 0.1055613458 * a - 0.0638541728 * b;
    double s = lightness - 0.0894841775 * a - 1.2914855480 * b;
    l = l * l * l, m = m * m * m, s = s * s * s;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

}  // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
    // Only "#RRGGBB" or "#RRGGBBAA" pass; with these sizes text[i + 1] stays in range, and a
    // missing alpha stays 1, so "#FF8000" gives 1, 128/255 and 0 at full alpha.
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) {
        return std::nullopt;
    }
    double components[4] = {0, 0, 0, 1};
    for (std::size_t i = 1, n = 0; i < text.size(); i += 2, ++n) {
        int high = hexDigit(text[i]);
        int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        components[n] = (high * 16 + low) / 255.0;
    }
    return Color{components[0], components[1], components[2], components[3]};
}

std::string Color::hexString() const {
    char buffer[16];
    // Alpha is written only when it does not round to 255, so opaque colours get six digits.
    if (toByte(alpha) == 255) {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", toByte(red), toByte(green), toByte(blue));
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", toByte(red), toByte(green), toByte(blue),
                      toByte(alpha));
    }
    return buffer;
}

double Color::relativeLuminance() const {
    return 0.2126 * linearFromSRGB(red) + 0.7152 * linearFromSRGB(green) + 0.0722 * linearFromSRGB(blue);
}

// The lighter luminance over the darker, each plus 0.05: 1 for equal colours, 21 for white on
// black (1.05 / 0.05).
double Color::contrastRatio(Color a, Color b) {
    double la = a.relativeLuminance(), lb = b.relativeLuminance();
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color Color::lightenedToContrast(Color background, double ratio) const {
    Color color = withAlpha(1);
    // Alpha is dropped first, and a colour that already meets the ratio comes back unchanged.
    if (contrastRatio(color, background) >= ratio) return color;
    const Lab lab = color.oklab();
    const double chroma = std::hypot(lab.a, lab.b), hue = std::atan2(lab.b, lab.a);
    // At a lightness: the colour's hue with its own chroma, or the most of
    // it the screen shows there.
    auto atLightness = [&](double lightness) {
        auto at = [&](double c) { return linearFromOKLab(lightness, c * std::cos(hue), c * std::sin(hue)); };
        if (at(chroma).shown()) return at(chroma).color();
        // Thirty halvings of the chroma range; low keeps the largest chroma found shown.
        double low = 0, high = chroma;
        for (int step = 0; step < 30; ++step) {
            double middle = (low + high) / 2;
            (at(middle).shown() ? low : high) = middle;
        }
        return at(low).color();
    };
    // Thirty halvings of the lightness range; high ends at the lowest lightness tried that met the
    // ratio, or at 1 if none did.
    double low = lab.lightness, high = 1;
    for (int step = 0; step < 30; ++step) {
        double middle = (low + high) / 2;
        (contrastRatio(atLightness(middle), background) >= ratio ? high : low) = middle;
    }
    Color lighter = atLightness(high);
    // When even that falls short, white is returned.
    return contrastRatio(lighter, background) >= ratio ? lighter : white();
}

Color::Lab Color::oklab() const {
    double r = linearFromSRGB(red), g = linearFromSRGB(green), b = linearFromSRGB(blue);
    double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

}  // namespace gfx
