// The kit's named faces at the given size.
#include <gtest/gtest.h>

#include "news/screens/base/BCFonts.h"

namespace {

TEST(BCFonts, NamedFacesAtTheGivenSize) {
    EXPECT_EQ(bc_boldFontWith(17)->pointSize(), 17);
    EXPECT_EQ(bc_boldFontWith(17)->fontName(), "PTSans-Bold");
    EXPECT_EQ(bc_mediumFontWith(13)->fontName(), "PTSans-Regular");
    EXPECT_EQ(bc_navbarTitleFontWith(18)->fontName(), "MuseoSans-500");
    EXPECT_EQ(bc_menuSectionFontWith(12)->fontName(), "MuseoSans-700");
    // Museo Sans is drawn by a free face, never by the system stand-in.
    EXPECT_FALSE(bc_navbarTitleFontWith(18)->isFallback());
    EXPECT_EQ(bc_navbarTitleFontWith(18)->familyName(), "League Spartan");
}

}  // namespace
