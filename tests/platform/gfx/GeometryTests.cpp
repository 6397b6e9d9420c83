/*
 * Checks the gfx geometry types against hand-worked numbers. Rect is tested for edges and centres
 * when its size is negative, for intersection, union and containment through a table of rectangle
 * pairs, for half-open point containment, and for inset, offset and integral. AffineTransform is
 * tested for the order concat applies its two steps, for inversion and for mapping rects and
 * sizes. Transform3D is tested for a lossless round trip with AffineTransform, for perspective,
 * and for rotation about z.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/gfx/Geometry.h"

using namespace gfx;

namespace {

// Compares each coordinate within a tolerance, because trigonometry and inversion leave rounding
// in the last bits.
void expectNear(Point a, Point b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
}

}  // namespace

// The origin is the maximum corner here: minX is 10 + (-4) = 6 and midX is (6 + 10) / 2 = 8; minY
// is 20 - 6 = 14 and midY is 17.
TEST(RectTest, EdgesAndMiddlesOfANegativeSizeAreThoseOfItsStandardForm) {
    Rect r{10, 20, -4, -6};
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.midX(), 8);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.midY(), 17);
    EXPECT_EQ(r.standardized(), (Rect{6, 14, 4, 6}));
    EXPECT_EQ(r.center(), (Point{8, 17}));
}

// One row of the pair table, holding the expected results of calling each operation on `a` with
// `b`. `name` becomes the test's name suffix, so every row needs a distinct name made only of
// characters a test name may hold.
struct RectCase {
    const char* name;
    Rect a;
    Rect b;
    Rect intersection;
    Rect unionRect;
    bool intersects;
    bool containsB;
};

class RectPairTest : public testing::TestWithParam<RectCase> {};

// containsB is a.contains(b) only; the reverse direction is not checked.
TEST_P(RectPairTest, IntersectionUnionAndContainment) {
    const RectCase& c = GetParam();
    EXPECT_EQ(c.a.intersection(c.b), c.intersection);
    EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
    EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    EXPECT_EQ(c.a.contains(c.b), c.containsB);
}

// In "negative", {10,10,-10,-10} standardizes to {0,0,10,10}, so {0,0,5,5} is inside it and is
// also the intersection. In "apart", the union is the bounding box {0,0} to {6,6}, even though
// neither rect covers the gap between them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectPairTest,
    testing::Values(RectCase{"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, {0, 0, 15, 15}, true, false},
                    RectCase{"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}, true, true},
                    // Rectangles that only touch share no area.
                    RectCase{"touching", {0, 0, 10, 10}, {10, 0, 5, 5}, {}, {0, 0, 15, 10}, false, false},
                    RectCase{"apart", {0, 0, 1, 1}, {5, 5, 1, 1}, {}, {0, 0, 6, 6}, false, false},
                    // An empty rectangle adds nothing to a union.
                    RectCase{"empty", {1, 2, 3, 4}, {50, 50, 0, 0}, {}, {1, 2, 3, 4}, false, false},
                    RectCase{"negative", {10, 10, -10, -10}, {0, 0, 5, 5}, {0, 0, 5, 5}, {0, 0, 10, 10}, true, true}),
    [](const testing::TestParamInfo<RectCase>& param) { return param.param.name; });

// Containment is half-open: the minimum edges are inside and the maximum edges are outside. A
// zero-width rect contains no point, not even its own origin.
TEST(RectTest, ContainsPointsOnTheMinimumEdgesOnly) {
    Rect r{0, 0, 10, 10};
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Point{9.99, 5}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, -0.01}));
    EXPECT_FALSE((Rect{0, 0, 0, 10}).contains(Point{0, 0}));
}

// The EdgeInsets order follows from the result: x 10 + 8 = 18, width 100 - 8 - 6 = 86, y 20 + 4 =
// 24, height 44 - 4 - 2 = 38. integral floors the minimum edges and ceils the maximum edges:
// {0.5,1.2,10,10.3} spans 0.5 to 10.5 and 1.2 to 11.5, which gives {0,1,11,11}.
TEST(RectTest, InsetOffsetAndIntegral) {
    Rect r{10, 20, 100, 44};
    EXPECT_EQ(r.inset(EdgeInsets{4, 8, 2, 6}), (Rect{18, 24, 86, 38}));
    EXPECT_EQ(r.inset(5, 2), (Rect{15, 22, 90, 40}));
    EXPECT_EQ(r.inset(-5, -5), (Rect{5, 15, 110, 54}));
    EXPECT_EQ(r.offset(-10, 5), (Rect{0, 25, 100, 44}));
    EXPECT_EQ((Rect{0.5, 1.2, 10, 10.3}).integral(), (Rect{0, 1, 11, 11}));
    EXPECT_EQ((Rect{-0.5, -1.5, 1, 1}).integral(), (Rect{-1, -2, 2, 2}));
    EXPECT_TRUE((Rect{1, 1, 0, 5}).isEmpty());
}

// translate.concat(scale) maps (1,1) to (11,1), then to (22,3). The other order scales first to
// (2,3), then translates to (12,3).
TEST(AffineTransformTest, ConcatAppliesTheFirstThenTheSecond) {
    auto translate = AffineTransform::translation(10, 0);
    auto scale = AffineTransform::scaling(2, 3);
    expectNear(translate.concat(scale).apply(Point{1, 1}), {22, 3});
    expectNear(scale.concat(translate).apply(Point{1, 1}), {12, 3});
    // Builders on an existing transform put their step first.
    expectNear(scale.translated(10, 0).apply(Point{1, 1}), {22, 3});
}

// A positive angle turns +x towards +y. scaling(0,1) flattens x to a single value, so it has no
// inverse and inverted() returns an empty optional.
TEST(AffineTransformTest, RotationTurnsXTowardsYAndInvertsBack) {
    auto rotation = AffineTransform::rotation(std::numbers::pi / 2);
    expectNear(rotation.apply(Point{1, 0}), {0, 1});
    auto t = AffineTransform::translation(5, -3).scaled(2, 4).rotated(0.3);
    auto inverse = t.inverted();
    ASSERT_TRUE(inverse.has_value());
    expectNear(inverse->apply(t.apply(Point{7, 11})), {7, 11});
    EXPECT_FALSE(AffineTransform::scaling(0, 1).inverted().has_value());
}

// The corner (10,10) lands on the y axis and (0,10) lands at x = -10/sqrt(2), so the box is
// 10*sqrt(2) wide. A Size has no position, so translation leaves it unchanged.
TEST(AffineTransformTest, AppliesToRectsAsTheBoundingBoxOfTheCorners) {
    Rect r = AffineTransform::rotation(std::numbers::pi / 4).apply(Rect{0, 0, 10, 10});
    EXPECT_NEAR(r.width(), 10 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(r.minX(), -10 / std::sqrt(2.0), 1e-9);
    EXPECT_EQ(AffineTransform::translation(3, 4).apply(Size{2, 2}), (Size{2, 2}));
}

// fromAffine followed by affine() must give back an exactly equal transform, not just a near one.
TEST(Transform3DTest, AffineTransformsRoundTripAndConcatLikeTwoDimensions) {
    auto a = AffineTransform::translation(3, 4).rotated(0.5).scaled(2, 1);
    Transform3D t = Transform3D::fromAffine(a);
    EXPECT_TRUE(t.isAffine());
    EXPECT_EQ(t.affine(), a);
    expectNear(t.apply(Point{1, 2}), a.apply(Point{1, 2}));
    auto b = AffineTransform::scaling(3, 3);
    expectNear(t.concat(Transform3D::fromAffine(b)).apply(Point{1, 2}), a.concat(b).apply(Point{1, 2}));
    auto inverse = t.inverted();
    ASSERT_TRUE(inverse.has_value());
    expectNear(inverse->apply(t.apply(Point{-4, 9})), {-4, 9});
}

// Only m34 is set on an identity, which makes w depend on z. Both corners need w > 0 to be in
// front of the viewer; the larger w on the far side then shrinks that corner towards the axis.
TEST(Transform3DTest, PerspectiveMakesTheFarSideOfATurnedPlaneSmaller) {
    Transform3D perspective;
    perspective.m34 = -1.0 / 500;
    // Turning about the y axis pushes x > 0 away from the viewer.
    Transform3D t = Transform3D::rotation(std::numbers::pi / 4, 0, 1, 0).concat(perspective);
    EXPECT_FALSE(t.isAffine());
    double wNear = 0, wFar = 0;
    Point nearTop = t.apply(Point{-100, -100}, &wNear);
    Point farTop = t.apply(Point{100, -100}, &wFar);
    EXPECT_GT(wNear, 0);
    EXPECT_GT(wFar, 0);
    // The far edge's corner is closer to the axis in y than the near one.
    EXPECT_LT(std::fabs(farTop.y), std::fabs(nearTop.y));
    EXPECT_LT(std::fabs(farTop.x), std::fabs(nearTop.x));
}

// A turn about z leaves z alone, so the result must act on points like the 2D rotation. A zero
// axis has no direction and yields the identity.
TEST(Transform3DTest, RotationAboutZMatchesTheAffineRotation) {
    Transform3D t = Transform3D::rotation(0.7, 0, 0, 1);
    EXPECT_TRUE(t.isAffine() || std::fabs(t.m33 - 1) < 1e-12);
    expectNear(t.apply(Point{3, 5}), AffineTransform::rotation(0.7).apply(Point{3, 5}));
    EXPECT_TRUE(Transform3D::rotation(1, 0, 0, 0).isIdentity());
}
