#pragma once
// The radio's look: its role-named colours (all opaque) and faces. The
// Gotham faces map to League Spartan through resources/fonts/fonts.conf.
//
//   label->setTextColor(kr_menuItemTextColor());
//   label->setFont(kr_playerFontWith(17));

#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/core/objects/Value.h"

namespace ui {
class NavigationController;
}

gfx::Color kr_backgroundColor();                  // 51, 51, 51
gfx::Color kr_navigationBarColor();               // 211, 15, 38
gfx::Color kr_menuItemNormalBackgroundColor();    // 46, 46, 46
gfx::Color kr_menuItemSelectedBackgroundColor();  // 39, 50, 126
gfx::Color kr_menuItemTextColor();                // 210, 210, 210
gfx::Color kr_menuItemSelectedTextColor();        // white
gfx::Color kr_menuSectionTextColor();             // 112, 112, 112
gfx::Color kr_menuSectionBackgroundColor();       // 40, 40, 40
gfx::Color kr_lightGray();                        // 245, 245, 245

gfx::FontPtr kr_menuCellFontWith(double size);                // Gotham-Book
gfx::FontPtr kr_menuSectionFontWith(double size);             // Gotham-Medium
gfx::FontPtr kr_homeFooterFontWith(double size);              // as kr_bookFontWith
gfx::FontPtr kr_playerFontWith(double size);                  // Gotham-Medium
gfx::FontPtr kr_showListCellNameFontWith(double size);        // Gotham-Medium
gfx::FontPtr kr_showDetailsDateFontWith(double size);         // Gotham-Book
gfx::FontPtr kr_showDetailsTitleFontWith(double size);        // Gotham-Medium
gfx::FontPtr kr_showDetailsDescriptionFontWith(double size);  // Gotham-Book
gfx::FontPtr kr_navbarTitleFontWith(double size);             // Gotham-Medium
gfx::FontPtr kr_mediumFontWith(double size);                  // Gotham-Medium
gfx::FontPtr kr_boldFontWith(double size);                    // Gotham-Bold
gfx::FontPtr kr_bookFontWith(double size);                    // Gotham-Book

// The title of every navigation bar of the radio: white, in the bar's face
// (kr_navbarTitleFontWith) at 14 points; "NSFont" and "NSColor" as a bar's
// titleTextAttributes take them.
core::Dictionary kr_navigationBarTitleTextAttributes();

// The bar of the side panel's centre (every screen the menu opens): opaque,
// in kr_navigationBarColor().
void kr_customizeCentreNavigationBar(ui::NavigationController& navigation);

// Whether the main screen's system version is `version` or later, compared
// number by number ("10.0" is after "7.0").
bool kr_systemVersionAtLeast(std::string_view version);
