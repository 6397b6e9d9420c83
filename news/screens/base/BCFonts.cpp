/*
 * Maps each of the kit's text roles to a named face at the caller's size. Three roles share
 * "PTSans-Regular", so a change of face for one of them is made in its own function only.
 */
#include "news/screens/base/BCFonts.h"

gfx::FontPtr bc_navbarTitleFontWith(double size) { return gfx::Font::fontWithName("MuseoSans-500", size); }
gfx::FontPtr bc_mediumFontWith(double size) { return gfx::Font::fontWithName("PTSans-Regular", size); }
gfx::FontPtr bc_mediumItalicFontWith(double size) { return gfx::Font::fontWithName("PTSans-Italic", size); }
gfx::FontPtr bc_boldFontWith(double size) { return gfx::Font::fontWithName("PTSans-Bold", size); }
gfx::FontPtr bc_boldCaptionFontWith(double size) { return gfx::Font::fontWithName("PTSans-CaptionBold", size); }
gfx::FontPtr bc_menuCellFontWith(double size) { return gfx::Font::fontWithName("PTSans-Regular", size); }
gfx::FontPtr bc_menuSectionFontWith(double size) { return gfx::Font::fontWithName("MuseoSans-700", size); }
gfx::FontPtr bc_profileFontWith(double size) { return gfx::Font::fontWithName("PTSans-Regular", size); }
