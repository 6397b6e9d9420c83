/*
 * Holds the radio's fixed colours and font faces, the navigation bar's title attributes and bar
 * colouring, and a system version test. Other code uses that test to gate settings that exist from
 * 7.0. Each font function asks for one of three faces by name at the requested size and may get
 * null when the face is unavailable. The version test splits both strings into numbers and
 * compares them part by part.
 */
#include "radio/screens/base/KRLook.h"

#include <charconv>
#include <vector>

#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Screen.h"

gfx::Color kr_backgroundColor() { return gfx::Color::fromRGB255(51, 51, 51); }
gfx::Color kr_navigationBarColor() { return gfx::Color::fromRGB255(211, 15, 38); }
gfx::Color kr_menuItemNormalBackgroundColor() { return gfx::Color::fromRGB255(46, 46, 46); }
gfx::Color kr_menuItemSelectedBackgroundColor() { return gfx::Color::fromRGB255(39, 50, 126); }
gfx::Color kr_menuItemTextColor() { return gfx::Color::fromRGB255(210, 210, 210); }
gfx::Color kr_menuItemSelectedTextColor() { return gfx::Color::white(); }
gfx::Color kr_menuSectionTextColor() { return gfx::Color::fromRGB255(112, 112, 112); }
gfx::Color kr_menuSectionBackgroundColor() { return gfx::Color::fromRGB255(40, 40, 40); }
gfx::Color kr_lightGray() { return gfx::Color::fromRGB255(245, 245, 245); }

namespace {
// The three constants are the only place the face names are spelled; each font call looks its face
// up by name.
constexpr const char* Book = "Gotham-Book";
constexpr const char* Medium = "Gotham-Medium";
constexpr const char* Bold = "Gotham-Bold";
}  // namespace

gfx::FontPtr kr_menuCellFontWith(double size) { return gfx::Font::fontWithName(Book, size); }
gfx::FontPtr kr_menuSectionFontWith(double size) { return gfx::Font::fontWithName(Medium, size); }
gfx::FontPtr kr_homeFooterFontWith(double size) { return kr_bookFontWith(size); }
gfx::FontPtr kr_playerFontWith(double size) { return gfx::Font::fontWithName(Medium, size); }
gfx::FontPtr kr_showListCellNameFontWith(double size) { return gfx::Font::fontWithName(Medium, size); }
gfx::FontPtr kr_showDetailsDateFontWith(double size) { return gfx::Font::fontWithName(Book, size); }
gfx::FontPtr kr_showDetailsTitleFontWith(double size) { return gfx::Font::fontWithName(Medium, size); }
gfx::FontPtr kr_showDetailsDescriptionFontWith(double size) { return gfx::Font::fontWithName(Book, size); }
gfx::FontPtr kr_navbarTitleFontWith(double size) { return gfx::Font::fontWithName(Medium, size); }
gfx::FontPtr kr_mediumFontWith(double size) { return gfx::Font::fontWithName(Medium, size); }
gfx::FontPtr kr_boldFontWith(double size) { return gfx::Font::fontWithName(Bold, size); }
gfx::FontPtr kr_bookFontWith(double size) { return gfx::Font::fontWithName(Book, size); }

core::Dictionary kr_navigationBarTitleTextAttributes() {
    gfx::FontPtr font = kr_navbarTitleFontWith(14.0);
    // With no font found, the title still names the Medium face at 14, so the attribute is never
    // missing.
    return core::Dictionary{{"NSFont", core::Value(font ? font->fontName() + " 14" : std::string("Gotham-Medium 14"))},
                            {"NSColor", core::Value("#FFFFFF")}};
}

void kr_customizeCentreNavigationBar(ui::NavigationController& navigation) {
    navigation.navigationBar()->setTranslucent(false);
    // Before 7.0, only translucency is turned off and the bar tint is left as is.
    if (kr_systemVersionAtLeast("7.0")) navigation.navigationBar()->setBarTintColor(kr_navigationBarColor());
}

namespace {
// "8.0.1" as {8, 0, 1}; a part that is not a number counts as 0.
std::vector<long> versionNumbers(std::string_view text) {
    std::vector<long> numbers;
    while (true) {
        std::size_t dot = text.find('.');
        std::string_view part = text.substr(0, dot);
        long n = 0;
        // A part that does not start with a digit leaves n at 0, and digits followed by other text
        // keep only the leading number, so "3b" gives 3.
        std::from_chars(part.data(), part.data() + part.size(), n);
        numbers.push_back(n);
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return numbers;
}
}  // namespace

bool kr_systemVersionAtLeast(std::string_view version) {
    std::vector<long> system = versionNumbers(ui::Screen::mainScreen()->systemVersion());
    std::vector<long> wanted = versionNumbers(version);
    // The shorter list counts as padded with zeros. "7" against "7.0.1" compares 7=7, 0=0, then
    // 0<1 and answers false. "8.0.1" against "7.0" stops at 8>7 and answers true.
    for (std::size_t i = 0; i < std::max(system.size(), wanted.size()); ++i) {
        long a = i < system.size() ? system[i] : 0;
        long b = i < wanted.size() ? wanted[i] : 0;
        if (a != b) return a > b;
    }
    // When every part is equal the versions match, which counts as at least.
    return true;
}
