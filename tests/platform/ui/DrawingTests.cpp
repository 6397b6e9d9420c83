// Drawing of the view tree, checked by probing pixels of snapshots: corner
// radius, border, shadow, alpha (as one group), clipping, a perspective
// transform, and that views outside the visible area are not drawn.
// Set UI_TEST_SNAPSHOT_DIR to keep the pictures for a look.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/View.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "tests/support/screens/ScreenFixture.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/controllers/NavigationController.h"

namespace {

constexpr gfx::Color kRed{1, 0, 0, 1};
constexpr gfx::Color kBlue{0, 0, 1, 1};

core::Ref<ui::View> box(gfx::Rect frame, std::optional<gfx::Color> color) {
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(color);
    return v;
}

// The colour at a point given in points of a picture at scale 2.
gfx::Color at(const gfx::ImagePtr& image, double x, double y) {
    return image->pixelColor(static_cast<int>(x * image->scale()), static_cast<int>(y * image->scale()));
}

bool near(const gfx::Color& c, const gfx::Color& expected, double tolerance = 0.05) {
    return std::fabs(c.red - expected.red) <= tolerance && std::fabs(c.green - expected.green) <= tolerance &&
           std::fabs(c.blue - expected.blue) <= tolerance && std::fabs(c.alpha - expected.alpha) <= tolerance;
}

::testing::AssertionResult isColor(const gfx::Color& c, const gfx::Color& expected, double tolerance = 0.05) {
    if (near(c, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << c.hexString() << " (" << c.red << ", " << c.green << ", "
                                         << c.blue << ", " << c.alpha << "), expected " << expected.hexString();
}

using testsupport::keepSnapshot;

class DrawingTest : public testing::Test {
protected:
    ui::HeadlessHost host{[] {
        auto c = ui::ScreenConfiguration::phone();
        c.size = {200, 200};
        return c;
    }()};
    core::Ref<ui::View> canvas = box({0, 0, 200, 200}, gfx::Color::white());
};

TEST_F(DrawingTest, CornerRadiusRoundsTheBackgroundAndTheBorder) {
    auto v = box({20, 20, 80, 80}, kRed);
    v->layer()->setCornerRadius(20);
    v->layer()->setBorderWidth(4);
    v->layer()->setBorderColor(kBlue);
    canvas->addSubview(v);
    auto image = canvas->snapshot(2);
    keepSnapshot(image, "corner-radius");
    EXPECT_EQ(image->pixelWidth(), 400);
    EXPECT_TRUE(isColor(at(image, 22, 22), gfx::Color::white()));   // cut corner
    EXPECT_TRUE(isColor(at(image, 60, 60), kRed));                  // inside
    EXPECT_TRUE(isColor(at(image, 60, 21), kBlue));                 // border along the top edge
    EXPECT_TRUE(isColor(at(image, 60, 26), kRed));                  // just inside the border
    EXPECT_TRUE(isColor(at(image, 105, 60), gfx::Color::white()));  // outside
}

TEST_F(DrawingTest, ShadowFallsBesideTheViewByItsOffset) {
    for (bool withPath : {true, false}) {
        SCOPED_TRACE(withPath ? "shadow path" : "shadow cast by the content");
        auto container = box({0, 0, 200, 200}, gfx::Color::white());
        auto v = box({40, 40, 60, 60}, kRed);
        v->layer()->setShadowColor(gfx::Color::black());
        v->layer()->setShadowOpacity(1);
        v->layer()->setShadowOffset({20, 20});
        v->layer()->setShadowRadius(2);
        if (withPath) v->layer()->setShadowPath(gfx::Path::rect(v->bounds()));
        container->addSubview(v);
        auto image = container->snapshot(2);
        keepSnapshot(image, withPath ? "shadow-path" : "shadow-content");
        EXPECT_TRUE(isColor(at(image, 70, 70), kRed));                   // the view over its shadow
        EXPECT_LT(at(image, 110, 110).red, 0.2);                         // shadow beyond the view's corner
        EXPECT_TRUE(isColor(at(image, 30, 30), gfx::Color::white()));    // no shadow up and left
        EXPECT_TRUE(isColor(at(image, 150, 150), gfx::Color::white()));  // nor far away
    }
}

TEST_F(DrawingTest, AlphaAppliesToTheViewAndItsSubviewsAsOneGroup) {
    auto v = box({20, 20, 100, 100}, std::nullopt);
    v->setAlpha(0.5);
    // Two overlapping opaque children: as one group, the overlap is no darker.
    v->addSubview(box({0, 0, 60, 60}, kRed));
    v->addSubview(box({40, 40, 60, 60}, kRed));
    canvas->addSubview(v);
    auto image = canvas->snapshot(2);
    keepSnapshot(image, "alpha");
    gfx::Color half{1, 0.5, 0.5, 1};
    EXPECT_TRUE(isColor(at(image, 30, 30), half));
    EXPECT_TRUE(isColor(at(image, 70, 70), half));  // the overlap
    EXPECT_TRUE(isColor(at(image, 110, 110), half));
    EXPECT_TRUE(isColor(at(image, 110, 30), gfx::Color::white()));
}

TEST_F(DrawingTest, ClippingHidingAndOrder) {
    auto clip = box({20, 20, 50, 50}, kBlue);
    clip->setClipsToBounds(true);
    clip->addSubview(box({25, 25, 50, 50}, kRed));  // reaches beyond its superview
    auto loose = box({100, 20, 50, 50}, kBlue);
    loose->addSubview(box({25, 25, 50, 50}, kRed));
    auto hidden = box({20, 120, 50, 50}, kRed);
    hidden->setHidden(true);
    canvas->addSubview(clip);
    canvas->addSubview(loose);
    canvas->addSubview(hidden);
    auto image = canvas->snapshot(2);
    keepSnapshot(image, "clipping");
    EXPECT_TRUE(isColor(at(image, 60, 60), kRed));                  // child inside the clip
    EXPECT_TRUE(isColor(at(image, 80, 80), gfx::Color::white()));   // clipped away
    EXPECT_TRUE(isColor(at(image, 160, 80), kRed));                 // not clipped
    EXPECT_TRUE(isColor(at(image, 110, 30), kBlue));                // the superview under its child
    EXPECT_TRUE(isColor(at(image, 40, 140), gfx::Color::white()));  // hidden
}

TEST_F(DrawingTest, PlainSublayersDrawAboveTheContentAndBelowSubviews) {
    auto v = box({20, 20, 100, 100}, kBlue);
    auto band = std::make_shared<ui::Layer>();
    band->setFrame({0, 40, 100, 20});
    band->setBackgroundColor(kRed);
    v->layer()->addSublayer(band);
    v->addSubview(box({40, 0, 20, 100}, gfx::Color::black()));
    canvas->addSubview(v);
    auto image = canvas->snapshot(2);
    EXPECT_TRUE(isColor(at(image, 30, 30), kBlue));
    EXPECT_TRUE(isColor(at(image, 30, 70), kRed));                 // the sublayer over the background
    EXPECT_TRUE(isColor(at(image, 70, 70), gfx::Color::black()));  // the subview over the sublayer
    band->setHidden(true);
    EXPECT_TRUE(isColor(at(canvas->snapshot(2), 30, 70), kBlue));
}

TEST_F(DrawingTest, RasterisedLayersRedrawWhenTheirTreeChanges) {
    auto card = box({20, 20, 100, 100}, gfx::Color::white());
    card->layer()->setShouldRasterize(true);
    card->layer()->setRasterizationScale(2);
    auto mark = box({10, 10, 30, 30}, kRed);
    card->addSubview(mark);
    canvas->addSubview(card);
    EXPECT_TRUE(isColor(at(canvas->snapshot(2), 45, 45), kRed));
    // A change deep in the tree is seen although the card keeps a picture.
    mark->setBackgroundColor(kBlue);
    EXPECT_TRUE(isColor(at(canvas->snapshot(2), 45, 45), kBlue));
    mark->setFrame({50, 50, 30, 30});
    auto image = canvas->snapshot(2);
    EXPECT_TRUE(isColor(at(image, 45, 45), gfx::Color::white()));
    EXPECT_TRUE(isColor(at(image, 85, 85), kBlue));
}

TEST_F(DrawingTest, ShadowFollowsAChangeOfTheContentThatCastsIt) {
    auto v = box({40, 40, 60, 60}, std::nullopt);
    auto content = box({0, 0, 20, 20}, kRed);
    v->addSubview(content);
    v->layer()->setShadowOpacity(1);
    v->layer()->setShadowOffset({0, 30});
    v->layer()->setShadowRadius(0);
    canvas->addSubview(v);
    EXPECT_LT(at(canvas->snapshot(2), 50, 80).red, 0.2);  // under the red square, 30 points down
    content->setFrame({40, 0, 20, 20});
    auto image = canvas->snapshot(2);
    EXPECT_TRUE(isColor(at(image, 50, 80), gfx::Color::white()));
    EXPECT_LT(at(image, 90, 80).red, 0.2);
}

// An opaque box casts the shadow of its (rounded) bounds, drawn from that
// shape: the same pixels as the box with that shape set as its shadow path.
// A child painting outside the box is part of what casts the shadow.
TEST_F(DrawingTest, OpaqueBoxCastsTheShadowOfItsShape) {
    struct Case {
        double cornerRadius;
        bool childOutside;
    };
    for (Case c : {Case{0, false}, Case{12, false}, Case{0, true}}) {
        SCOPED_TRACE(testing::Message() << "corner radius " << c.cornerRadius << ", child outside " << c.childOutside);
        auto shadowed = [&](bool explicitPath) {
            auto page = box({0, 0, 200, 200}, gfx::Color::white());
            auto v = box({40, 40, 80, 80}, kBlue);
            v->layer()->setCornerRadius(c.cornerRadius);
            v->layer()->setMasksToBounds(c.cornerRadius > 0);
            if (c.childOutside) v->addSubview(box({60, 60, 40, 40}, kRed));
            v->layer()->setShadowOpacity(0.8);
            v->layer()->setShadowRadius(6);
            v->layer()->setShadowOffset({4, 4});
            if (explicitPath) {
                gfx::Rect bounds{0, 0, 80, 80};
                v->layer()->setShadowPath(c.cornerRadius > 0 ? gfx::Path::roundedRect(bounds, c.cornerRadius)
                                                             : gfx::Path::rect(bounds));
            }
            page->addSubview(v);
            return page->snapshot(2);
        };
        auto drawn = shadowed(false), fromPath = shadowed(true);
        if (c.childOutside) {
            // The red child reaches (140, 140): its shadow darkens (144, 144),
            // which the box's shape alone leaves white.
            EXPECT_LT(at(drawn, 143, 143).red, 0.9);
            EXPECT_TRUE(isColor(at(fromPath, 143, 143), gfx::Color::white()));
        } else {
            EXPECT_LT(at(fromPath, 122, 100).red, 0.9);  // right of the box, in its shadow
            for (auto [x, y] : {std::pair{122.0, 100.0}, {100.0, 122.0}, {124.0, 124.0}, {38.0, 60.0}})
                EXPECT_TRUE(isColor(at(drawn, x, y), at(fromPath, x, y), 0.01)) << x << "," << y;
        }
    }
}

// The height of the blue run of one column (in pixels).
int blueRun(const gfx::ImagePtr& image, int x) {
    int count = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        gfx::Color c = image->pixelColor(x, y);
        if (c.blue > 0.6 && c.red < 0.4) ++count;
    }
    return count;
}

TEST_F(DrawingTest, PerspectiveTransformProjectsTheLayersPicture) {
    auto v = box({50, 50, 100, 100}, kBlue);
    gfx::Transform3D t;
    t.m34 = -1.0 / 300;
    v->layer()->setTransform(t.rotated(M_PI / 4, 0, 1, 0));
    canvas->addSubview(v);
    auto image = canvas->snapshot(2);
    keepSnapshot(image, "perspective");
    EXPECT_TRUE(isColor(at(image, 100, 100), kBlue));  // the centre stays
    // Turned about the vertical axis: narrower than before...
    int left = -1, right = -1;
    for (int x = 0; x < image->pixelWidth(); ++x) {
        if (blueRun(image, x) > 0) {
            if (left < 0) left = x;
            right = x;
        }
    }
    ASSERT_GE(left, 0);
    EXPECT_LT(right - left, 180);  // 100 points at scale 2 would be 200 pixels
    // ...and one side, nearer the viewer, taller than the other.
    int leftHeight = blueRun(image, left + 4), rightHeight = blueRun(image, right - 4);
    EXPECT_GT(std::abs(leftHeight - rightHeight), 20) << leftHeight << " vs " << rightHeight;
}

TEST_F(DrawingTest, SublayerTransformGivesTheChildrenTheirPerspective) {
    // Turned without perspective: narrower, both sides the same height.
    auto flat = box({50, 50, 100, 100}, kBlue);
    flat->layer()->setTransform(gfx::Transform3D::rotation(M_PI / 4, 0, 1, 0));
    canvas->addSubview(flat);
    auto image = canvas->snapshot(2);
    int left = -1, right = -1;
    for (int x = 0; x < image->pixelWidth(); ++x)
        if (blueRun(image, x) > 0) {
            if (left < 0) left = x;
            right = x;
        }
    ASSERT_GE(left, 0);
    EXPECT_LT(right - left, 180);
    EXPECT_LE(std::abs(blueRun(image, left + 4) - blueRun(image, right - 4)), 2);

    // The container's sublayer transform adds the perspective.
    gfx::Transform3D perspective;
    perspective.m34 = -1.0 / 300;
    canvas->layer()->setSublayerTransform(perspective);
    image = canvas->snapshot(2);
    keepSnapshot(image, "sublayer-perspective");
    left = right = -1;
    for (int x = 0; x < image->pixelWidth(); ++x)
        if (blueRun(image, x) > 0) {
            if (left < 0) left = x;
            right = x;
        }
    EXPECT_GT(std::abs(blueRun(image, left + 4) - blueRun(image, right - 4)), 20);
}

class CountingView : public ui::View {
public:
    using ui::View::View;
    void draw(gfx::Canvas&, const gfx::Rect&) override { ++draws; }
    int draws = 0;
};

// A small turning side menu: a container with perspective holding a turned
// menu (with a child that counts its drawings) and a view moved back in
// depth holding a turned picture, each moved by one progress value.
struct TurningTree {
    core::Ref<ui::View> root = box({0, 0, 200, 200}, gfx::Color::white());
    core::Ref<ui::View> menu = box({0, 0, 110, 200}, kBlue);
    std::shared_ptr<CountingView> counted = std::make_shared<CountingView>(gfx::Rect{10, 10, 60, 40});
    core::Ref<ui::View> right = box({0, 0, 200, 200}, std::nullopt);
    core::Ref<ui::View> picture = box({0, 0, 200, 200}, gfx::Color::fromRGB255(40, 160, 90));
    core::Ref<ui::View> mark = box({120, 60, 50, 50}, kRed);

    TurningTree() {
        gfx::Transform3D perspective;
        perspective.m34 = -1.0 / 600;
        auto content = box({0, 0, 200, 200}, std::nullopt);
        content->layer()->setSublayerTransform(perspective);
        right->layer()->setSublayerTransform(perspective);
        counted->setBackgroundColor(kRed);
        menu->addSubview(counted);
        picture->addSubview(mark);
        right->addSubview(picture);
        content->addSubview(menu);
        content->addSubview(right);
        root->addSubview(content);
    }
    void turn(double progress) {
        menu->setAlpha(0.5 + progress / 2);
        menu->layer()->setTransform(gfx::Transform3D::rotation(-0.3 * (1 - progress), 0, 1, 0));
        picture->layer()->setTransform(gfx::Transform3D::rotation(-0.45 * progress, 0, 1, 0));
        right->layer()->setTransform(gfx::Transform3D::translation(90 * progress, 0, -150 * progress));
    }
};

::testing::AssertionResult samePixels(const gfx::ImagePtr& a, const gfx::ImagePtr& b) {
    if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight())
        return ::testing::AssertionFailure() << "pictures of different sizes";
    std::size_t count = std::size_t(a->pixelWidth()) * a->pixelHeight(), differ = 0;
    for (std::size_t i = 0; i < count; ++i) differ += a->pixels()[i] != b->pixels()[i];
    if (differ == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differ << " of " << count << " pixels differ";
}

// Turned layers keep their pictures while only their placement moves; the
// frames drawn from the kept pictures are the very pixels a tree drawn
// afresh gives, and a change inside a turned layer shows at the next frame.
TEST_F(DrawingTest, TurningLayersKeepTheirPicturesAndDrawWhatAFreshTreeDraws) {
    TurningTree turning;
    for (double progress : {0.1, 0.3, 0.5}) {
        turning.turn(progress);
        turning.root->snapshot(2);
    }
    const int draws = turning.counted->draws;
    ASSERT_GE(draws, 1);
    turning.turn(0.7);
    auto kept = turning.root->snapshot(2);
    keepSnapshot(kept, "turning");
    EXPECT_EQ(turning.counted->draws, draws);  // moved, not drawn again
    TurningTree fresh;
    fresh.turn(0.7);
    EXPECT_TRUE(samePixels(kept, fresh.root->snapshot(2)));

    for (TurningTree* tree : {&turning, &fresh}) {
        tree->mark->setBackgroundColor(kBlue);
        tree->counted->setBackgroundColor(gfx::Color::black());
        tree->turn(0.75);
    }
    auto changed = turning.root->snapshot(2);
    EXPECT_GT(turning.counted->draws, draws);
    EXPECT_TRUE(samePixels(changed, fresh.root->snapshot(2)));
    EXPECT_FALSE(samePixels(changed, kept));
}

// A turn's pictures are made before it starts: the first frame only places
// them, and shows what a tree drawn afresh shows. A menu faded out while
// still turned keeps its picture for the frame it fades in again; one faded
// out and flat lets it go.
TEST_F(DrawingTest, PicturesPreparedBeforeATurnAreTheOnesItsFramesDrawFrom) {
    TurningTree turning;
    turning.turn(0.2);
    turning.root->preparePictures(2);
    const int draws = turning.counted->draws;
    ASSERT_GE(draws, 1);
    auto first = turning.root->snapshot(2);
    EXPECT_EQ(turning.counted->draws, draws);
    TurningTree fresh;
    fresh.turn(0.2);
    EXPECT_TRUE(samePixels(first, fresh.root->snapshot(2)));

    turning.menu->setAlpha(0);
    turning.root->snapshot(2);
    turning.menu->setAlpha(0.5);
    turning.root->snapshot(2);
    EXPECT_EQ(turning.counted->draws, draws) << "kept while transparent and turned";

    turning.menu->setAlpha(0);
    turning.menu->layer()->setTransform(gfx::Transform3D::identity());
    turning.root->snapshot(2);
    turning.menu->setAlpha(1);
    turning.turn(0.2);
    turning.root->snapshot(2);
    EXPECT_GT(turning.counted->draws, draws) << "let go once transparent and flat";
}

TEST_F(DrawingTest, ViewsOutsideTheVisibleAreaAreNotDrawn) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    auto inside = std::make_shared<CountingView>(gfx::Rect{10, 10, 50, 50});
    auto outside = std::make_shared<CountingView>(gfx::Rect{10, 400, 50, 50});
    // A clipping container off screen: its children are not even visited.
    auto offscreen = std::make_shared<CountingView>(gfx::Rect{300, 0, 50, 50});
    offscreen->setClipsToBounds(true);
    auto deep = std::make_shared<CountingView>(gfx::Rect{0, 0, 10, 10});
    offscreen->addSubview(deep);
    // A child reaching into view from an off-screen superview that does not clip is drawn.
    auto parent = std::make_shared<CountingView>(gfx::Rect{-100, 10, 50, 50});
    auto reaching = std::make_shared<CountingView>(gfx::Rect{110, 0, 20, 20});
    parent->addSubview(reaching);
    for (auto v : {inside, outside, offscreen, parent}) root->view()->addSubview(v);
    window->snapshotWindow();
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(outside->draws, 0);
    EXPECT_EQ(offscreen->draws, 0);
    EXPECT_EQ(deep->draws, 0);
    EXPECT_EQ(parent->draws, 0);
    EXPECT_EQ(reaching->draws, 1);
}

TEST_F(DrawingTest, WindowSnapshotAtTheScreensScaleShowsALabel) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    root->view()->setBackgroundColor(gfx::Color::white());
    auto label = std::make_shared<ui::Label>(gfx::Rect{10, 10, 180, 40});
    label->setText("Kestrel");
    label->setFont(gfx::Font::fontWithName("PTSans-Bold", 30));
    root->view()->addSubview(label);
    auto image = host.snapshot();
    keepSnapshot(image, "label");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 400);
    EXPECT_EQ(image->scale(), 2);
    int dark = 0;
    for (int y = 20; y < 100; ++y)
        for (int x = 20; x < 380; ++x)
            if (image->pixelColor(x, y).red < 0.5) ++dark;
    EXPECT_GT(dark, 200);  // the glyphs
    EXPECT_TRUE(isColor(at(image, 100, 150), gfx::Color::white()));
}

// Dark pixels (text) of a picture inside and outside a rectangle in points.
struct DarkCount {
    int inside = 0;
    int outside = 0;
};

DarkCount darkPixels(const gfx::ImagePtr& image, gfx::Rect rect) {
    DarkCount count;
    double scale = image->scale();
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            if (image->pixelColor(x, y).red >= 0.5) continue;
            if (rect.contains({(x + 0.5) / scale, (y + 0.5) / scale}))
                ++count.inside;
            else
                ++count.outside;
        }
    return count;
}

// A label of unlimited lines in a frame too small for its text shows the
// lines that fit, and nothing outside its bounds although its superview
// does not clip.
TEST_F(DrawingTest, LabelOfUnlimitedLinesStaysInItsBounds) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Kestrel radio ";
    const double lineHeight = gfx::Font::systemFont(17)->lineHeight();
    struct Case {
        const char* name;
        double height;
        int lines;  // text lines expected to show
    };
    for (const Case& c : {Case{"two-lines", 2 * lineHeight + 2, 2}, Case{"less-than-one-line", 0.6 * lineHeight, 1}}) {
        SCOPED_TRACE(c.name);
        auto root = box({0, 0, 200, 200}, gfx::Color::white());
        root->setClipsToBounds(false);
        auto label = std::make_shared<ui::Label>(gfx::Rect{20, 80, 160, c.height});
        label->setNumberOfLines(0);
        label->setText(text);
        label->setTextColor(gfx::Color::black());
        root->addSubview(label);
        auto image = root->snapshot(2);
        keepSnapshot(image, std::string("label-unlimited-") + c.name);
        DarkCount count = darkPixels(image, label->frame());
        EXPECT_GT(count.inside, 30);
        EXPECT_EQ(count.outside, 0);
        // Each line that shows has ink in its band of the label.
        int inkedLines = 0;
        for (int line = 0; line * lineHeight < c.height; ++line) {
            int ink = darkPixels(image, {20, 80 + line * lineHeight, 160, lineHeight}).inside;
            if (ink > 20) ++inkedLines;
        }
        EXPECT_EQ(inkedLines, c.lines);
    }
}

// The process's resident memory, in megabytes.
double residentMegabytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (file) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(file);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// A label with a 10 MB text lays out only what its lines can show: it draws
// exactly the picture of a short text that overflows its lines alike (the
// start of the text; its end too where the mode shows the end), and drawing
// and measuring it leave the process's memory about where it was (laying
// the whole text out took more than a gigabyte, and seconds per frame).
TEST_F(DrawingTest, AHugeTextCostsWhatItsLabelShows) {
    const std::string start = "Premier titre ";
    const std::string end = " et voici la fin du titre";
    std::string huge = start;
    while (huge.size() < 10 * 1024 * 1024) huge += "Kestrel radio ";
    huge += end;
    const double lineHeight = gfx::Font::systemFont(17)->lineHeight();
    struct Case {
        const char* name;
        int lines;
        gfx::LineBreakMode mode;
        double height;
        std::string shortText;  // shows what the huge text shows
    } cases[] = {
        {"one-line", 1, gfx::LineBreakMode::TruncateTail, lineHeight, huge.substr(0, 60)},
        {"three-lines-wrapped", 3, gfx::LineBreakMode::WordWrap, 3 * lineHeight, huge.substr(0, 200)},
        {"unlimited-in-four-lines", 0, gfx::LineBreakMode::TruncateTail, 4 * lineHeight, huge.substr(0, 250)},
        {"head-cut", 1, gfx::LineBreakMode::TruncateHead, lineHeight, huge.substr(huge.size() - 60)},
        {"middle-cut", 1, gfx::LineBreakMode::TruncateMiddle, lineHeight,
         huge.substr(0, 40) + huge.substr(huge.size() - 40)},
    };
    auto draw = [](const Case& c, const std::string& text, gfx::Size* fitting) {
        auto root = box({0, 0, 200, 100}, gfx::Color::white());
        auto label = std::make_shared<ui::Label>(gfx::Rect{20, 10, 160, c.height});
        label->setNumberOfLines(c.lines);
        label->setLineBreakMode(c.mode);
        label->setText(text);
        root->addSubview(label);
        if (fitting) *fitting = label->sizeThatFits({160, 0});
        return root->snapshot(2);
    };
    double before = residentMegabytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::Size fitting;
        auto image = draw(c, huge, &fitting);
        auto expected = draw(c, c.shortText, nullptr);
        keepSnapshot(image, std::string("label-huge-") + c.name);
        ASSERT_TRUE(image && expected);
        int different = 0;
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                if (image->pixels()[y * image->pixelWidth() + x] != expected->pixels()[y * expected->pixelWidth() + x])
                    ++different;
        EXPECT_EQ(different, 0);
        EXPECT_GT(darkPixels(image, {20, 10, 160, c.height}).inside, 30);
        EXPECT_GT(fitting.height, 0);
    }
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer build keeps freed blocks aside (up to 256 MB) before it
    // reuses them: there they stay resident.
    const double quarantineMegabytes = 256;
#else
    const double quarantineMegabytes = 0;
#endif
    EXPECT_LT(residentMegabytes() - before, 100 + quarantineMegabytes) << "the whole text was laid out";
}

// The bar's background reaches up under the status bar's strip when the bar
// stands just below it: the screen's own colour does not show above the bar.
TEST_F(DrawingTest, NavigationBarBackgroundFillsTheStatusBarStrip) {
    auto root = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(root);
    auto window = host.makeWindow(nav);
    root->view()->setBackgroundColor(kRed);
    nav->navigationBar()->setBarTintColor(kBlue);
    // A bar of its own further down draws only in its own frame.
    auto loose = std::make_shared<ui::NavigationBar>(gfx::Rect{0, 120, 200, 44});
    loose->setBarTintColor(kBlue);
    root->view()->addSubview(loose);
    auto image = host.snapshot();
    keepSnapshot(image, "navigation-bar-status-strip");
    EXPECT_TRUE(isColor(at(image, 100, 2), kBlue));  // the status bar's strip
    EXPECT_TRUE(isColor(at(image, 100, 19), kBlue));
    EXPECT_TRUE(isColor(at(image, 100, 40), kBlue));   // the bar
    EXPECT_TRUE(isColor(at(image, 100, 80), kRed));    // the screen below it
    EXPECT_TRUE(isColor(at(image, 100, 110), kRed));   // above the loose bar
    EXPECT_TRUE(isColor(at(image, 100, 140), kBlue));  // the loose bar
    // Without the status bar the bar sits at the top and reaches no higher.
    ui::Application::sharedApplication()->setStatusBarHidden(true);
    nav->view()->setNeedsLayout();
    image = host.snapshot();
    ui::Application::sharedApplication()->setStatusBarHidden(false);
    EXPECT_EQ(nav->navigationBar()->frame().minY(), 0);
    EXPECT_TRUE(isColor(at(image, 100, 2), kBlue));
    EXPECT_TRUE(isColor(at(image, 100, 50), kRed));
}

}  // namespace

// A window host keeps its last frame and draws again only the area the
// window says changed. Over the last frame, that gives the very pixels of
// the window drawn afresh, whatever changed: a view's content alone names
// only where its tree paints; a move, a hidden view, or a content change
// under a transform or under a superview casting a shadow names all of the
// window.
struct ChangedTree;
struct ChangeCase {
    const char* name;
    bool wholeWindow;
    void (*change)(ChangedTree&);
};
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

struct ChangedTree {
    core::Ref<ui::View> panel = box({20, 30, 160, 120}, gfx::Color::fromRGB255(240, 230, 200));
    std::shared_ptr<ui::Label> label = std::make_shared<ui::Label>(gfx::Rect{10, 10, 140, 30});
    core::Ref<ui::View> shadowed = box({20, 160, 60, 30}, std::nullopt);
    std::shared_ptr<ui::Label> shadowedLabel = std::make_shared<ui::Label>(gfx::Rect{0, 0, 60, 30});
    core::Ref<ui::View> turned = box({110, 160, 60, 30}, kBlue);
    std::shared_ptr<ui::Label> turnedLabel = std::make_shared<ui::Label>(gfx::Rect{0, 0, 60, 30});

    explicit ChangedTree(ui::View& root) {
        label->setText("Premier titre");
        panel->addSubview(label);
        shadowed->layer()->setShadowOpacity(0.8);
        shadowed->layer()->setShadowRadius(3);
        shadowed->layer()->setShadowOffset({0, 6});
        shadowedLabel->setText("Ombre");
        shadowed->addSubview(shadowedLabel);
        turned->setTransform(gfx::AffineTransform::rotation(0.2));
        turnedLabel->setText("Tourne");
        turned->addSubview(turnedLabel);
        for (const auto& v : {panel, shadowed, turned}) root.addSubview(v);
    }
};

class PartialRedrawTest : public DrawingTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(PartialRedrawTest, DrawingTheChangedAreaOverTheLastFrameGivesTheWholeWindowDrawnAfresh) {
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    root->view()->setBackgroundColor(gfx::Color::white());
    ChangedTree tree(*root->view());
    const gfx::Rect bounds = window->bounds();
    gfx::Canvas frame(bounds.size, ui::Screen::mainScreen()->scale());
    window->layoutPass();
    EXPECT_EQ(window->takeDisplayRect(), bounds) << "the first frame is drawn whole";
    window->drawInto(frame, bounds);
    window->layoutPass();
    EXPECT_TRUE(window->takeDisplayRect().isEmpty()) << "nothing changed";

    GetParam().change(tree);
    window->layoutPass();
    gfx::Rect area = window->takeDisplayRect();
    if (GetParam().wholeWindow) {
        EXPECT_EQ(area, bounds);
    } else {
        EXPECT_FALSE(area.isEmpty());
        EXPECT_LT(area.width() * area.height(), bounds.width() * bounds.height() / 4) << "a view's area only";
    }
    frame.fillRect(area, gfx::Color::black());
    window->drawInto(frame, area);
    auto partial = frame.snapshot();
    keepSnapshot(partial, std::string("partial-") + GetParam().name);
    EXPECT_TRUE(samePixels(partial, window->snapshotWindow()));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PartialRedrawTest,
    testing::Values(
        ChangeCase{"LabelText", false, [](ChangedTree& changed) { changed.label->setText("Second titre, plus long"); }},
        ChangeCase{
            "PanelColour", true,
            [](ChangedTree& changed) { changed.panel->setBackgroundColor(gfx::Color::fromRGB255(90, 160, 40)); }},
        ChangeCase{"LabelMoved", true,
                   [](ChangedTree& changed) {
                       changed.label->setFrame({40, 70, 140, 30});
                   }},
        ChangeCase{"PanelHidden", true, [](ChangedTree& changed) { changed.panel->setHidden(true); }},
        ChangeCase{"UnderAShadow", true, [](ChangedTree& changed) { changed.shadowedLabel->setText("Autre"); }},
        ChangeCase{"UnderATurn", true, [](ChangedTree& changed) { changed.turnedLabel->setText("Autre"); }}),
    [](const testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });
