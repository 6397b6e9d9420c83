#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/Canvas.h"
#include "tests/support/TemporaryHome.h"

using namespace gfx;

namespace {

const Color Red{1, 0, 0, 1};
const Color Green{0, 1, 0, 1};

bool isClear(Color c) { return c.alpha < 0.02; }

}  // namespace

TEST(CanvasTest, PixelSizeFollowsTheScaleAndTransformsCompose) {
    Canvas canvas({375, 667}, 2);
    EXPECT_EQ(canvas.pixelWidth(), 750);
    EXPECT_EQ(canvas.pixelHeight(), 1334);
    canvas.save();
    canvas.translate(10, 20);
    canvas.scaleBy(2, 2);
    EXPECT_EQ(canvas.currentTransform(), (AffineTransform{2, 0, 0, 2, 10, 20}));
    canvas.fillRect({0, 0, 5, 5}, Red);  // points 10..20, pixels 20..40
    canvas.restore();
    EXPECT_TRUE(canvas.currentTransform().isIdentity());
    EXPECT_EQ(canvas.pixelColor(30, 50), Red);
    EXPECT_TRUE(isClear(canvas.pixelColor(19, 50)));
    EXPECT_TRUE(isClear(canvas.pixelColor(41, 50)));
}

TEST(CanvasTest, RoundedRectLeavesItsCornersTransparent) {
    Canvas canvas({100, 100}, 2);
    canvas.fillRoundedRect({0, 0, 100, 100}, 20, Red);
    EXPECT_TRUE(isClear(canvas.pixelColor(1, 1)));
    EXPECT_TRUE(isClear(canvas.pixelColor(198, 198)));
    EXPECT_EQ(canvas.pixelColor(100, 1), Red);  // middle of the top edge
    EXPECT_EQ(canvas.pixelColor(100, 100), Red);
    // A clip to a rounded rect cuts a square fill the same way.
    Canvas clipped({100, 100}, 2);
    clipped.clipToRoundedRect({0, 0, 100, 100}, 20);
    clipped.fillRect({0, 0, 100, 100}, Green);
    EXPECT_TRUE(isClear(clipped.pixelColor(1, 198)));
    EXPECT_EQ(clipped.pixelColor(100, 100), Green);
}

TEST(CanvasTest, BorderLiesInsideTheEdge) {
    Canvas canvas({50, 50}, 2);
    canvas.strokeRoundedRect({10, 10, 30, 30}, 0, Red, 2);
    EXPECT_EQ(canvas.pixelColor(21, 50), Red);        // point 10.5, inside the edge
    EXPECT_TRUE(isClear(canvas.pixelColor(19, 50)));  // point 9.5, outside
    EXPECT_TRUE(isClear(canvas.pixelColor(50, 50)));  // the middle is not filled
}

TEST(CanvasTest, ShadowFallsAtItsOffsetBehindTheShape) {
    Canvas canvas({100, 100}, 2);
    Shadow shadow{Color::black(), {10, 10}, 1, 0};
    canvas.drawShadow(Path::rect({20, 20, 40, 40}), shadow);
    // Only the shadow is drawn: the shape's place is dark where the offset
    // copy covers it, and clear where it does not.
    EXPECT_EQ(canvas.pixelColor(2 * 65, 2 * 65), Color::black());
    EXPECT_TRUE(isClear(canvas.pixelColor(2 * 25, 2 * 25)));
    EXPECT_TRUE(isClear(canvas.pixelColor(2 * 75, 2 * 75)));

    // In a shadow group the content is drawn over its shadow.
    Canvas grouped({100, 100}, 2);
    grouped.beginShadowGroup(Shadow{Color::black(), {0, 10}, 0.5, 4});
    grouped.fillRect({20, 20, 40, 40}, Color::white());
    grouped.endShadowGroup();
    EXPECT_EQ(grouped.pixelColor(2 * 40, 2 * 40), Color::white());
    Color below = grouped.pixelColor(2 * 40, 2 * 65);  // 5 points under the rect
    EXPECT_GT(below.alpha, 0.1);
    EXPECT_LT(below.alpha, 0.5);
    EXPECT_LT(below.red, 0.05);
    // The blur spreads the shadow a little beyond its offset edge, no more.
    EXPECT_GT(grouped.pixelColor(2 * 40, 2 * 71).alpha, 0.0);
    EXPECT_TRUE(isClear(grouped.pixelColor(2 * 40, 2 * 85)));
    EXPECT_TRUE(isClear(grouped.pixelColor(2 * 40, 2 * 15)));
}

TEST(CanvasTest, TransparencyGroupComposesBeforeItsAlpha) {
    Canvas canvas({40, 20}, 1);
    canvas.beginTransparencyGroup();
    canvas.fillRect({0, 0, 25, 20}, Red);
    canvas.fillRect({15, 0, 25, 20}, Red);
    canvas.endTransparencyGroup(0.5);
    // Where the two rects overlap the alpha is the group's, not 0.75.
    EXPECT_NEAR(canvas.pixelColor(20, 10).alpha, 0.5, 0.01);
    EXPECT_NEAR(canvas.pixelColor(5, 10).alpha, 0.5, 0.01);
    EXPECT_NEAR(canvas.pixelColor(5, 10).red, 1, 0.02);
}

TEST(CanvasTest, DrawsImagesAtTheirScale) {
    // 20x20 pixels at scale 2: the left half red, the right half green.
    std::vector<std::uint32_t> pixels(400);
    for (int i = 0; i < 400; ++i) {
        pixels[i] = (i % 20) < 10 ? 0xffff0000u : 0xff00ff00u;
    }
    ImagePtr image = Image::fromPixels(20, 20, 2, pixels);
    Canvas canvas({30, 30}, 2);
    canvas.drawImage(*image, Rect{Point{5, 5}, image->size()});
    EXPECT_EQ(canvas.pixelColor(10, 20), Red);
    EXPECT_EQ(canvas.pixelColor(19, 20), Red);
    EXPECT_EQ(canvas.pixelColor(20, 20), Green);
    EXPECT_EQ(canvas.pixelColor(29, 29), Green);
    EXPECT_TRUE(isClear(canvas.pixelColor(30, 20)));
    EXPECT_TRUE(isClear(canvas.pixelColor(9, 20)));
}

TEST(CanvasTest, PicturesDrawnMuchSmallerAverageTheirPixels) {
    // Columns white, black, black, ...: a third of the light, which a
    // filter that only looks at neighbouring pixels would miss or exaggerate.
    std::vector<std::uint32_t> pixels(384 * 384);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = (i % 384) % 3 == 0 ? 0xffffffffu : 0xff000000u;
    }
    ImagePtr image = Image::fromPixels(384, 384, 1, pixels);
    const Image& half = image->reduced(1);
    EXPECT_EQ(half.pixelWidth(), 192);
    EXPECT_EQ(half.scale(), 0.5);
    EXPECT_EQ(half.size(), image->size());
    EXPECT_EQ(&image->reduced(1), &half);  // kept

    Canvas canvas({24, 24}, 1);
    canvas.drawImage(*image, {0, 0, 24, 24});
    for (int x = 2; x < 22; ++x) {
        EXPECT_NEAR(canvas.pixelColor(x, 12).red, 1.0 / 3, 0.1) << x;
    }
}

TEST(CanvasTest, PerspectiveMakesTheFarEdgeOfAPictureShorter) {
    ImagePtr image = Image::fromPixels(100, 100, 1, std::vector<std::uint32_t>(10000, 0xff00ff00u));
    Canvas canvas({200, 200}, 1);
    canvas.translate(100, 100);
    Transform3D perspective;
    perspective.m34 = -1.0 / 300;
    // About the y axis: the right half turns away from the viewer.
    Transform3D turn = Transform3D::rotation(std::numbers::pi / 4, 0, 1, 0).concat(perspective);
    canvas.drawImage(*image, {-50, -50, 100, 100}, turn);

    auto columnHeight = [&](int x) {
        int count = 0;
        for (int y = 0; y < 200; ++y) {
            count += canvas.pixelColor(x, y).alpha > 0.5 ? 1 : 0;
        }
        return count;
    };
    int left = 200, right = 0;
    for (int x = 0; x < 200; ++x) {
        if (columnHeight(x) > 0) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_LT(left, right);
    // Foreshortened: narrower than the picture, and the far (right) edge is
    // shorter than the near one, which is taller than the picture.
    EXPECT_LT(right - left, 90);
    int nearHeight = columnHeight(left + 2);
    int farHeight = columnHeight(right - 2);
    EXPECT_GT(nearHeight, 100);
    EXPECT_LT(farHeight, 95);
    EXPECT_EQ(canvas.pixelColor(100, 100), Green);

    // Under a rotated canvas the whole picture is still drawn.
    Canvas rotated({200, 200}, 1);
    rotated.translate(100, 100);
    rotated.rotate(std::numbers::pi / 4);
    rotated.drawImage(*image, {-50, -50, 100, 100}, turn);
    int rotatedInk = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            rotatedInk += rotated.pixelColor(x, y).alpha > 0.5 ? 1 : 0;
        }
    }
    int ink = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            ink += canvas.pixelColor(x, y).alpha > 0.5 ? 1 : 0;
        }
    }
    EXPECT_NEAR(rotatedInk, ink, ink / 50);

    // Turned by more than a right angle the picture shows its back and
    // nothing behind the viewer is drawn: at 180 degrees it is mirrored.
    Canvas back({200, 200}, 1);
    back.translate(100, 100);
    back.drawImage(*image, {-50, -50, 100, 100}, Transform3D::rotation(std::numbers::pi, 0, 1, 0).concat(perspective));
    EXPECT_EQ(back.pixelColor(100, 100), Green);
}

// A picture drawn again at every frame reuses the memory of the last one
// once no one holds it: the canvas over it starts transparent whatever the
// memory held, and hands the pixels on without a copy; a picture someone
// still holds keeps its pixels.
TEST(CanvasTest, APictureNoOneHoldsLendsItsPixelsToTheNextOne) {
    Canvas first({10, 10}, 2);
    first.fillRect({0, 0, 10, 10}, Red);
    ImagePtr old = first.takeImage();
    ASSERT_TRUE(old);
    EXPECT_EQ(first.pixelWidth(), 0);  // the canvas is empty afterwards
    first.fillRect({0, 0, 10, 10}, Green);
    EXPECT_TRUE(isClear(first.pixelColor(0, 0)));

    ImagePtr held = old;
    EXPECT_TRUE(Image::releasePixels(old).empty());  // `held` still shows it
    EXPECT_EQ(held->pixelColor(5, 5), Red);
    old.reset();
    const std::uint32_t* memory = held->pixels();
    std::vector<std::uint32_t> pixels = Image::releasePixels(std::move(held));
    ASSERT_EQ(pixels.size(), 400u);
    EXPECT_EQ(pixels.data(), memory);

    Canvas next({10, 10}, 2, std::move(pixels));
    EXPECT_TRUE(isClear(next.pixelColor(5, 5)));
    next.fillRect({0, 0, 5, 10}, Green);
    ImagePtr image = next.takeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels(), memory);
    EXPECT_EQ(image->pixelColor(2, 5), Green);
    EXPECT_TRUE(isClear(image->pixelColor(15, 5)));
    EXPECT_EQ(image->scale(), 2);
}

TEST(CanvasTest, TextDrawsInsideItsRectOnly) {
    Canvas canvas({200, 60}, 2);
    canvas.clear(Color::white());
    FontPtr font = Font::fontWithName("PTSans-Bold", 20);
    Rect box{10, 10, 80, 30};
    canvas.drawText("Morning show with the news", box, *font, Color::black(), TextAlignment::Left,
                    LineBreakMode::WordWrap, 1);
    int darkInside = 0, darkOutside = 0;
    for (int y = 0; y < canvas.pixelHeight(); ++y) {
        for (int x = 0; x < canvas.pixelWidth(); ++x) {
            bool dark = canvas.pixelColor(x, y).red < 0.5;
            bool inside = box.contains(Point{(x + 0.5) / 2, (y + 0.5) / 2});
            (inside ? darkInside : darkOutside) += dark ? 1 : 0;
        }
    }
    EXPECT_GT(darkInside, 100);
    EXPECT_EQ(darkOutside, 0);

    // Alignment moves the ink (the same text drawn left first: laid-out
    // texts are kept per text, font, width, mode, lines and alignment).
    auto inkSides = [&](TextAlignment alignment) {
        Canvas side({200, 30}, 1);
        side.drawText("Hi", {0, 0, 200, 30}, *font, Color::black(), alignment);
        std::pair<bool, bool> ink{false, false};
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (side.pixelColor(x, y).alpha > 0.5) {
                    (x < 100 ? ink.first : ink.second) = true;
                }
            }
        }
        return ink;
    };
    EXPECT_EQ(inkSides(TextAlignment::Left), std::make_pair(true, false));
    EXPECT_EQ(inkSides(TextAlignment::Right), std::make_pair(false, true));
    EXPECT_EQ(inkSides(TextAlignment::Left), std::make_pair(true, false));
}

TEST(CanvasTest, SnapshotAndPNGKeepThePixels) {
    Canvas canvas({10, 10}, 2);
    canvas.fillRect({0, 0, 5, 10}, Red);
    ImagePtr snapshot = canvas.snapshot();
    EXPECT_EQ(snapshot->scale(), 2);
    EXPECT_EQ(snapshot->size(), (Size{10, 10}));
    EXPECT_EQ(snapshot->pixelColor(3, 3), Red);
    std::string path = testsupport::TemporaryHome::path() + "/canvas@2x.png";
    ASSERT_EQ(canvas.writePNG(path), nullptr);
    ImagePtr read = Image::fromFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixelColor(3, 3), Red);
    EXPECT_TRUE(isClear(read->pixelColor(15, 3)));
    EXPECT_NE(canvas.writePNG("/nonexistent-folder/x.png"), nullptr);
}
