// The controls: their states, their actions and their drawing (pixel
// probes), driven through the headless host.
#include <gtest/gtest.h>

#include "platform/core/Timer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/Probe.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

using uitest::colorAt;
using uitest::colorNear;

class ControlTest : public testing::Test {
protected:
    ui::HeadlessHost host;
    core::Ref<ui::ViewController> controller = std::make_shared<ui::ViewController>();
    core::Ref<ui::Window> window;

    ui::View& root() {
        if (!window) window = host.makeWindow(controller);
        return *controller->view();
    }
};

// ---- activity indicator ----------------------------------------------------

TEST_F(ControlTest, ActivityIndicatorStylesSizeItAndStartStopShowAndHideIt) {
    ui::ActivityIndicatorView large(ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(large.frame().size, (gfx::Size{37, 37}));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_EQ(spinner->frame().size, (gfx::Size{20, 20}));
    spinner->setCenter({100, 100});
    spinner->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame(), (gfx::Rect{81.5, 81.5, 37, 37}));  // resized about its centre

    EXPECT_TRUE(spinner->hidesWhenStopped());
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isHidden());

    // With hidesWhenStopped off, a stopped indicator stays where it is shown.
    spinner->setHidesWhenStopped(false);
    spinner->setHidden(false);
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlTest, ActivityIndicatorTurnsOnlyWhileAnimatingInAWindow) {
    testsupport::ScopedManualClock clock;
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    spinner->startAnimating();
    testsupport::runFor(0.5);
    EXPECT_EQ(spinner->phase(), 0);  // not in a window: no timer
    root().addSubview(spinner);
    testsupport::runFor(0.26);
    EXPECT_EQ(spinner->phase(), 3);  // twelve steps a second
    spinner->stopAnimating();
    int stoppedAt = spinner->phase();
    testsupport::runFor(0.5);
    EXPECT_EQ(spinner->phase(), stoppedAt);
}

TEST_F(ControlTest, ActivityIndicatorDrawsItsSpokesInItsColour) {
    auto back = std::make_shared<ui::View>(gfx::Rect{0, 0, 60, 60});
    back->setBackgroundColor(gfx::Color::black());
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter({30, 30});
    back->addSubview(spinner);
    spinner->startAnimating();
    auto image = back->snapshot(2);
    uitest::keepSnapshot(image, "activity-indicator");
    // The brightest spoke points up, in white; the centre stays empty.
    EXPECT_TRUE(colorNear(colorAt(image, 30, 30 - 14), gfx::Color::white(), 0.1));
    EXPECT_TRUE(colorNear(colorAt(image, 30, 30), gfx::Color::black()));
    spinner->setColor(gfx::Color{1, 0, 0, 1});
    image = back->snapshot(2);
    EXPECT_TRUE(colorNear(colorAt(image, 30, 30 - 14), gfx::Color{1, 0, 0, 1}, 0.1));
    // Stopped (and so hidden), nothing is drawn.
    spinner->stopAnimating();
    image = back->snapshot(2);
    EXPECT_TRUE(colorNear(colorAt(image, 30, 30 - 14), gfx::Color::black()));
}

TEST_F(ControlTest, ActivityIndicatorFromAnInterfaceFile) {
    auto object = core::Class::named("ui::ActivityIndicatorView");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ui::Nib::classForElement("activityIndicatorView"), std::optional<std::string>("ui::ActivityIndicatorView"));
    ui::ActivityIndicatorView spinner;
    spinner.setValueForKey(core::Value("whiteLarge"), "activityIndicatorViewStyle");
    EXPECT_EQ(spinner.activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner.setValueForKey(core::Value(true), "animating");
    EXPECT_TRUE(spinner.isAnimating());
}

}  // namespace
