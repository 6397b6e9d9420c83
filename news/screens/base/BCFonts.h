#pragma once
// The news kit's faces by role, each at the point size given (callers pass a
// label's own size, so that only its face changes). "MuseoSans-500" and
// "MuseoSans-700" are drawn by a free face through resources/fonts/fonts.conf.
//
//   label->setFont(bc_boldFontWith(label->font()->pointSize()));

#include "platform/gfx/Font.h"

gfx::FontPtr bc_navbarTitleFontWith(double size);   // "MuseoSans-500"
gfx::FontPtr bc_mediumFontWith(double size);        // "PTSans-Regular"
gfx::FontPtr bc_mediumItalicFontWith(double size);  // "PTSans-Italic"
gfx::FontPtr bc_boldFontWith(double size);          // "PTSans-Bold"
gfx::FontPtr bc_boldCaptionFontWith(double size);   // "PTSans-CaptionBold"
gfx::FontPtr bc_menuCellFontWith(double size);      // "PTSans-Regular"
gfx::FontPtr bc_menuSectionFontWith(double size);   // "MuseoSans-700"
gfx::FontPtr bc_profileFontWith(double size);       // "PTSans-Regular"
