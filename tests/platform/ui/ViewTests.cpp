// Views on their own: the tree, geometry and conversions, autoresizing,
// layout passes, constraints and their visual format, hit testing, sizing,
// and observation of view properties.
#include <thread>
#include <gtest/gtest.h>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

namespace {

using ui::View;

core::Ref<View> make(gfx::Rect frame) { return std::make_shared<View>(frame); }

class ViewTest : public testing::Test {
protected:
    ui::HeadlessHost host;
};

TEST_F(ViewTest, SubviewsKeepTheirOrderAndMoveBetweenSuperviews) {
    auto root = make({0, 0, 100, 100});
    auto a = make({}), b = make({}), c = make({});
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubview(c, 0);
    EXPECT_EQ(root->subviews(), (std::vector<core::Ref<View>>{c, a, b}));
    root->bringSubviewToFront(c.get());
    root->sendSubviewToBack(b.get());
    EXPECT_EQ(root->subviews(), (std::vector<core::Ref<View>>{b, a, c}));
    root->insertSubviewAbove(b, a.get());  // a move within the same superview
    EXPECT_EQ(root->subviews(), (std::vector<core::Ref<View>>{a, b, c}));
    auto other = make({});
    other->addSubview(a);
    EXPECT_EQ(a->superview(), other.get());
    EXPECT_EQ(root->subviews().size(), 2u);
    c->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), c.get());
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_FALSE(c->isDescendantOfView(root.get()));
}

TEST_F(ViewTest, FrameBoundsCenterAndTransformAgree) {
    auto v = make({10, 20, 100, 50});
    EXPECT_EQ(v->center(), (gfx::Point{60, 45}));
    EXPECT_EQ(v->bounds(), (gfx::Rect{0, 0, 100, 50}));
    v->setCenter({100, 100});
    EXPECT_EQ(v->frame(), (gfx::Rect{50, 75, 100, 50}));
    v->setTransform(gfx::AffineTransform::scaling(2, 2));
    EXPECT_EQ(v->frame(), (gfx::Rect{0, 50, 200, 100}));  // about the centre
    EXPECT_EQ(v->bounds().size, (gfx::Size{100, 50}));
    v->layer()->setAnchorPoint({0, 0});
    v->setTransform(gfx::AffineTransform::identity());
    EXPECT_EQ(v->frame(), (gfx::Rect{100, 100, 100, 50}));  // the position now names the top left corner
}

TEST_F(ViewTest, PointsAndRectsConvertBetweenViews) {
    auto root = make({0, 0, 400, 400});
    auto a = make({50, 50, 200, 200});
    auto b = make({10, 20, 50, 50});
    auto c = make({100, 0, 100, 100});
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(c);
    EXPECT_EQ(b->convertPointToView({1, 2}, nullptr), (gfx::Point{61, 72}));
    EXPECT_EQ(b->convertPointToView({1, 2}, c.get()), (gfx::Point{-39, 72}));
    EXPECT_EQ(c->convertPointFromView({1, 2}, b.get()), (gfx::Point{-39, 72}));
    a->setBounds({0, 30, 200, 200});  // scrolled by 30
    EXPECT_EQ(b->convertRectToView(b->bounds(), root.get()), (gfx::Rect{60, 40, 50, 50}));
    c->setTransform(gfx::AffineTransform::scaling(2, 2));
    gfx::Point p = c->convertPointFromView({150, 50}, nullptr);  // the centre of c
    EXPECT_EQ(p, (gfx::Point{50, 50}));
    EXPECT_EQ(c->convertPointToView({0, 0}, nullptr), (gfx::Point{50, -50}));
}

TEST_F(ViewTest, AutoresizingFollowsTheSuperviewsSize) {
    auto root = make({0, 0, 300, 200});
    auto fill = make({10, 10, 280, 180});
    fill->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    auto footer = make({0, 150, 300, 50});
    footer->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    auto fixed = make({10, 10, 20, 20});
    auto centred = make({100, 50, 100, 100});
    centred->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    for (auto v : {fill, footer, fixed, centred}) root->addSubview(v);
    root->setFrame({0, 0, 400, 300});
    EXPECT_EQ(fill->frame(), (gfx::Rect{10, 10, 380, 280}));
    EXPECT_EQ(footer->frame(), (gfx::Rect{0, 250, 400, 50}));
    EXPECT_EQ(fixed->frame(), (gfx::Rect{10, 10, 20, 20}));
    EXPECT_EQ(centred->frame(), (gfx::Rect{150, 50, 100, 100}));
}

class LayingOut : public View {
public:
    using View::View;
    void layoutSubviews() override {
        ++passes;
        if (!subviews().empty()) subviews().front()->setFrame({0, 0, bounds().width() / 2, 10});
    }
    int passes = 0;
};

TEST_F(ViewTest, LayoutRunsOnceWhenNeededAndOnlyWhereNeeded) {
    auto root = std::make_shared<LayingOut>(gfx::Rect{0, 0, 100, 100});
    auto child = std::make_shared<LayingOut>(gfx::Rect{0, 0, 10, 10});
    root->addSubview(child);
    root->layoutIfNeeded();
    EXPECT_EQ(root->passes, 1);
    EXPECT_EQ(child->frame(), (gfx::Rect{0, 0, 50, 10}));
    int childPasses = child->passes;
    root->layoutIfNeeded();
    EXPECT_EQ(root->passes, 1);
    root->setFrame({0, 0, 300, 100});  // a new size asks for layout
    root->layoutIfNeeded();
    EXPECT_EQ(root->passes, 2);
    EXPECT_EQ(child->frame().width(), 150);
    EXPECT_EQ(child->passes, childPasses + 1);  // its size changed
    child->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(root->passes, 2);
    EXPECT_EQ(child->passes, childPasses + 2);
}

TEST_F(ViewTest, ConstraintsPinEdgesEqualSizesAndFollowConstants) {
    auto root = make({0, 0, 300, 200});
    auto left = make({0, 0, 10, 10}), right = make({0, 0, 10, 10});
    root->addSubview(left);
    root->addSubview(right);
    using A = ui::LayoutAttribute;
    using R = ui::LayoutRelation;
    auto top = ui::LayoutConstraint::make(left, A::Top, R::Equal, root, A::Top, 1, 10);
    auto height = ui::LayoutConstraint::make(left, A::Height, R::Equal, nullptr, A::NotAnAttribute, 1, 40);
    height->setIdentifier("height");
    root->addConstraints({
        ui::LayoutConstraint::make(left, A::Leading, R::Equal, root, A::Leading, 1, 0),
        top,
        height,
        ui::LayoutConstraint::make(right, A::Trailing, R::Equal, root, A::Trailing, 1, 0),
        ui::LayoutConstraint::make(right, A::Leading, R::Equal, left, A::Trailing, 1, 0),
        ui::LayoutConstraint::make(right, A::Width, R::Equal, left, A::Width, 1, 0),
        ui::LayoutConstraint::make(right, A::Top, R::Equal, left, A::Bottom, 1, 5),
        ui::LayoutConstraint::make(right, A::Height, R::Equal, left, A::Height, 0.5, 0),
    });
    // Left ends at the middle; right, as wide, fills the rest.
    root->addConstraint(ui::LayoutConstraint::make(left, A::Trailing, R::Equal, root, A::CenterX, 1, 0));
    root->layoutIfNeeded();
    EXPECT_EQ(left->frame(), (gfx::Rect{0, 10, 150, 40}));
    EXPECT_EQ(right->frame(), (gfx::Rect{150, 55, 150, 20}));
    height->setConstant(60);
    root->layoutIfNeeded();
    EXPECT_EQ(left->frame(), (gfx::Rect{0, 10, 150, 60}));
    EXPECT_EQ(right->frame(), (gfx::Rect{150, 75, 150, 30}));
    root->setFrame({0, 0, 500, 200});
    root->layoutIfNeeded();
    EXPECT_EQ(right->frame().maxX(), 500);
    EXPECT_EQ(left->frame().width(), 250);
}

TEST_F(ViewTest, ConstraintsThatDoNotSettleNeverLoop) {
    auto root = make({0, 0, 300, 200});
    auto a = make({0, 0, 10, 10}), b = make({50, 0, 10, 10});
    root->addSubview(a);
    root->addSubview(b);
    using A = ui::LayoutAttribute;
    using R = ui::LayoutRelation;
    // Each wants to stand right of the other.
    root->addConstraint(ui::LayoutConstraint::make(a, A::Leading, R::Equal, b, A::Trailing, 1, 5));
    root->addConstraint(ui::LayoutConstraint::make(b, A::Leading, R::Equal, a, A::Trailing, 1, 5));
    root->layoutIfNeeded();  // returns
    root->layoutIfNeeded();
    SUCCEED();
}

TEST_F(ViewTest, AViewsConstraintOnItsOwnSizeIsSolvedByItsSuperview) {
    auto root = make({0, 0, 300, 200});
    auto footer = make({0, 150, 300, 50});
    root->addSubview(footer);
    root->layoutIfNeeded();
    auto height = ui::LayoutConstraint::make(footer, ui::LayoutAttribute::Height, ui::LayoutRelation::Equal, nullptr,
                                             ui::LayoutAttribute::NotAnAttribute, 1, 20);
    footer->addConstraint(height);
    root->layoutIfNeeded();
    EXPECT_EQ(footer->frame(), (gfx::Rect{0, 150, 300, 20}));
    height->setConstant(0);
    root->layoutIfNeeded();
    EXPECT_EQ(footer->frame().height(), 0);
}

TEST_F(ViewTest, VisualFormatPinsAViewToItsContainer) {
    auto container = make({0, 0, 320, 480});
    auto content = make({5, 5, 10, 10});
    auto bar = make({0, 0, 10, 10});
    container->addSubview(content);
    container->addSubview(bar);
    std::map<std::string, core::Ref<View>> views{{"content", content}, {"bar", bar}};
    container->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("H:|[content]|", {}, views));
    container->addConstraints(
        ui::LayoutConstraint::constraintsWithVisualFormat("V:|-20-[content]-8-[bar(44)]|", {}, views));
    container->addConstraints(ui::LayoutConstraint::constraintsWithVisualFormat("H:|-m-[bar]-m-|", {{"m", 10}}, views));
    container->layoutIfNeeded();
    EXPECT_EQ(content->frame(), (gfx::Rect{0, 20, 320, 408}));
    EXPECT_EQ(bar->frame(), (gfx::Rect{10, 436, 300, 44}));
    EXPECT_DEATH(ui::LayoutConstraint::constraintsWithVisualFormat("H:|[nobody]|", {}, views),
                 "Unable to parse the constraint format \"H:|\\[nobody\\]|\"");
}

TEST_F(ViewTest, HitTestingFindsTheDeepestVisibleInteractiveView) {
    auto root = make({0, 0, 200, 200});
    auto a = make({0, 0, 100, 100});
    auto b = make({50, 50, 100, 100});  // on top of a
    auto inner = make({10, 10, 20, 20});
    b->addSubview(inner);
    root->addSubview(a);
    root->addSubview(b);
    EXPECT_EQ(root->hitTest({20, 20}, nullptr), a.get());
    EXPECT_EQ(root->hitTest({70, 70}, nullptr), inner.get());
    EXPECT_EQ(root->hitTest({90, 90}, nullptr), b.get());
    inner->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({70, 70}, nullptr), b.get());
    b->setHidden(true);
    EXPECT_EQ(root->hitTest({70, 70}, nullptr), a.get());
    b->setHidden(false);
    b->setAlpha(0);
    EXPECT_EQ(root->hitTest({70, 70}, nullptr), a.get());
    EXPECT_EQ(root->hitTest({300, 300}, nullptr), nullptr);
}

TEST_F(ViewTest, LabelsAndImageViewsSizeToTheirContent) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, 10, 10});
    label->setFont(gfx::Font::fontWithName("PTSans-Regular", 15));
    label->setText("Une radio");
    label->sizeToFit();
    EXPECT_GT(label->frame().width(), 40);
    EXPECT_LT(label->frame().width(), 120);
    EXPECT_EQ(label->frame().origin, (gfx::Point{0, 0}));
    label->setNumberOfLines(0);
    gfx::Size wrapped = label->sizeThatFits({30, 0});
    EXPECT_GT(wrapped.height, label->frame().height());
    auto image = gfx::Image::blank(40, 20, 2);
    auto imageView = std::make_shared<ui::ImageView>(image);
    EXPECT_EQ(imageView->frame(), (gfx::Rect{0, 0, 20, 10}));
}

class FrameObserver : public core::Object {
public:
    void observeValueForKeyPath(std::string_view keyPath, core::Object&, const core::Change& change,
                                core::ObservationContext) override {
        keys.push_back(std::string(keyPath) + "=" + change.newValue.description());
    }
    std::vector<std::string> keys;
};

TEST_F(ViewTest, ViewPropertiesAreObservableByName) {
    auto v = make({0, 0, 10, 10});
    auto observer = std::make_shared<FrameObserver>();
    v->addObserver(*observer, "frame", core::ObservingOptionNew);
    v->addObserver(*observer, "alpha", core::ObservingOptionNew);
    v->setFrame({1, 2, 3, 4});
    v->setAlpha(0.5);
    v->setValueForKey(core::Value("#FF0000"), "backgroundColor");
    v->removeObserver(*observer, "frame");
    v->removeObserver(*observer, "alpha");
    EXPECT_EQ(observer->keys, (std::vector<std::string>{"frame={{1, 2}, {3, 4}}", "alpha=0.5"}));
    EXPECT_EQ(v->backgroundColor(), (gfx::Color{1, 0, 0, 1}));
    EXPECT_EQ(v->valueForKeyPath("layer.cornerRadius").doubleValue(), 0);
}

using ToolkitDeathTest = ViewTest;

TEST_F(ToolkitDeathTest, ViewsWindowsControllersAndTheApplicationStopWhenUsedFromAnotherThread) {
    const char* misuse = "used on thread [0-9]+.*, but it belongs to thread [0-9]+";
    auto view = make({0, 0, 10, 10});
    auto child = make({0, 0, 5, 5});
    auto controller = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(controller);
    EXPECT_DEATH(std::thread([&] { view->addSubview(child); }).join(), misuse);
    EXPECT_DEATH(std::thread([&] { view->setFrame({0, 0, 20, 20}); }).join(), misuse);
    EXPECT_DEATH(std::thread([&] { window->makeKeyAndVisible(); }).join(), misuse);
    EXPECT_DEATH(std::thread([&] { controller->setTitle("elsewhere"); }).join(), misuse);
    EXPECT_DEATH(std::thread([&] { ui::Application::sharedApplication()->becomeActive(); }).join(), misuse);
    EXPECT_DEATH(std::thread([&] { host.tap(*view); }).join(), misuse);
}

}  // namespace
