// The responder chain, first responders, text and remote-control events,
// target-action of controls and gesture recognisers (a dragged slider keeping
// its touch from them), driven through the headless host.
#include <gtest/gtest.h>

#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

namespace uitest {

// A screen that answers "save:" and takes remote-control events.
class ActionController : public ui::ViewController {
    CORE_OBJECT(ActionController)
public:
    void save(core::Object* sender) { saves.push_back(sender); }
    void tapped(core::Object* sender) { ++taps; }
    void panned(core::Object* sender) {
        auto* pan = static_cast<ui::PanGestureRecognizer*>(sender);
        states.push_back(pan->state());
        translation = pan->translationInView(view().get());
    }
    void swiped() { ++swipes; }
    bool canBecomeFirstResponder() const override { return acceptsFirstResponder; }
    void remoteControlReceivedWithEvent(const ui::Event& event) override {
        remote.push_back({static_cast<int>(event.type), static_cast<int>(event.subtype)});
    }

    std::vector<core::Object*> saves;
    int taps = 0;
    int swipes = 0;
    std::vector<ui::GestureRecognizerState> states;
    gfx::Point translation;
    bool acceptsFirstResponder = true;
    std::vector<std::pair<int, int>> remote;
};

// A window that answers an action nothing below it answers.
class ActionWindow : public ui::Window {
    CORE_OBJECT(ActionWindow)
public:
    using ui::Window::Window;
    void closeAll(core::Object* sender) { ++closes; }
    int closes = 0;
};

// A view that takes text while it is first responder.
class TextSink : public ui::View {
    CORE_OBJECT(TextSink)
public:
    using ui::View::View;
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return mayResign; }
    bool insertText(std::string_view t) override {
        text += t;
        return true;
    }
    bool deleteBackward() override {
        if (!text.empty()) text.pop_back();
        return true;
    }
    std::string text;
    bool mayResign = true;
};

}  // namespace uitest

CORE_DEFINE_CLASS(uitest::ActionController, ui::ViewController, [](core::ClassBuilder<uitest::ActionController>& c) {
    ui::registerAction(c, "save:", &uitest::ActionController::save);
    ui::registerAction(c, "tapped:", &uitest::ActionController::tapped);
    ui::registerAction(c, "panned:", &uitest::ActionController::panned);
    ui::registerAction(c, "swiped", &uitest::ActionController::swiped);
})
CORE_DEFINE_CLASS(uitest::ActionWindow, ui::Window, [](core::ClassBuilder<uitest::ActionWindow>& c) {
    ui::registerAction(c, "closeAll:", &uitest::ActionWindow::closeAll);
})
CORE_DEFINE_CLASS(uitest::TextSink, ui::View)

namespace {

using uitest::ActionController;

class ResponderTest : public testing::Test {
protected:
    void SetUp() override {
        controller = std::make_shared<ActionController>();
        window = std::make_shared<uitest::ActionWindow>(gfx::Rect{0, 0, 375, 667});
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        panel = std::make_shared<ui::View>(gfx::Rect{0, 100, 375, 200});
        controller->view()->addSubview(panel);
        button = std::make_shared<ui::Button>(gfx::Rect{20, 20, 100, 44});
        panel->addSubview(button);
    }
    ui::HeadlessHost host;
    core::Ref<ActionController> controller;
    core::Ref<uitest::ActionWindow> window;
    core::Ref<ui::View> panel;
    core::Ref<ui::Button> button;
};

TEST_F(ResponderTest, ChainRunsFromTheViewThroughItsControllerToTheWindowAndTheApplication) {
    EXPECT_EQ(button->nextResponder(), panel.get());
    EXPECT_EQ(panel->nextResponder(), controller->view().get());
    EXPECT_EQ(controller->view()->nextResponder(), controller.get());
    EXPECT_EQ(controller->nextResponder(), window.get());
    EXPECT_EQ(window->nextResponder(), ui::Application::sharedApplication().get());

    // An action with no target travels up from the sender to the first that answers it.
    button->addTarget(nullptr, "save:", ui::ControlEventTouchUpInside);
    button->addTarget(nullptr, "closeAll:", ui::ControlEventTouchUpInside);
    EXPECT_TRUE(host.tap(*button));
    ASSERT_EQ(controller->saves.size(), 1u);
    EXPECT_EQ(controller->saves[0], button.get());
    EXPECT_EQ(window->closes, 1);
    EXPECT_FALSE(ui::Application::sharedApplication()->sendAction("nobodyAnswers:", nullptr, button.get()));
}

TEST_F(ResponderTest, AnActionTheFocusDoesNotTakeGoesUpTheSendersOwnChain) {
    // The focus is on a view outside the button's branch (a footer player, a field).
    auto focus = std::make_shared<uitest::TextSink>(gfx::Rect{0, 600, 375, 60});
    window->addSubview(focus);
    ASSERT_TRUE(focus->becomeFirstResponder());
    button->addTarget(nullptr, "save:", ui::ControlEventTouchUpInside);
    button->addTarget(nullptr, "closeAll:", ui::ControlEventTouchUpInside);
    EXPECT_TRUE(host.tap(*button));
    // The focus's chain has no "save:": the button's screen takes it.
    ASSERT_EQ(controller->saves.size(), 1u);
    EXPECT_EQ(controller->saves[0], button.get());
    // The focus's chain answers "closeAll:" (its window): taken there once.
    EXPECT_EQ(window->closes, 1);
    EXPECT_EQ(window->firstResponder(), focus.get());
    EXPECT_FALSE(ui::Application::sharedApplication()->sendAction("nobodyAnswers:", nullptr, button.get()));
}

TEST_F(ResponderTest, ControlsSendToTheirTargetOnlyForATouchThatLiftsInside) {
    button->addTarget(controller, "save:", ui::ControlEventTouchUpInside);
    EXPECT_TRUE(host.tap(*button));
    EXPECT_EQ(controller->saves.size(), 1u);
    // Dragged far away before lifting: no action.
    host.drag({70, 142}, {370, 600});
    EXPECT_EQ(controller->saves.size(), 1u);
    // Disabled, it takes the touch and sends nothing.
    button->setEnabled(false);
    EXPECT_TRUE(host.tap(*button));
    EXPECT_EQ(controller->saves.size(), 1u);
    button->setEnabled(true);
    // Covered by another view, the tap does not reach it.
    panel->addSubview(std::make_shared<ui::View>(gfx::Rect{0, 0, 375, 200}));
    EXPECT_FALSE(host.tap(*button));
    EXPECT_EQ(controller->saves.size(), 1u);
}

TEST_F(ResponderTest, FirstResponderTakesTypedTextAndCanRefuseToResign) {
    auto first = std::make_shared<uitest::TextSink>(gfx::Rect{0, 0, 10, 10});
    auto second = std::make_shared<uitest::TextSink>(gfx::Rect{0, 0, 10, 10});
    EXPECT_FALSE(first->becomeFirstResponder());  // not in a window yet
    panel->addSubview(first);
    panel->addSubview(second);
    EXPECT_FALSE(panel->becomeFirstResponder());  // a plain view cannot
    ASSERT_TRUE(first->becomeFirstResponder());
    EXPECT_TRUE(first->isFirstResponder());
    EXPECT_TRUE(host.typeText("héllo"));
    EXPECT_TRUE(host.pressBackspace());
    EXPECT_TRUE(host.pressReturn());
    EXPECT_EQ(first->text, "héll\n");

    first->mayResign = false;
    EXPECT_FALSE(second->becomeFirstResponder());
    EXPECT_TRUE(first->isFirstResponder());
    first->mayResign = true;
    EXPECT_TRUE(second->becomeFirstResponder());
    EXPECT_FALSE(first->isFirstResponder());
    // Ending editing in a view that does not hold it changes nothing; in one that does, it resigns.
    auto elsewhere = std::make_shared<ui::View>(gfx::Rect{});
    controller->view()->addSubview(elsewhere);
    EXPECT_TRUE(elsewhere->endEditing(false));
    EXPECT_TRUE(second->isFirstResponder());
    second->mayResign = false;
    EXPECT_FALSE(panel->endEditing(false));
    EXPECT_TRUE(panel->endEditing(true));
    EXPECT_FALSE(second->isFirstResponder());
    second->mayResign = true;
    ASSERT_TRUE(second->becomeFirstResponder());
    // Leaving the window ends being first responder.
    second->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), nullptr);
    EXPECT_FALSE(host.typeText("x"));
}

TEST_F(ResponderTest, RemoteControlEventsGoToTheFirstResponderWhileReceiving) {
    auto& app = ui::Application::sharedApplication();
    ASSERT_TRUE(controller->becomeFirstResponder());
    app->sendRemoteControlEvent(ui::EventSubtype::RemoteControlPlay);
    EXPECT_TRUE(controller->remote.empty());  // not receiving yet
    app->beginReceivingRemoteControlEvents();
    for (auto subtype : {ui::EventSubtype::RemoteControlPlay, ui::EventSubtype::RemoteControlPause,
                         ui::EventSubtype::RemoteControlStop, ui::EventSubtype::RemoteControlTogglePlayPause})
        app->sendRemoteControlEvent(subtype);
    EXPECT_EQ(controller->remote, (std::vector<std::pair<int, int>>{{2, 100}, {2, 101}, {2, 102}, {2, 103}}));

    // A first responder that does not handle them passes them up the chain.
    auto sink = std::make_shared<uitest::TextSink>(gfx::Rect{0, 0, 10, 10});
    controller->view()->addSubview(sink);
    ASSERT_TRUE(sink->becomeFirstResponder());
    app->sendRemoteControlEvent(ui::EventSubtype::RemoteControlPause);
    EXPECT_EQ(controller->remote.size(), 5u);
    app->endReceivingRemoteControlEvents();
    app->sendRemoteControlEvent(ui::EventSubtype::RemoteControlPlay);
    EXPECT_EQ(controller->remote.size(), 5u);
}

// A screen that asks for the remote-control events as it appears beside a
// form (a footer player) leaves the keyboard to the field that has it, and
// takes the first responder from anything else.
TEST_F(ResponderTest, AScreenNeverTakesTheKeyboardFromATextInput) {
    auto field = std::make_shared<ui::TextField>(gfx::Rect{20, 400, 300, 30});
    controller->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(controller->becomeFirstResponder());
    EXPECT_TRUE(field->isEditing());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());

    auto sink = std::make_shared<uitest::TextSink>(gfx::Rect{0, 0, 10, 10});
    controller->view()->addSubview(sink);
    ASSERT_TRUE(sink->becomeFirstResponder());
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(controller->becomeFirstResponder());
}

class Refuser : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override { return allow; }
    bool allow = false;
};

TEST_F(ResponderTest, TapRecogniserAndItsDelegate) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>(controller, "tapped:");
    panel->addGestureRecognizer(tap);
    host.tapAt({300, 250});
    EXPECT_EQ(controller->taps, 1);
    EXPECT_EQ(tap->state(), ui::GestureRecognizerState::Possible);  // reset after the touch
    // A control in the view still takes its own taps.
    button->addTarget(controller, "save:", ui::ControlEventTouchUpInside);
    host.tap(*button);
    EXPECT_EQ(controller->taps, 1);
    EXPECT_EQ(controller->saves.size(), 1u);
    // A delegate that says no keeps it from recognising.
    auto refuser = std::make_shared<Refuser>();
    tap->setDelegate(refuser);
    host.tapAt({300, 250});
    EXPECT_EQ(controller->taps, 1);
    refuser->allow = true;
    host.tapAt({300, 250});
    EXPECT_EQ(controller->taps, 2);
    // A touch that wanders is no tap.
    host.drag({300, 250}, {300, 200});
    EXPECT_EQ(controller->taps, 2);
}

TEST_F(ResponderTest, PanReportsItsStatesAndTranslation) {
    auto pan = std::make_shared<ui::PanGestureRecognizer>(controller, "panned:");
    panel->addGestureRecognizer(pan);
    host.drag({100, 200}, {200, 260}, 10);
    ASSERT_GE(controller->states.size(), 3u);
    EXPECT_EQ(controller->states.front(), ui::GestureRecognizerState::Began);
    EXPECT_EQ(controller->states[1], ui::GestureRecognizerState::Changed);
    EXPECT_EQ(controller->states.back(), ui::GestureRecognizerState::Ended);
    // Measured from where the pan began (after the first 10 points of travel).
    EXPECT_GT(controller->translation.x, 80);
    EXPECT_LT(controller->translation.x, 100);
}

TEST_F(ResponderTest, ADraggedSliderKeepsItsTouchFromThePansAndSwipesAroundIt) {
    auto pan = std::make_shared<ui::PanGestureRecognizer>(controller, "panned:");
    panel->addGestureRecognizer(pan);
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(controller, "swiped");
    swipe->setDirection(ui::SwipeDirectionRight);
    controller->view()->addGestureRecognizer(swipe);
    auto slider = std::make_shared<ui::Slider>(gfx::Rect{20, 100, 300, 40});
    panel->addSubview(slider);
    std::vector<double> values;
    slider->addHandler(ui::ControlEventValueChanged,
                       [&values](ui::Control& c) { values.push_back(static_cast<ui::Slider&>(c).value()); });

    // From the thumb (at the left end) to the right: the slider follows, the
    // pan and the swipe never start.
    host.drag({20 + slider->xForValue(0), 220}, {300, 220}, 10);
    EXPECT_TRUE(controller->states.empty());
    EXPECT_EQ(controller->swipes, 0);
    ASSERT_GE(values.size(), 2u);
    EXPECT_GT(slider->value(), 0.8);

    // The same drag beside the slider is the pan's.
    host.drag({20, 300 - 20}, {300, 300 - 20}, 10);
    ASSERT_FALSE(controller->states.empty());
    EXPECT_EQ(controller->states.front(), ui::GestureRecognizerState::Began);

    // A disabled slider takes nothing: the drag is the pan's.
    controller->states.clear();
    slider->setValue(0);
    slider->setEnabled(false);
    host.drag({20 + slider->xForValue(0), 220}, {300, 220}, 10);
    EXPECT_FALSE(controller->states.empty());
    EXPECT_EQ(slider->value(), 0);
}

// The view touched decides which recognisers around it see the touch, by
// its own gesture: a view of any kind that keeps its drags keeps them from
// the pans of its superviews and leaves them its taps.
TEST_F(ResponderTest, TheViewTouchedDecidesWhichRecognisersAroundItSeeTheTouch) {
    struct DragSurface : ui::View {
        using ui::View::View;
        bool keepsTouchFromSuperviewRecognizer(const ui::GestureRecognizer& recognizer) const override {
            return !recognizer.recognizesTaps();
        }
    };
    auto pan = std::make_shared<ui::PanGestureRecognizer>(controller, "panned:");
    panel->addGestureRecognizer(pan);
    auto tap = std::make_shared<ui::TapGestureRecognizer>(controller, "tapped:");
    panel->addGestureRecognizer(tap);
    auto surface = std::make_shared<DragSurface>(gfx::Rect{20, 100, 300, 40});
    panel->addSubview(surface);

    host.drag({40, 235}, {300, 235}, 10);
    EXPECT_TRUE(controller->states.empty()) << "the surface keeps its drag from the pan";
    ASSERT_TRUE(host.tap(*surface));
    EXPECT_EQ(controller->taps, 1) << "and leaves its taps to the tap recogniser";
}

TEST_F(ResponderTest, SwipeRecognisesOnlyItsDirection) {
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>(controller, "swiped");
    swipe->setDirection(ui::SwipeDirectionLeft);
    panel->addGestureRecognizer(swipe);
    host.swipe(*panel, ui::SwipeDirectionRight);
    EXPECT_EQ(controller->swipes, 0);
    host.swipe(*panel, ui::SwipeDirectionLeft);
    EXPECT_EQ(controller->swipes, 1);
}

}  // namespace
