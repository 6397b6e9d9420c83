// The controls: their states, their actions and their drawing (pixel
// probes), driven through the headless host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "platform/core/threads/Timer.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/ControlDrivers.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "tests/platform/ui/Probe.h"
#include "tests/support/RunLoopDrivers.h"

namespace uitest {

// A screen that counts the value-changed actions of its controls.
class ValueController : public ui::ViewController {
    CORE_OBJECT(ValueController)
public:
    // Records each sender so the tests can count value-changed deliveries and check which control
    // sent each one.
    void changed(core::Object* sender) { senders.push_back(sender); }
    std::vector<core::Object*> senders;
};

}  // namespace uitest

// Registers changed: on ValueController's class, so targets added by name and the interface file's
// action attribute can reach it.
CORE_DEFINE_CLASS(uitest::ValueController, ui::ViewController, [](core::ClassBuilder<uitest::ValueController>& c) {
    ui::registerAction(c, "changed:", &uitest::ValueController::changed);
})

namespace {

using uitest::colorAt;
using uitest::colorNear;

class ControlTest : public testing::Test {
protected:
    ui::HeadlessHost host;
    core::Ref<uitest::ValueController> controller = std::make_shared<uitest::ValueController>();
    core::Ref<ui::Window> window;

    // The window is made on first use; the key and wheel tests below later read this same window
    // field.
    ui::View& root() {
        if (!window) window = host.makeWindow(controller);
        return *controller->view();
    }
};

// ---- activity indicator ----------------------------------------------------

TEST_F(ControlTest, ActivityIndicatorStylesSizeItAndStartStopShowAndHideIt) {
    ui::ActivityIndicatorView large(ui::ActivityIndicatorViewStyle::WhiteLarge);
    // WhiteLarge gives a 37 by 37 frame and Gray a 20 by 20 one, whatever frame the caller might
    // expect.
    EXPECT_EQ(large.frame().size, (gfx::Size{37, 37}));
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_EQ(spinner->frame().size, (gfx::Size{20, 20}));
    spinner->setCenter({100, 100});
    // The restyle keeps the centre at (100, 100): 100 minus half of 37 gives the 81.5 origin
    // checked below.
    spinner->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(spinner->frame(), (gfx::Rect{81.5, 81.5, 37, 37}));  // resized about its centre

    // hidesWhenStopped is on by default, so a new, stopped indicator starts hidden and
    // startAnimating unhides it.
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
    // Unhide by hand first, since the earlier stop left the indicator hidden.
    spinner->setHidden(false);
    spinner->startAnimating();
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isHidden());
}

TEST_F(ControlTest, ActivityIndicatorTurnsOnlyWhileAnimatingInAWindow) {
    // The manual clock makes runFor advance time deterministically, so the phase counts below are
    // exact.
    testsupport::ScopedManualClock clock;
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    spinner->startAnimating();
    testsupport::runFor(0.5);
    EXPECT_EQ(spinner->phase(), 0);  // not in a window: no timer
    root().addSubview(spinner);
    // 0.26 s at twelve steps a second is 3.12 steps, so three whole steps have passed since the
    // spinner joined the window.
    testsupport::runFor(0.26);
    EXPECT_EQ(spinner->phase(), 3);  // twelve steps a second
    spinner->stopAnimating();
    // The phase at the moment of stopping; further time must not move it.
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
    // The snapshot is taken at scale 2, while the probes are given in the view's own points.
    auto image = back->snapshot(2);
    testsupport::keepSnapshot(image, "activity-indicator");
    // The brightest spoke points up, in white; the centre stays empty.
    EXPECT_TRUE(colorNear(colorAt(image, 30, 30 - 14), gfx::Color::white(), 0.1));
    EXPECT_TRUE(colorNear(colorAt(image, 30, 30), gfx::Color::black()));
    spinner->setColor(gfx::Color{1, 0, 0, 1});
    image = back->snapshot(2);
    EXPECT_TRUE(colorNear(colorAt(image, 30, 30 - 14), gfx::Color{1, 0, 0, 1}, 0.1));
    // Stopped (and so hidden), nothing is drawn.
    spinner->stopAnimating();
    image = back->snapshot(2);
    // The same probe as before now reads black, because the stopped indicator is hidden and draws
    // no spokes.
    EXPECT_TRUE(colorNear(colorAt(image, 30, 30 - 14), gfx::Color::black()));
}

TEST_F(ControlTest, ControlsFromAnInterfaceFile) {
    const char* text = R"(<interface>
  <view frame="0 0 375 667">
    <activityIndicatorView frame="10 10 20 20" activityIndicatorViewStyle="whiteLarge" hidesWhenStopped="NO"/>
    <slider frame="10 40 300 31" maximumValue="600" value="120" action="changed:" event="valueChanged"/>
    <segmentedControl frame="10 80 300 29" segmentTitles="Les podcasts|A propos" selectedSegmentIndex="1"/>
    <datePicker frame="0 400 375 216" datePickerMode="date"/>
    <switch frame="10 120 51 31" on="YES"/>
    <pageControl frame="0 160 375 37" numberOfPages="3" currentPage="2"/>
    <progressView frame="10 200 300 2" progress="0.5"/>
  </view>
</interface>)";
    auto nib = ui::Nib::nibWithContents(text, "Controls.ui.xml", nullptr);
    core::ErrorPtr error;
    // Failures come back through the error out-parameter; the assert below prints its description
    // when one is set.
    auto objects = nib->instantiate(controller.get(), &error);
    ASSERT_FALSE(error) << error->localizedDescription();
    // The file holds one top-level view, and its seven children come back in document order, which
    // the indices below rely on.
    ASSERT_EQ(objects.size(), 1u);
    auto root = std::dynamic_pointer_cast<ui::View>(objects.front());
    const auto& views = root->subviews();
    ASSERT_EQ(views.size(), 7u);
    auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(views[0].get());
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_FALSE(spinner->hidesWhenStopped());
    auto* slider = dynamic_cast<ui::Slider*>(views[1].get());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 120);
    // The action name from the file is registered for the valueChanged event.
    EXPECT_EQ(slider->actionsForControlEvent(ui::ControlEventValueChanged), std::vector<std::string>{"changed:"});
    auto* segments = dynamic_cast<ui::SegmentedControl*>(views[2].get());
    ASSERT_NE(segments, nullptr);
    EXPECT_EQ(segments->numberOfSegments(), 2u);
    // segmentTitles is split on the bar character into two titles.
    EXPECT_EQ(segments->titleForSegmentAtIndex(1), "A propos");
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(dynamic_cast<ui::DatePicker&>(*views[3]).datePickerMode(), ui::DatePickerMode::Date);
    EXPECT_TRUE(dynamic_cast<ui::Switch&>(*views[4]).isOn());
    EXPECT_EQ(dynamic_cast<ui::PageControl&>(*views[5]).currentPage(), 2);
    EXPECT_EQ(dynamic_cast<ui::ProgressView&>(*views[6]).progress(), 0.5);
}

// ---- slider -----------------------------------------------------------------

TEST_F(ControlTest, SliderPinsItsValueAndItsRange) {
    ui::Slider slider({0, 0, 200, 31});
    // The maximum is raised to 300 first; the minimum stays at its default, which the -5 case
    // below shows to be 0.
    slider.setMaximumValue(300);
    slider.setValue(120);
    EXPECT_EQ(slider.value(), 120);
    slider.setValue(400);
    EXPECT_EQ(slider.value(), 300);
    slider.setValue(-5);
    EXPECT_EQ(slider.value(), 0);
    // 250 fits the current range of 0 to 300 but not the new maximum of 100.
    slider.setValue(250);
    slider.setMaximumValue(100);  // the value follows the range
    EXPECT_EQ(slider.value(), 100);
    slider.setMinimumValue(150);  // a minimum above the maximum raises it
    EXPECT_EQ(slider.maximumValue(), 150);
    // The value, pinned to 100 before, is raised again to the new floor of 150.
    EXPECT_EQ(slider.value(), 150);
}

TEST_F(ControlTest, MovingTheSliderSendsValueChangedContinuouslyOrOnceAtTheEnd) {
    // The same scenario runs twice; senders is cleared each round and the slider removed at its
    // end, so the rounds stay apart.
    for (bool continuous : {true, false}) {
        SCOPED_TRACE(continuous ? "continuous" : "not continuous");
        controller->senders.clear();
        auto slider = std::make_shared<ui::Slider>(gfx::Rect{20, 100, 228, 31});
        slider->setMaximumValue(600);  // a position in whole seconds
        slider->setContinuous(continuous);
        slider->addTarget(controller, "changed:", ui::ControlEventValueChanged);
        root().addSubview(slider);
        // moveSlider drags the thumb through the host toward value 450; the drag lands near it
        // rather than exactly on it, hence the tolerance of 1 below.
        ASSERT_TRUE(ui::testing::moveSlider(host, *slider, 450));
        EXPECT_NEAR(slider->value(), 450, 1);
        if (continuous)
            EXPECT_GT(controller->senders.size(), 3u);
        else
            EXPECT_EQ(controller->senders.size(), 1u);
        EXPECT_EQ(controller->senders.back(), slider.get());
        // Setting the value from code sends nothing.
        std::size_t before = controller->senders.size();
        slider->setValue(10);
        EXPECT_EQ(controller->senders.size(), before);
        // A disabled slider does not move.
        slider->setEnabled(false);
        ui::testing::moveSlider(host, *slider, 500);
        EXPECT_EQ(slider->value(), 10);
        // Detach, so the next round's drag finds only its own slider under the pointer.
        slider->removeFromSuperview();
    }
}

TEST_F(ControlTest, SliderDrawsTheMinimumTrackLeftOfTheThumb) {
    auto slider = std::make_shared<ui::Slider>(gfx::Rect{0, 0, 228, 31});
    slider->setBackgroundColor(gfx::Color::white());
    slider->setMinimumTrackTintColor(gfx::Color{1, 0, 0, 1});
    slider->setMaximumTrackTintColor(gfx::Color{0, 0, 1, 1});
    // At 0.5 the thumb sits between the two track probes at x 40 and x 190.
    slider->setValue(0.5);
    auto image = slider->snapshot(2);
    testsupport::keepSnapshot(image, "slider");
    // y 15.5 is the vertical middle of the 31-point frame, on the track line.
    EXPECT_TRUE(colorNear(colorAt(image, 40, 15.5), gfx::Color{1, 0, 0, 1}, 0.15));
    EXPECT_TRUE(colorNear(colorAt(image, 190, 15.5), gfx::Color{0, 0, 1, 1}, 0.15));
    // The white thumb covers the track at its own x, so the probe there sees neither tint.
    EXPECT_TRUE(colorNear(colorAt(image, slider->xForValue(0.5), 15.5), gfx::Color::white()));  // the thumb
}

// ---- switch, page control, progress ------------------------------------------

TEST_F(ControlTest, SwitchFlipsOnATapAndTellsItsTarget) {
    auto toggle = std::make_shared<ui::Switch>(gfx::Rect{20, 100, 10, 10});
    // The requested 10 by 10 size is replaced by the switch's fixed 51 by 31.
    EXPECT_EQ(toggle->frame().size, (gfx::Size{51, 31}));
    toggle->addTarget(controller, "changed:", ui::ControlEventValueChanged);
    root().addSubview(toggle);
    // A tap through the host counts as a user change and sends valueChanged; setOn from code below
    // sends nothing.
    ASSERT_TRUE(host.tap(*toggle));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(controller->senders.size(), 1u);
    toggle->setOn(false);  // from code: no action
    EXPECT_EQ(controller->senders.size(), 1u);
    // Disabled, the switch neither flips on a tap nor sends.
    toggle->setEnabled(false);
    host.tap(*toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(controller->senders.size(), 1u);

    toggle->setOn(true);
    toggle->setOnTintColor(gfx::Color{1, 0, 0, 1});
    // In the 51 by 31 switch that is on, the thumb's centre is 15.5 from the right edge, while x 8
    // falls on the track in the on tint.
    auto image = toggle->snapshot(2);
    EXPECT_TRUE(colorNear(colorAt(image, 8, 15.5), gfx::Color{1, 0, 0, 1}));       // the track, left of the thumb
    EXPECT_TRUE(colorNear(colorAt(image, 51 - 15.5, 15.5), gfx::Color::white()));  // the thumb on the right
}

// ---- handlers from code ---------------------------------------------------------

TEST_F(ControlTest, HandlersHearTheirEventsInOrderWithTheNamedActionsUntilRemoved) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{20, 100, 100, 44});
    root().addSubview(button);
    std::vector<std::string> heard;
    // addHandler returns a token, checked below to be nonzero, which is later used to remove this
    // one handler.
    auto first = button->addHandler(ui::ControlEventTouchUpInside, [&](ui::Control& sender) {
        EXPECT_EQ(&sender, button.get());
        heard.push_back("first");
    });
    button->addTarget(controller, "changed:", ui::ControlEventTouchUpInside);
    // One handler may listen to several events through the bit mask, so this one runs on touch
    // down and again on touch up inside.
    button->addHandler(ui::ControlEventTouchUpInside | ui::ControlEventTouchDown,
                       [&](ui::Control&) { heard.push_back("second"); });
    // Registered only for valueChanged, which a tap never sends, so this handler must never run.
    button->addHandler(ui::ControlEventValueChanged, [&](ui::Control&) { heard.push_back("never"); });
    EXPECT_NE(first, 0u);

    // On the up, the handlers run in the order they were added: first, then second.
    ASSERT_TRUE(host.tap(*button));
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "first", "second"}));  // down, then up inside
    ASSERT_EQ(controller->senders.size(), 1u);
    EXPECT_EQ(controller->senders[0], button.get());
    // Handlers have no name; they still count as something that listens.
    EXPECT_EQ(button->actionsForControlEvent(ui::ControlEventTouchUpInside), std::vector<std::string>{"changed:"});
    // ValueChanged has only the unnamed handler and no named target, yet it still counts as having
    // actions.
    EXPECT_TRUE(button->hasActionsForControlEvent(ui::ControlEventValueChanged));
    EXPECT_FALSE(button->hasActionsForControlEvent(ui::ControlEventEditingChanged));

    // Removing targets by name leaves the handlers; a token removes its own.
    button->removeTarget(nullptr, "", ui::ControlEventAllEvents);
    button->removeHandler(first);
    button->removeHandler(first);  // twice: nothing
    heard.clear();
    ASSERT_TRUE(host.tap(*button));
    // Only the two-event handler is left, running once on the down and once on the up.
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "second"}));
    EXPECT_EQ(controller->senders.size(), 1u);
}

TEST_F(ControlTest, AHandlerCapturingItsOwnerWeaklyLetsTheOwnerGo) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{20, 100, 100, 44});
    root().addSubview(button);
    int calls = 0;
    {
        // The owner lives only inside this block, and the handler holds just a weak reference, so
        // the button does not keep it alive.
        auto owner = std::make_shared<uitest::ValueController>();
        std::weak_ptr<uitest::ValueController> weak = owner;
        button->addHandler(ui::ControlEventTouchUpInside, [weak, &calls](ui::Control& sender) {
            // lock yields null once the owner is destroyed, which turns the handler into a no-op.
            if (auto o = weak.lock()) {
                o->changed(&sender);
                ++calls;
            }
        });
        ASSERT_TRUE(host.tap(*button));
        EXPECT_EQ(owner->senders.size(), 1u);
    }
    ASSERT_TRUE(host.tap(*button));  // the owner is gone: nothing to call
    // Counted only for the first tap, while the owner was still alive.
    EXPECT_EQ(calls, 1);
}

TEST_F(ControlTest, AnActionsClassFunctionCalledOutsideASendDoesNothing) {
    // The target and the sender never travel in the class function's
    // argument: a value that looks like an address reaches nothing.
    const core::Class& cls = controller->objectClass();
    ASSERT_TRUE(ui::classAnswersAction(cls, "changed:"));
    // The controller's address as an integer, passed twice in the array; the call must still leave
    // senders empty.
    auto address = static_cast<long long>(reinterpret_cast<std::uintptr_t>(controller.get()));
    cls.callClassFunction(ui::actionFunctionName("changed:"), core::Value(core::Array{address, address}));
    EXPECT_TRUE(controller->senders.empty());
    // Sent, it reaches its target with its sender.
    auto sender = std::make_shared<ui::Button>();
    // sendActionToTarget returns whether the target answered the action; the unknown name below
    // gives false.
    EXPECT_TRUE(ui::sendActionToTarget("changed:", *controller, sender.get()));
    ASSERT_EQ(controller->senders.size(), 1u);
    EXPECT_EQ(controller->senders[0], sender.get());
    EXPECT_FALSE(ui::sendActionToTarget("unknown:", *controller, sender.get()));
}

TEST_F(ControlTest, AnEmptyHandlerIsAProgrammingError) {
    auto button = std::make_shared<ui::Button>();
    // EXPECT_DEATH runs the call in a child process and matches the message it dies with.
    EXPECT_DEATH(button->addHandler(ui::ControlEventTouchUpInside, nullptr), "a control's handler must be a function");
}

// The driver's tap lands in the part of a control that its clipping
// ancestors leave visible, each cutting it on its own axis here.
TEST_F(ControlTest, TapReachesAControlPartlyCutOffByClippingAncestors) {
    auto outer = std::make_shared<ui::View>(gfx::Rect{0, 100, 55, 60});
    outer->setClipsToBounds(true);  // cuts the switch at x = 55
    auto inner = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, 20});
    inner->setClipsToBounds(true);  // cuts it at y = 20
    // The switch becomes 51 by 31 at x 40, so only x 40 to 55 and y 0 to 20 stay visible, and the
    // tap must land inside that patch.
    auto toggle = std::make_shared<ui::Switch>(gfx::Rect{40, 0, 10, 10});
    toggle->addTarget(controller, "changed:", ui::ControlEventValueChanged);
    inner->addSubview(toggle);
    outer->addSubview(inner);
    root().addSubview(outer);
    ASSERT_TRUE(host.tap(*toggle));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(controller->senders.size(), 1u);
    // Cut off entirely: no tap.
    toggle->setFrame({80, 0, 51, 31});
    EXPECT_FALSE(host.tap(*toggle));
    EXPECT_EQ(controller->senders.size(), 1u);
}

TEST_F(ControlTest, PageControlStepsTowardsTheTapAndPinsItsPage) {
    auto dots = std::make_shared<ui::PageControl>(gfx::Rect{0, 600, 375, 37});
    dots->setNumberOfPages(4);
    // 9 is out of range for four pages, so it is pinned to the last page, 3.
    dots->setCurrentPage(9);
    EXPECT_EQ(dots->currentPage(), 3);
    dots->setCurrentPage(1);
    dots->addTarget(controller, "changed:", ui::ControlEventValueChanged);
    root().addSubview(dots);
    // Tap the centre of page 3's dot, converted to window coordinates; from page 1 the control
    // moves a single page, to 2, not straight to 3.
    host.tapAt(dots->convertPointToView(dots->rectForPage(3).center(), nullptr));
    EXPECT_EQ(dots->currentPage(), 2);  // one step towards the tap
    // A point near the left edge lies left of the current page, so the control steps back one, to
    // 1.
    host.tapAt(dots->convertPointToView({10, 18}, nullptr));
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_EQ(controller->senders.size(), 2u);
    // Shrinking to one page pins the current page to 0.
    dots->setNumberOfPages(1);
    EXPECT_EQ(dots->currentPage(), 0);

    auto drawn = std::make_shared<ui::PageControl>(gfx::Rect{0, 0, 100, 37});
    drawn->setBackgroundColor(gfx::Color::black());
    drawn->setNumberOfPages(3);
    drawn->setCurrentPage(1);
    drawn->setCurrentPageIndicatorTintColor(gfx::Color{1, 0, 0, 1});
    auto image = drawn->snapshot(2);
    // y 18.5 is the vertical middle of the 37-point frame, where the dots are probed.
    EXPECT_TRUE(colorNear(colorAt(image, drawn->rectForPage(1).midX(), 18.5), gfx::Color{1, 0, 0, 1}));
    // A page that is not current is drawn in the grey of white 0.3 against the black background.
    EXPECT_TRUE(colorNear(colorAt(image, drawn->rectForPage(0).midX(), 18.5), gfx::Color::colorWithWhite(0.3), 0.08));
}

TEST_F(ControlTest, ProgressViewFillsItsShareFromTheLeft) {
    auto bar = std::make_shared<ui::ProgressView>(gfx::Rect{0, 0, 100, 2});
    // Progress is pinned to 1 at most.
    bar->setProgress(1.7);
    EXPECT_EQ(bar->progress(), 1);
    bar->setProgress(0.25);
    bar->setProgressTintColor(gfx::Color{1, 0, 0, 1});
    bar->setTrackTintColor(gfx::Color{0, 0, 1, 1});
    auto image = bar->snapshot(2);
    // At 0.25 the fill covers 25 of the 100 points: x 20 falls inside it and x 30 on the track.
    EXPECT_TRUE(colorNear(colorAt(image, 20, 1), gfx::Color{1, 0, 0, 1}));
    EXPECT_TRUE(colorNear(colorAt(image, 30, 1), gfx::Color{0, 0, 1, 1}));
}

// ---- segmented control --------------------------------------------------------

TEST_F(ControlTest, PressingASegmentSelectsItOnceAndSkipsDisabledSegments) {
    auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Les podcasts", "A propos"});
    segments->setFrame({20, 200, 280, 29});
    // Start at segment 0, so pressing segment 1 is a real change.
    segments->setSelectedSegmentIndex(0);
    segments->addTarget(controller, "changed:", ui::ControlEventValueChanged);
    root().addSubview(segments);
    ASSERT_TRUE(ui::testing::pressSegment(host, *segments, 1));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(controller->senders.size(), 1u);
    ui::testing::pressSegment(host, *segments, 1);  // already selected: nothing
    EXPECT_EQ(controller->senders.size(), 1u);
    // The two-argument form disables segment 0 alone; pressing it leaves the selection at 1 and
    // sends nothing.
    segments->setEnabled(false, 0);
    ui::testing::pressSegment(host, *segments, 0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    segments->setEnabled(true, 0);
    segments->setEnabled(false);  // the whole control
    ui::testing::pressSegment(host, *segments, 0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(controller->senders.size(), 1u);
    // NoSegment reads back as -1 and clears the selection without the range check failing.
    segments->setSelectedSegmentIndex(ui::SegmentedControl::NoSegment);
    EXPECT_EQ(segments->selectedSegmentIndex(), -1);
}

TEST_F(ControlTest, SegmentedControlDrawsTheSelectedSegmentInItsTint) {
    auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"A", "B"});
    segments->setFrame({0, 0, 200, 29});
    segments->setBackgroundColor(gfx::Color::white());
    segments->setTintColor(gfx::Color{1, 0, 0, 1});
    segments->setSelectedSegmentIndex(1);
    auto image = segments->snapshot(2);
    testsupport::keepSnapshot(image, "segmented-control");
    // In the 200-point control with two segments, x 130 lies in segment 1 and x 30 in segment 0.
    EXPECT_TRUE(colorNear(colorAt(image, 130, 6), gfx::Color{1, 0, 0, 1}));  // selected: filled
    EXPECT_TRUE(colorNear(colorAt(image, 30, 6), gfx::Color::white()));      // the other: outlined only
    // y 0.6 sits on segment 0's thin outline in the tint; the wider tolerance of 0.3 allows for
    // the outline blending with the white.
    EXPECT_TRUE(colorNear(colorAt(image, 30, 0.6), gfx::Color{1, 0, 0, 1}, 0.3));
}

TEST_F(ControlTest, SegmentIndexOutOfRangeIsAProgrammingError) {
    ui::SegmentedControl segments(std::vector<std::string>{"A", "B"});
    // The pattern escapes the parentheses because EXPECT_DEATH reads it as a regular expression.
    EXPECT_DEATH(segments.setSelectedSegmentIndex(2), "selected segment 2 out of range \\(2 segments\\)");
    EXPECT_DEATH(segments.titleForSegmentAtIndex(5), "segment 5 out of range");
}

// ---- date picker -------------------------------------------------------------

TEST_F(ControlTest, PickingADateTurnsTheWheelsAndStopsAtTheMaximum) {
    auto picker = std::make_shared<ui::DatePicker>(gfx::Rect{0, 400, 375, 216});
    picker->setDatePickerMode(ui::DatePickerMode::Date);
    core::Date today{1418558400.0};  // 14 December 2014, noon UTC
    picker->setDate(today);
    // The maximum equals the starting date, so every later pick has to be earlier.
    picker->setMaximumDate(today);
    picker->addTarget(controller, "changed:", ui::ControlEventValueChanged);
    root().addSubview(picker);

    core::Date birthday{644500800.0};  // 4 June 1990, noon UTC
    // pickDate turns the wheels through the host and returns false when the picker cannot reach
    // the date, as the check past the maximum shows.
    ASSERT_TRUE(ui::testing::pickDate(host, *picker, birthday));
    auto wheels = picker->wheels();
    ASSERT_EQ(wheels.size(), 3u);
    // Date mode shows three wheels: day, month spelled out, and year.
    EXPECT_EQ(wheels[0].text, "4");
    EXPECT_EQ(wheels[1].text, "juin");
    EXPECT_EQ(wheels[2].text, "1990");
    EXPECT_FALSE(controller->senders.empty());
    EXPECT_EQ(controller->senders.back(), picker.get());

    // Beyond the maximum the wheels stop at it.
    EXPECT_FALSE(ui::testing::pickDate(host, *picker, core::Date{1500000000.0}));
    EXPECT_EQ(picker->date(), today);
    picker->setDate(core::Date{1600000000.0});  // from code, pinned as well
    EXPECT_EQ(picker->date(), today);
}

// On a desktop the keys turn the selected wheel (the year until another is
// chosen, ten years a page) and the mouse wheel the wheel under the
// pointer, a row a notch; the rows move at once and "value changed" comes
// once, when the wheel rests.
TEST_F(ControlTest, TheKeysAndTheMouseWheelTurnAPickersWheels) {
    using Key = ui::DatePicker::Key;
    auto picker = std::make_shared<ui::DatePicker>(gfx::Rect{0, 400, 375, 216});
    picker->setDatePickerMode(ui::DatePickerMode::Date);
    core::Date today{1418558400.0};  // 14 December 2014, noon UTC
    picker->setDate(today);
    picker->setMaximumDate(today);
    picker->addTarget(controller, "changed:", ui::ControlEventValueChanged);
    root().addSubview(picker);
    EXPECT_FALSE(ui::DatePicker::sendKey(*window, Key::Up)) << "not before it has the keys";
    // Keys reach the picker only once it is first responder.
    ASSERT_TRUE(picker->becomeFirstResponder());

    struct Step {
        Key key;
        const char* day;
        const char* month;
        const char* year;
    };
    // Each row is the state after one key: with the year selected, PageUp goes back ten years and
    // Up one; Left selects the next wheel to the left, and at the day wheel a further Left stays
    // there.
    for (const Step& step : std::vector<Step>{{Key::PageUp, "14", "décembre", "2004"},
                                              {Key::PageUp, "14", "décembre", "1994"},
                                              {Key::Up, "14", "décembre", "1993"},
                                              {Key::Down, "14", "décembre", "1994"},
                                              {Key::PageDown, "14", "décembre", "2004"},
                                              {Key::Left, "14", "décembre", "2004"},
                                              {Key::Up, "14", "novembre", "2004"},
                                              {Key::Left, "14", "novembre", "2004"},
                                              {Key::Left, "14", "novembre", "2004"},
                                              {Key::Down, "15", "novembre", "2004"}}) {
        SCOPED_TRACE(std::string(step.day) + " " + step.month + " " + step.year);
        EXPECT_TRUE(ui::DatePicker::sendKey(*window, step.key));
        auto wheels = picker->wheels();
        ASSERT_EQ(wheels.size(), 3u);
        EXPECT_EQ(wheels[0].text, step.day);
        EXPECT_EQ(wheels[1].text, step.month);
        EXPECT_EQ(wheels[2].text, step.year);
    }
    EXPECT_TRUE(controller->senders.empty()) << "nothing sent while the wheel turns";
    // runUntil drives the run loop, with a limit of 30, until the wheel rests and valueChanged
    // arrives once for all ten keys.
    ASSERT_TRUE(testsupport::runUntil([&] { return !controller->senders.empty(); }, 30));
    EXPECT_EQ(controller->senders.size(), 1u);

    // The mouse wheel over the year: up three notches, then far down,
    // where the wheel stops at the maximum.
    gfx::Point overYear = picker->convertPointToView({340, 108}, window.get());
    // Negative deltas turn the year back: three notches from 2004 give 2001.
    EXPECT_TRUE(ui::DatePicker::sendWheel(*window, overYear, -3 * ui::DatePicker::WheelNotch));
    EXPECT_EQ(picker->wheels()[2].text, "2001");
    // Forty notches forward would pass the maximum, so the picker stops at today.
    EXPECT_TRUE(ui::DatePicker::sendWheel(*window, overYear, 40 * ui::DatePicker::WheelNotch));
    EXPECT_EQ(picker->date(), today);
    ASSERT_TRUE(testsupport::runUntil([&] { return controller->senders.size() == 2; }, 30));
    EXPECT_FALSE(ui::DatePicker::sendWheel(*window, {10, 10}, ui::DatePicker::WheelNotch)) << "no picker there";
}

// ---- refresh control ---------------------------------------------------------

TEST_F(ControlTest, RefreshControlStartsOncePerPullAndEndsFromCode) {
    auto refresh = std::make_shared<ui::RefreshControl>();
    refresh->addTarget(controller, "changed:", ui::ControlEventValueChanged);
    std::vector<bool> room;
    // The handler records every change of refreshing state, whether from a pull or from code.
    refresh->setRefreshingChangedHandler([&](bool on) { room.push_back(on); });
    root().addSubview(refresh);

    // Short of the trigger distance, a pull does not start refreshing.
    refresh->pulledBy(40);
    EXPECT_FALSE(refresh->isRefreshing());
    refresh->pulledBy(ui::RefreshControl::TriggerDistance + 5);
    EXPECT_TRUE(refresh->isRefreshing());
    refresh->pulledBy(ui::RefreshControl::TriggerDistance + 30);  // the same pull: no second start
    EXPECT_EQ(controller->senders.size(), 1u);
    refresh->endRefreshing();
    refresh->pulledBy(ui::RefreshControl::TriggerDistance + 40);  // still held after the end
    EXPECT_FALSE(refresh->isRefreshing());
    // Ending the drag re-arms the control, so the next pull past the trigger starts again.
    refresh->dragEnded();
    refresh->pulledBy(ui::RefreshControl::TriggerDistance + 1);  // a new pull
    EXPECT_TRUE(refresh->isRefreshing());
    EXPECT_EQ(controller->senders.size(), 2u);
    refresh->endRefreshing();
    refresh->dragEnded();

    // From code: no action, the room still opens and closes.
    refresh->beginRefreshing();
    refresh->endRefreshing();
    EXPECT_EQ(controller->senders.size(), 2u);
    // Three begin and end pairs: two from pulls and one from code.
    EXPECT_EQ(room, (std::vector<bool>{true, false, true, false, true, false}));
}

// ---- button and label ----------------------------------------------------------

class HighlightObserver : public core::Object {
public:
    void observeValueForKeyPath(std::string_view, core::Object&, const core::Change& change,
                                core::ObservationContext) override {
        // newValue is filled because the observer is registered with ObservingOptionNew.
        seen.push_back(change.newValue.boolValue());
    }
    std::vector<bool> seen;
};

// Builds a w by h image of one colour at scale 1, packing each channel into 8 bits of a 32-bit
// pixel: alpha highest, then red, green and blue.
gfx::ImagePtr solid(int w, int h, gfx::Color c) {
    auto pixel = (static_cast<std::uint32_t>(c.alpha * 255) << 24) | (static_cast<std::uint32_t>(c.red * 255) << 16) |
                 (static_cast<std::uint32_t>(c.green * 255) << 8) | static_cast<std::uint32_t>(c.blue * 255);
    return gfx::Image::fromPixels(w, h, 1, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), pixel));
}

TEST_F(ControlTest, ButtonShowsTheStatesTitleAndImageThroughItsSubviews) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{20, 100, 200, 44});
    // Titles are kept per control state; the label shows the one for the current state.
    button->setTitle("SUPPRIMER", ui::ControlStateNormal);
    button->setTitle("EN COURS ...", ui::ControlStateSelected);
    button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    button->setImage(solid(20, 20, gfx::Color{1, 0, 0, 1}), ui::ControlStateNormal);
    root().addSubview(button);
    EXPECT_EQ(button->titleLabel()->text(), "SUPPRIMER");
    button->setSelected(true);
    EXPECT_EQ(button->titleLabel()->text(), "EN COURS ...");
    EXPECT_EQ(button->currentTitle(), "EN COURS ...");
    button->setSelected(false);

    // The highlight is observable and dims a title without its own colour.
    auto observer = std::make_shared<HighlightObserver>();
    button->addObserver(*observer, "highlighted", core::ObservingOptionNew);
    // A drag that starts and ends on the same point presses and then releases the button,
    // highlighting and then unhighlighting it.
    host.drag(button->convertPointToView({100, 22}, nullptr), button->convertPointToView({100, 22}, nullptr), 1);
    button->removeObserver(*observer, "highlighted");
    // Only these two changes appear because the observer is removed right after the drag.
    EXPECT_EQ(observer->seen, (std::vector<bool>{true, false}));

    // Image left of the title, both centred; insets move each part.
    host.layout();
    gfx::Rect image = button->imageView()->frame(), title = button->titleLabel()->frame();
    // Image and title touch, and the pair is centred on x 100, the middle of the 200-point button.
    EXPECT_EQ(image.maxX(), title.minX());
    EXPECT_NEAR((image.minX() + title.maxX()) / 2, 100, 1);
    double w = image.width();
    // Shifting the title left by the image's width and the image right by the title's width swaps
    // their places.
    button->setTitleEdgeInsets({0, -w, 0, w});
    button->setImageEdgeInsets({0, title.width(), 0, -title.width()});
    host.layout();
    EXPECT_NEAR(button->titleLabel()->frame().minX(), image.minX(), 1);  // swapped sides
    EXPECT_NEAR(button->imageView()->frame().maxX(), title.maxX(), 1);
    button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    button->setTitleEdgeInsets({});
    button->setImageEdgeInsets({});
    // With left alignment and a 10-point left inset, the image starts at x 10, and the fitting
    // width is that inset plus the image and the title.
    button->setContentEdgeInsets({0, 10, 0, 0});
    host.layout();
    EXPECT_EQ(button->imageView()->frame().minX(), 10);
    EXPECT_EQ(button->sizeThatFits({}).width, 10 + w + button->titleLabel()->sizeThatFits({}).width);
}

TEST_F(ControlTest, ButtonDrawsItsBackgroundImageAndItsImage) {
    auto button = std::make_shared<ui::Button>(gfx::Rect{0, 0, 100, 40});
    button->setBackgroundImage(solid(4, 4, gfx::Color{0, 0, 1, 1}), ui::ControlStateNormal);
    button->setImage(solid(10, 10, gfx::Color{1, 0, 0, 1}), ui::ControlStateNormal);
    auto image = button->snapshot(2);
    testsupport::keepSnapshot(image, "button");
    // The blue background image reaches the corner point at (5, 5), and the red image shows in the
    // middle at (50, 20).
    EXPECT_TRUE(colorNear(colorAt(image, 5, 5), gfx::Color{0, 0, 1, 1}));
    EXPECT_TRUE(colorNear(colorAt(image, 50, 20), gfx::Color{1, 0, 0, 1}));
}

TEST_F(ControlTest, LabelDrawsItsShadowAtTheOffset) {
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, 100, 40});
    label->setBackgroundColor(gfx::Color::white());
    label->setText("███");  // full blocks: solid ink to probe
    label->setFont(gfx::Font::systemFont(20));
    label->setTextColor(gfx::Color{0, 0, 1, 1});
    auto plain = label->snapshot(2);
    label->setShadowColor(gfx::Color{1, 0, 0, 1});
    label->setShadowOffset({0, 6});
    auto shadowed = label->snapshot(2);
    testsupport::keepSnapshot(shadowed, "label-shadow");
    // Below the text's ink, the shadow shows in red where there was white.
    gfx::Size ink = label->font()->measure(label->text(), 0, gfx::LineBreakMode::Clip, 1);
    double belowInk = 20 + ink.height / 2 + 3;
    EXPECT_TRUE(colorNear(colorAt(plain, 10, belowInk), gfx::Color::white()));
    EXPECT_TRUE(colorNear(colorAt(shadowed, 10, belowInk), gfx::Color{1, 0, 0, 1}, 0.2));
}

// ---- image view content modes --------------------------------------------------

struct ContentModeCase {
    const char* name;
    ui::ContentMode mode;
    gfx::Rect placed;       // where a 40x20 image goes in a 100x100 view
    gfx::Point redAt;       // a point the image covers
    gfx::Point blankAt;     // a point it leaves alone (x < 0: it covers the view)
    gfx::Size shownPixels;  // what a decode for the view keeps (empty: the picture's own pixels)
};

class ImageViewModeTest : public testing::TestWithParam<ContentModeCase> {
protected:
    ui::HeadlessHost host;
};

TEST_P(ImageViewModeTest, PlacesTheImageByItsContentMode) {
    const auto& c = GetParam();
    // placeImage is checked first as a pure function, then the same mode in a drawn snapshot.
    EXPECT_EQ(ui::ImageView::placeImage({40, 20}, {0, 0, 100, 100}, c.mode), c.placed);
    auto back = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 100});
    back->setBackgroundColor(gfx::Color::white());
    auto view = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 100, 100});
    view->setImage(solid(40, 20, gfx::Color{1, 0, 0, 1}));
    view->setContentMode(c.mode);
    // The expected pixel counts depend on the screen's scale, so the failure message reports it.
    EXPECT_EQ(view->shownPixels(), c.shownPixels) << "on a screen of scale " << ui::Screen::mainScreen()->scale();
    // Clipping keeps AspectFill's 200-point-wide image from drawing outside the view.
    view->setClipsToBounds(true);
    back->addSubview(view);
    auto image = back->snapshot(2);
    EXPECT_TRUE(colorNear(colorAt(image, c.redAt.x, c.redAt.y), gfx::Color{1, 0, 0, 1}));
    if (c.blankAt.x >= 0) {
        EXPECT_TRUE(colorNear(colorAt(image, c.blankAt.x, c.blankAt.y), gfx::Color::white()));
    }
}

// For a 40x20 image in a 100x100 view: AspectFit scales by 2.5 to 100x50 at y 25, AspectFill by 5
// to 200x100 at x -50, and Center keeps 40x20 at (30, 40) and the picture's own pixels. Each
// instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageViewModeTest,
    testing::Values(
        ContentModeCase{"ScaleToFill", ui::ContentMode::ScaleToFill, {0, 0, 100, 100}, {5, 95}, {-1, -1}, {200, 200}},
        ContentModeCase{"AspectFit", ui::ContentMode::ScaleAspectFit, {0, 25, 100, 50}, {5, 30}, {50, 10}, {200, 200}},
        ContentModeCase{
            "AspectFill", ui::ContentMode::ScaleAspectFill, {-50, 0, 200, 100}, {2, 98}, {-1, -1}, {200, 200}},
        ContentModeCase{"Center", ui::ContentMode::Center, {30, 40, 40, 20}, {50, 50}, {10, 50}, {}}),
    [](const testing::TestParamInfo<ContentModeCase>& param) { return std::string(param.param.name); });

// A view scaling its picture shows it at its size in the screen's pixels,
// rounded up; before it has a size, at the screen's.
TEST(ImageViewShownPixels, AreTheViewsOrTheScreensSizeInPixels) {
    ui::HeadlessHost host;
    auto screen = ui::Screen::mainScreen();
    ui::ImageView view(gfx::Rect{0, 0, 40.3, 30});
    // A width of 40.3 points times the scale is rounded up to a whole pixel.
    EXPECT_EQ(view.shownPixels(), (gfx::Size{std::ceil(40.3 * screen->scale()), 30 * screen->scale()}));
    // With a zero frame, the shown size falls back to the screen's size in pixels.
    view.setFrame({0, 0, 0, 0});
    EXPECT_EQ(view.shownPixels(), (gfx::Size{screen->bounds().size.width * screen->scale(),
                                             screen->bounds().size.height * screen->scale()}));
}

}  // namespace
