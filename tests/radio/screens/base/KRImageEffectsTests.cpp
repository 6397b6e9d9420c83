// The blur's refusals and result, and the cover shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Layer.h"
#include "radio/screens/base/KRImageEffects.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(ImageEffects, BlurRefusesEmptyOrMissingPicturesAndKeepsTheSize) {
    testsupport::LogCapture log;
    EXPECT_FALSE(kr_applyBlurWithRadius(gfx::Image::blank(1, 10, 2), 4));
    EXPECT_FALSE(kr_applyBlurWithRadius(nullptr, 4));
    EXPECT_TRUE(log.contains("*** error: invalid size: (0.50 x 5.00). Both dimensions must be >= 1")) << log.text();
    EXPECT_TRUE(log.contains("*** error: image must be backed by a CGImage")) << log.text();

    // (A picture of no pixels cannot be made: half a point wide stands for it.)
    // A white square with one black pixel: the blur spreads the black.
    std::vector<std::uint32_t> pixels(20 * 20, 0xFFFFFFFFu);
    pixels[10 * 20 + 10] = 0xFF000000u;
    auto image = gfx::Image::fromPixels(20, 20, 2, pixels);
    auto blurred = kr_applyBlurWithRadius(image, 2);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->pixelWidth(), 20);
    EXPECT_EQ(blurred->scale(), 2);
    EXPECT_LT(blurred->pixelColor(11, 10).red, 0.99);
    EXPECT_GT(blurred->pixelColor(10, 10).red, 0.5);
}

// The radius counts the file's pixels: a remote picture kept at a quarter
// of its file's pixels (scale 0.25) is blurred over a quarter as many of its
// own, an @2x picture over as many of its own.
TEST(ImageEffects, TheRadiusCountsThePixelsOfThePicturesFile) {
    std::vector<std::uint32_t> pixels(20 * 20, 0xFFFFFFFFu);
    pixels[10 * 20 + 10] = 0xFF000000u;
    const auto inPixels = [&](double radius) {
        return gfx::Image::fromPixels(20, 20, 1, pixels)->blurred(radius, gfx::Image::BlurEdges::Transparent);
    };
    struct Case {
        double scale, radius, pixelRadius;
    };
    for (const Case& c : {Case{0.25, 8, 2}, Case{1, 2, 2}, Case{2, 2, 2}}) {
        SCOPED_TRACE(c.scale);
        auto blurred = kr_applyBlurWithRadius(gfx::Image::fromPixels(20, 20, c.scale, pixels), c.radius);
        auto expected = inPixels(c.pixelRadius);
        ASSERT_TRUE(blurred && expected);
        EXPECT_TRUE(std::equal(blurred->pixels(), blurred->pixels() + 20 * 20, expected->pixels()));
    }
}

TEST(ImageEffects, ShadowIsDarkAndUnclipped) {
    ui::ImageView view(gfx::Rect{0, 0, 10, 10});
    view.setClipsToBounds(true);
    kr_setupShadow(view);
    EXPECT_EQ(view.layer()->shadowColor(), gfx::Color::black());
    EXPECT_EQ(view.layer()->shadowOffset(), (gfx::Size{1, 1}));
    EXPECT_DOUBLE_EQ(view.layer()->shadowOpacity(), 0.7);
    EXPECT_DOUBLE_EQ(view.layer()->shadowRadius(), 1.0);
    EXPECT_FALSE(view.clipsToBounds());
}

}  // namespace
