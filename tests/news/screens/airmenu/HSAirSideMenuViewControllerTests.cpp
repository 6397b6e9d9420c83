// The air side menu container, opened from its scenario (rows in the centre
// and in the menu) in the headless host: the tree and the
// transforms after a show and a hide, the picture in place of the live
// centre, the turn half way on the run loop's clock, repeated shows that do
// not add up, the gestures on the picture, the container lookup, the
// backdrop and a screen's own swipe.
#include <gtest/gtest.h>

#include <cmath>

#include "news/screens/airmenu/HSAirSideMenuViewController.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/text/Label.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/screens/ScenarioFixture.h"

namespace {

// A plain screen filled with one colour and a title, for a screen outside
// any container and a container made without a menu.
class ColourScreen : public ui::ViewController {
public:
    // Keeps the colour and title so that loadView can build the view later, on first access.
    ColourScreen(gfx::Color colour, std::string text) : colour_(colour), text_(std::move(text)) {}
    // Builds the whole view in code: a 375 by 667 root in the given colour, with one white
    // 28-point label across it at y 300. setView hands the root to the controller so that view()
    // returns it.
    void loadView() override {
        auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 667});
        root->setBackgroundColor(colour_);
        auto label = std::make_shared<ui::Label>(gfx::Rect{20, 300, 335, 40});
        label->setText(text_);
        label->setTextColor(gfx::Color::white());
        label->setFont(gfx::Font::systemFont(28));
        root->addSubview(label);
        setView(root);
    }

private:
    gfx::Color colour_;
    std::string text_;
};

// Logs each delegate call as a name plus two controllers in three parallel vectors, so index i of
// calls, first and second all describe the same call. Hide calls carry one controller, so their
// second entry is nullptr.
struct Recorder : HSAirSideMenuViewControllerDelegate {
    std::vector<std::string> calls;
    std::vector<const ui::ViewController*> first, second;
    void willShowLeftViewController(HSAirSideMenuViewController&, ui::ViewController* l,
                                    ui::ViewController* f) override {
        record("willShow", l, f);
    }
    void didShowLeftViewController(HSAirSideMenuViewController&, ui::ViewController* l,
                                   ui::ViewController* f) override {
        record("didShow", l, f);
    }
    void willHideLeftViewController(HSAirSideMenuViewController&, ui::ViewController* c) override {
        record("willHide", c, nullptr);
    }
    void didHideLeftViewController(HSAirSideMenuViewController&, ui::ViewController* c) override {
        record("didHide", c, nullptr);
    }
    // Appends to all three vectors together, so they always stay the same length and can be
    // indexed in step.
    void record(const char* name, const ui::ViewController* a, const ui::ViewController* b) {
        calls.push_back(name);
        first.push_back(a);
        second.push_back(b);
    }
};

// Reads the 16 matrix entries as one run of doubles starting at m11, so it relies on Transform3D
// storing them contiguously. A tolerance of 1e-9 is used because a computed rotation rarely
// matches the expected one bit for bit.
bool near(const gfx::Transform3D& a, const gfx::Transform3D& b) {
    const double* x = &a.m11;
    const double* y = &b.m11;
    for (int i = 0; i < 16; ++i)
        if (std::abs(x[i] - y[i]) > 1e-9) return false;
    return true;
}

// Each test starts from the "centre" scenario with the container already loaded and the recorder
// installed before any show or hide call.
class HSAirSideMenuTest : public testsupport::ScenarioFixture {
protected:
    void SetUp() override {
        ScenarioFixture::SetUp();
        // The callback gets the scenario's screen. The cast filters it so that only an
        // HSAirSideMenuViewController is given the recorder as its delegate.
        ASSERT_NE(openScenario("HSAirSideMenuViewController", "centre", "",
                               [this](ui::ViewController& screen) {
                                   if (auto* made = dynamic_cast<HSAirSideMenuViewController*>(&screen))
                                       made->setDelegate(recorder);
                               }),
                  nullptr);
        // A fatal failure here ends SetUp, and gtest then skips the test body, so the tests can
        // use container, center and menu without checking them again.
        ASSERT_TRUE(runUntilScenarioReady());
        container = std::dynamic_pointer_cast<HSAirSideMenuViewController>(scenarioRoot());
        ASSERT_NE(container, nullptr);
        // Captured once after load, so later checks compare against these same pointers even while
        // the centre is out of the tree.
        center = container->centerViewController();
        menu = container->leftViewController();
    }

    // Built from the container's own constants, so the expectations follow any change to those
    // values instead of repeating numbers.
    gfx::Transform3D shownRight() const {
        return gfx::Transform3D::translation(HSAirSideMenuViewController::RightTranslationX, 0,
                                             HSAirSideMenuViewController::RightTranslationZ);
    }
    // Rotation by AirImageAngle about the y axis (0, 1, 0), which is where the picture should rest
    // with the menu open.
    gfx::Transform3D shownPicture() const {
        return gfx::Transform3D::rotation(HSAirSideMenuViewController::AirImageAngle, 0, 1, 0);
    }
    // State after load or after a finished hide: the centre is a child controller again, it is the
    // frontmost subview, it fills the bounds with flexible width and height, every transform is
    // back to identity, and both side views are transparent.
    void expectCentreLive() {
        EXPECT_EQ(center->parentViewController(), container.get());
        EXPECT_EQ(center->view()->superview(), container->view().get());
        EXPECT_EQ(container->view()->subviews().back(), center->view()) << "the live centre is in front";
        EXPECT_EQ(center->view()->frame(), container->view()->bounds());
        EXPECT_EQ(center->view()->autoresizingMask(), ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        EXPECT_TRUE(container->rightView()->layer()->transform().isIdentity());
        EXPECT_TRUE(container->airImageView()->layer()->transform().isIdentity());
        EXPECT_TRUE(container->leftView()->layer()->transform().isIdentity());
        EXPECT_EQ(container->rightView()->alpha(), 0);
        EXPECT_EQ(container->leftView()->alpha(), 0);
    }
    // State after a finished show: progress is exactly 1, the centre has left both the controller
    // tree and the view tree, and a non-empty picture has taken its place.
    void expectMenuShown() {
        EXPECT_EQ(container->turnProgress(), 1);
        EXPECT_EQ(center->parentViewController(), nullptr);
        EXPECT_EQ(center->view()->superview(), nullptr) << "the live centre is out of the tree";
        EXPECT_TRUE(container->airImageView()->image()) << "the centre's picture stands in for it";
        EXPECT_TRUE(near(container->rightView()->layer()->transform(), shownRight()));
        EXPECT_TRUE(near(container->airImageView()->layer()->transform(), shownPicture()));
        EXPECT_TRUE(near(container->leftView()->layer()->transform(), gfx::Transform3D::identity()));
        EXPECT_EQ(container->leftView()->alpha(), 1);
        EXPECT_EQ(container->rightView()->alpha(), 1);
    }

    core::Ref<ui::ViewController> center, menu;
    core::Ref<HSAirSideMenuViewController> container;
    // A fresh recorder for each test, because gtest builds a new fixture object per test.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(HSAirSideMenuTest, LoadsTheTreeWithTheMenuAt220PointsAndTheTurnsAboutTheirRightEdges) {
    // Container view: the wrapper, then the live centre in front.
    const auto& root = container->view();
    ASSERT_EQ(root->subviews().size(), 2u);
    EXPECT_EQ(root->subviews()[0], container->wrapperView());
    EXPECT_EQ(container->contentView()->superview(), container->wrapperView().get());
    EXPECT_EQ(container->leftView()->superview(), container->contentView().get());
    EXPECT_EQ(container->rightView()->superview(), container->contentView().get());
    EXPECT_EQ(container->airImageView()->superview(), container->rightView().get());
    EXPECT_EQ(container->leftView()->frame(), (gfx::Rect{0, 0, 220, 667}));
    EXPECT_EQ(container->rightView()->frame(), root->bounds());
    EXPECT_EQ(container->airImageView()->frame(), container->rightView()->bounds());
    // An anchor of (1, 0.5) puts the picture's pivot on its right edge at mid height. The left
    // view's x anchor of -3 on a 220-point width puts its pivot 660 points left of its own left
    // edge.
    EXPECT_EQ(container->airImageView()->layer()->anchorPoint(), (gfx::Point{1, 0.5}));
    EXPECT_EQ(container->leftView()->layer()->anchorPoint(), (gfx::Point{-3, 0.5}));
    // An m34 of -1/600 gives the children of these views perspective, as if seen from 600 points
    // away.
    EXPECT_DOUBLE_EQ(container->rightView()->layer()->sublayerTransform().m34, -1.0 / 600);
    EXPECT_DOUBLE_EQ(container->contentView()->layer()->sublayerTransform().m34, -1.0 / 600);
    expectCentreLive();
}

TEST_F(HSAirSideMenuTest, ShowPutsThePictureInPlaceOfTheCentreAndHideBringsTheCentreBack) {
    // willShow is sent at once, and didShow only after the animations finish.
    container->showLeftViewFromViewController(center.get(), nullptr);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"willShow"}));
    host().finishAnimations();
    expectMenuShown();
    ASSERT_EQ(recorder->calls, (std::vector<std::string>{"willShow", "didShow"}));
    // didShow carries the menu first and the centre second.
    EXPECT_EQ(recorder->first[1], menu.get());
    EXPECT_EQ(recorder->second[1], center.get());
    keepSnapshot("menu-open");

    bool completed = false;
    // The completion block must run once the hide animation ends, not before finishAnimations is
    // called.
    container->showCenterViewOnComplete([&] { completed = true; });
    host().finishAnimations();
    EXPECT_TRUE(completed);
    expectCentreLive();
    ASSERT_EQ(recorder->calls.size(), 4u);
    EXPECT_EQ(recorder->calls[2], "willHide");
    EXPECT_EQ(recorder->calls[3], "didHide");
    EXPECT_EQ(recorder->first[2], center.get()) << "the hide messages carry the centre, not the menu";
    EXPECT_EQ(recorder->first[3], center.get());
}

TEST_F(HSAirSideMenuTest, TheTurnMovesOnTheRunLoopsClock) {
    // Under the manual clock, the turn advances only as runFor moves time, so progress can be
    // sampled at a chosen moment.
    testsupport::ScopedManualClock clock;
    container->showLeftViewFromViewController(center.get(), nullptr);
    EXPECT_EQ(container->turnProgress(), 0);
    testsupport::runFor(HSAirSideMenuViewController::TurnDuration / 2);
    EXPECT_TRUE(container->isTurning());
    // At half the duration the bounds are 0.3 to 0.7 rather than exactly 0.5, which leaves room
    // for an easing curve.
    EXPECT_GT(container->turnProgress(), 0.3);
    EXPECT_LT(container->turnProgress(), 0.7);
    EXPECT_GT(container->leftView()->alpha(), 0.3) << "the menu fades in with the turn";
    testsupport::ScreenFixture::keepSnapshot("HSAirSideMenuViewController", "midTurn");
    // A further full duration (1.5 durations in all) is more than enough for the turn to end.
    testsupport::runFor(HSAirSideMenuViewController::TurnDuration);
    EXPECT_FALSE(container->isTurning());
    expectMenuShown();
}

// Shows do not add up: two shows in a row, or a show while the menu shows,
// leave the picture where one show does, and one hide brings the centre back.
TEST_F(HSAirSideMenuTest, ShowingTwiceDoesNotAddTheTranslationTwice) {
    container->showLeftViewFromViewController(center.get(), nullptr);
    container->showLeftViewFromViewController(center.get(), nullptr);
    host().finishAnimations();
    expectMenuShown();
    container->showLeftViewFromViewController(center.get(), nullptr);
    host().finishAnimations();
    expectMenuShown();
    container->showCenterViewOnComplete(nullptr);
    host().finishAnimations();
    expectCentreLive();
}

TEST_F(HSAirSideMenuTest, ASwipeToTheLeftOrATapOnThePictureHidesTheMenuASwipeToTheRightDoesNothing) {
    container->showLeftViewFromViewController(center.get(), nullptr);
    host().finishAnimations();
    // A right swipe on the picture must leave the menu fully open.
    host().swipe(*container->airImageView(), ui::SwipeDirectionRight);
    host().finishAnimations();
    EXPECT_EQ(container->turnProgress(), 1);
    host().swipe(*container->airImageView(), ui::SwipeDirectionLeft);
    host().finishAnimations();
    expectCentreLive();

    container->showLeftViewFromViewController(center.get(), nullptr);
    host().finishAnimations();
    // tapAt reports whether the tap was handled. (300, 333) lies right of the 220-point menu, at
    // mid height of the 667-point view.
    EXPECT_TRUE(host().tapAt({300, 333}));
    host().finishAnimations();
    expectCentreLive();
}

TEST_F(HSAirSideMenuTest, AScreenFindsItsContainerButNeverItself) {
    // The centre resolves to its container. The container itself and a screen with no parent both
    // give nullptr.
    EXPECT_EQ(airViewController(*center), container.get());
    EXPECT_EQ(airViewController(*container), nullptr);
    ColourScreen alone(gfx::Color::white(), "");
    EXPECT_EQ(airViewController(alone), nullptr);
}

TEST_F(HSAirSideMenuTest, ANewBackdropGoesBehindTheContentAndTheSameOneChangesNothing) {
    auto backdrop = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
    // The backdrop goes first among the wrapper's subviews, which puts it behind the content.
    container->setBackgroundView(backdrop);
    ASSERT_EQ(container->wrapperView()->subviews().front(), backdrop);
    container->setBackgroundView(backdrop);
    // Setting the same backdrop again must not add a duplicate, so the count stays at 2: the
    // backdrop and the content.
    EXPECT_EQ(container->wrapperView()->subviews().size(), 2u);
    container->view()->setNeedsLayout();
    host().layout();
    // After layout the 10 by 10 backdrop is stretched to the container's bounds.
    EXPECT_EQ(backdrop->frame(), container->view()->bounds());
    auto other = std::make_shared<ui::View>();
    // A different backdrop takes the front slot and detaches the previous one.
    container->setBackgroundView(other);
    EXPECT_EQ(backdrop->superview(), nullptr);
    EXPECT_EQ(container->wrapperView()->subviews().front(), other);
}

TEST_F(HSAirSideMenuTest, AScreensOwnSwipeCallsItsHandlerAndANilHandlerOnlyDetachesIt) {
    int swiped = 0;
    // Installs a right-swipe recognizer on the centre's own view, which calls the handler on each
    // recognised swipe.
    setAirSideMenuSwipeHander(*center, [&] { ++swiped; });
    auto recognizer = airSideMenuSwipeGestureRecognizer(*center);
    EXPECT_EQ(recognizer->view(), center->view().get());
    EXPECT_EQ(recognizer->direction(), ui::SwipeDirectionRight);
    host().swipe(*center->view(), ui::SwipeDirectionRight);
    EXPECT_EQ(swiped, 1);

    // Setting a nil handler only removes the recognizer from its view; the stored handler stays,
    // as the next check shows.
    setAirSideMenuSwipeHander(*center, nullptr);
    EXPECT_EQ(recognizer->view(), nullptr);
    EXPECT_TRUE(airSideMenuSwipeHander(*center)) << "the handler stays stored";
    host().swipe(*center->view(), ui::SwipeDirectionRight);
    // The count stays at 1 because the detached recognizer no longer sees the swipe.
    EXPECT_EQ(swiped, 1);
    setAirSideMenuSwipeHander(*center, [&] { swiped += 10; });
    // Setting a handler again reattaches the same recognizer object rather than making a new one.
    EXPECT_EQ(airSideMenuSwipeGestureRecognizer(*center), recognizer);
    EXPECT_EQ(recognizer->view(), center->view().get());
}

TEST(HSAirSideMenuDeath, AContainerWithoutAMenuStopsWhenItsViewLoads) {
    // The threadsafe style re-runs the test binary for the death statement instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ui::HeadlessHost host;
            auto container = HSAirSideMenuViewController::initWithRootViewController(
                std::make_shared<ColourScreen>(gfx::Color::white(), ""));
            container->view();
        },
        "Invalid left view controller");
}

}  // namespace
