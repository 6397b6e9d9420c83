#pragma once
// The news kit's palette. Two of its colours come from the environment's
// settings ("app.color", "article.cell.title.color"), read at every call;
// the others are fixed. Every call makes a new colour; nothing is cached.
//
//   gfx::Color green = bc_backgroundColor();                  // 138, 184, 36
//   std::optional<gfx::Color> c = colorFromRGBString("#27327e");

#include <optional>
#include <string_view>

#include "platform/gfx/Color.h"

// colorFromRGBString: the opaque colour of a "RRGGBB" text, or of a
// seven-character text whose first character (normally "#") is dropped. The
// number is read from the start as far as hexadecimal digits go (leading
// blanks and "0x" allowed), so "12zz34" is 0x12; none for any other length
// or when no digit can be read.
std::optional<gfx::Color> colorFromRGBString(std::string_view text);

gfx::Color bc_backgroundColor();
// "app.color" when set (none when it names no colour); else bc_backgroundColor.
std::optional<gfx::Color> bc_brivoAppColor();
gfx::Color bc_menuBackgroundColor();
gfx::Color bc_menuSectionBackgroundColor();
gfx::Color bc_menuCellTitleColor();
// The text of the kit menu's rows and buttons that are not chosen: a light
// grey that reads on the menu's dark backdrop (at least 4.5:1 against its
// lightest part); bc_menuCellTitleColor stays in the palette.
gfx::Color bc_menuCellTextColor();
gfx::Color bc_menuSelectedCellTitleColor();
// The lightest part of the kit menu's backdrop under the menu (the kit's
// "Light.png"), which every text of the menu must read against.
gfx::Color bc_menuBackdropLightestColor();
// What a chosen row of the kit menu shows for an instance's colour: the
// colour itself (opaque) when it reads at least 4.5:1 against
// bc_menuBackdropLightestColor, else the colour made lighter just enough to
// read so, its hue and as much of its colour kept as the screen shows
// (gfx::Color::lightenedToContrast): a dark blue becomes the most vivid
// light blue that reads, which stands out from the grey of the rows not
// chosen.
gfx::Color bc_menuChosenColor(gfx::Color color);
gfx::Color bc_searchFieldBackgroundColor();
gfx::Color bc_brivoFrProfileImageBorderColor();
gfx::Color bc_brivoFrProfileFooterTextColor();
gfx::Color bc_brivoGrayTextColor();
gfx::Color bc_brivoFrProfileSectionBackgroundColor();
gfx::Color bc_brivoLightGrayColor();
// "article.cell.title.color" when set (none when it names no colour); else bc_brivoGrayColor.
std::optional<gfx::Color> bc_articleCellTitleColor();
gfx::Color bc_articleCellDetailColor();
gfx::Color bc_brivoGrayColor();
gfx::Color bc_brivoRedColor();
gfx::Color bc_brivoDarkGrayColor();
