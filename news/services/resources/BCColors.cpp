/*
 * Parses hexadecimal colour texts and supplies the news kit's palette. Two colours read an
 * environment setting through settingColor. Its outer optional tells an absent setting, which
 * means the fixed fallback is used, from a present one. Its inner optional is colorFromRGBString's
 * result, which is none when the text is malformed. The other colours are fixed RGB values built
 * anew at each call.
 */
#include "news/services/resources/BCColors.h"

#include <cctype>
#include <cstdint>

#include "libs/environments/HSEnvironment.h"

namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character, which
// ends the number.
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The colour of a setting: none when absent (the caller's fallback), else
// what colorFromRGBString makes of it (none for a malformed one).
std::optional<std::optional<gfx::Color>> settingColor(const char* key) {
    core::Value value = HSEnvironment::sharedEnvironment()->settings()[key];
    // A setting that is missing or is not a string counts as absent, so the caller falls back to
    // its fixed colour.
    if (!value.isString()) return std::nullopt;
    return colorFromRGBString(value.string());
}

}  // namespace

std::optional<gfx::Color> colorFromRGBString(std::string_view text) {
    // Only a seven-character text loses its first character, whatever that character is: "#27327e"
    // and "x27327e" both become "27327e". Any length other than six is then refused.
    if (text.size() == 7) text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    // Leading blanks are skipped only after the length check, so they count toward the six
    // characters: " 12345" reads 0x12345.
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    // "0x" is skipped only when a hex digit follows it. "0x1234" reads 0x1234, which gives red 0,
    // green 0x12 and blue 0x34.
    if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        hexDigit(text[at + 2]) >= 0) {
        at += 2;
    }
    // At most six digits can be read, so the number fits in 24 bits and cannot overflow.
    std::uint32_t number = 0;
    bool read = false;
    for (; at < text.size() && hexDigit(text[at]) >= 0; ++at) {
        number = number * 16 + static_cast<std::uint32_t>(hexDigit(text[at]));
        read = true;
    }
    if (!read) return std::nullopt;
    // Bits 16 to 23 are red, 8 to 15 green and 0 to 7 blue. A short number such as 0x12, read from
    // "12zz34", gives red 0, green 0 and blue 0x12.
    return gfx::Color::fromRGB255(static_cast<int>((number >> 16) & 0xFF), static_cast<int>((number >> 8) & 0xFF),
                                  static_cast<int>(number & 0xFF));
}

gfx::Color bc_backgroundColor() { return gfx::Color::fromRGB255(138, 184, 36); }

std::optional<gfx::Color> bc_brivoAppColor() {
    // The test is on the outer optional: a present but malformed setting returns none, not the
    // fallback.
    if (auto color = settingColor("app.color")) return *color;
    return bc_backgroundColor();
}

gfx::Color bc_menuBackgroundColor() { return gfx::Color::fromRGB255(43, 44, 44); }
gfx::Color bc_menuSectionBackgroundColor() { return gfx::Color::fromRGB255(38, 39, 39); }
gfx::Color bc_menuCellTitleColor() { return gfx::Color::fromRGB255(102, 102, 102); }
gfx::Color bc_menuCellTextColor() { return gfx::Color::fromRGB255(220, 220, 220); }
// An alias of bc_backgroundColor, so changing that colour changes this one too.
gfx::Color bc_menuSelectedCellTitleColor() { return bc_backgroundColor(); }
gfx::Color bc_menuBackdropLightestColor() { return gfx::Color::fromRGB255(90, 93, 93); }

gfx::Color bc_menuChosenColor(gfx::Color color) {
    // A little above 4.5:1, so that rounding the result to whole channel
    // values never takes it under.
    return color.lightenedToContrast(bc_menuBackdropLightestColor(), 4.55);
}

// Grey 102 at alpha 0.1, a faint tint over whatever lies behind the field.
gfx::Color bc_searchFieldBackgroundColor() { return gfx::Color::fromRGB255(102, 102, 102, 0.1); }
gfx::Color bc_brivoFrProfileImageBorderColor() { return gfx::Color::fromRGB255(127, 169, 33); }
gfx::Color bc_brivoFrProfileFooterTextColor() { return bc_brivoGrayTextColor(); }
gfx::Color bc_brivoGrayTextColor() { return gfx::Color::fromRGB255(155, 158, 161); }
gfx::Color bc_brivoFrProfileSectionBackgroundColor() { return gfx::Color::fromRGB255(245, 245, 245); }
gfx::Color bc_brivoLightGrayColor() { return gfx::Color::fromRGB255(245, 245, 245); }

std::optional<gfx::Color> bc_articleCellTitleColor() {
    // As with "app.color": a malformed setting gives none, while an absent one gives the fixed
    // grey.
    if (auto color = settingColor("article.cell.title.color")) return *color;
    return bc_brivoGrayColor();
}

gfx::Color bc_articleCellDetailColor() { return gfx::Color::fromRGB255(185, 185, 185); }
gfx::Color bc_brivoGrayColor() { return gfx::Color::fromRGB255(51, 51, 51); }
gfx::Color bc_brivoRedColor() { return gfx::Color::fromRGB255(206, 11, 36); }
gfx::Color bc_brivoDarkGrayColor() { return gfx::Color::fromRGB255(153, 153, 153); }
