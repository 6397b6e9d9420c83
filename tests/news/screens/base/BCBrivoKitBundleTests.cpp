// The kit's bundle: the main bundle's kit folder made once, its images
// and its string table.
#include <gtest/gtest.h>

#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/core/files/Bundle.h"

namespace {

TEST(BCBrivoKitBundle, IsTheMainBundlesKitFolderMadeOnce) {
    auto bundle = brivoKitBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle, brivoKitBundle());
    EXPECT_NE(bundle->bundlePath(), core::Bundle::mainBundle()->bundlePath());
    EXPECT_NE(bundle->bundlePath().find("BrivoKitResources.bundle"), std::string::npos);
}

TEST(BCBrivoKitBundle, ImagesComeFromTheKitAndMissingOnesAreNone) {
    auto back = BCKitImageNamed("btn_back.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, BCKitImageNamed("btn_back.png")) << "a second load is the cached image";
    EXPECT_GT(back->size().width, 0);
    EXPECT_NE(BCKitImageNamed("highlighted_view.png"), nullptr);
    EXPECT_EQ(BCKitImageNamed("no-such-image.png"), nullptr);
    // The article placeholder is the main bundle's, not the kit's.
    EXPECT_EQ(BCKitImageNamed("placeholder-152x152.png"), nullptr);
    EXPECT_NE(BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png"), nullptr);
}

TEST(BCBrivoKitBundle, TextsComeFromTheKitTableOrAreTheKey) {
    EXPECT_EQ(BCKitLocalizedString("1 day ago"), "il y a 1 jour");
    EXPECT_EQ(BCKitLocalizedString("Un texte sans traduction"), "Un texte sans traduction");
}

}  // namespace
