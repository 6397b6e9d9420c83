#include "platform/gfx/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gfx {

namespace {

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

int toByte(double component) { return static_cast<int>(std::lround(std::clamp(component, 0.0, 1.0) * 255)); }

}  // namespace

std::optional<Color> Color::fromHex(std::string_view text) {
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
    if (toByte(alpha) == 255) {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", toByte(red), toByte(green), toByte(blue));
    } else {
        std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", toByte(red), toByte(green), toByte(blue),
                      toByte(alpha));
    }
    return buffer;
}

double Color::relativeLuminance() const {
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double Color::contrastRatio(Color a, Color b) {
    double la = a.relativeLuminance(), lb = b.relativeLuminance();
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color Color::lightenedToContrast(Color background, double ratio) const {
    Color color = withAlpha(1);
    if (contrastRatio(color, background) >= ratio) return color;
    auto mixed = [&](double amount) {
        return Color{color.red + (1 - color.red) * amount, color.green + (1 - color.green) * amount,
                     color.blue + (1 - color.blue) * amount, 1};
    };
    double low = 0, high = 1;
    for (int step = 0; step < 24; ++step) {
        double middle = (low + high) / 2;
        (contrastRatio(mixed(middle), background) >= ratio ? high : low) = middle;
    }
    return mixed(high);
}

}  // namespace gfx
