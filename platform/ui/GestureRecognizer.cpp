/*
 * Implements the gesture recogniser state machine and three recognisers built on it: tap, pan and
 * swipe. Each subclass watches one touch and moves its state out of Possible through setState,
 * which lets the delegate veto a start and sends actions to the weakly held targets on Began,
 * Changed, Ended and Cancelled. finishTouch drops the touch, returns the state to Possible and
 * calls the subclass's reset hook, so per-gesture data is cleared there or in touchesBegan.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Action.h"
#include "platform/ui/EnumNames.h"
#include "platform/ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(const core::Ref<core::Object>& target, std::string action) {
    addTarget(target, std::move(action));
}

void GestureRecognizer::addTarget(const core::Ref<core::Object>& target, std::string action) {
    // A null target is ignored rather than stored; stored targets are held weakly and may expire
    // later.
    if (!target) return;
    targets_.push_back({target, std::move(action)});
}

void GestureRecognizer::removeTarget(const core::Object* target, std::string_view action) {
    std::erase_if(targets_, [&](const TargetAction& t) {
        // A null target matches every entry and an empty action matches every action, so
        // removeTarget(nullptr, "") removes them all.
        return (target == nullptr || t.target.lock().get() == target) && (action.empty() || t.action == action);
    });
}

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling in any state other than Possible moves to Cancelled, which also sends the actions.
    if (!enabled && state_ != GestureRecognizerState::Possible) setState(GestureRecognizerState::Cancelled);
}

gfx::Point GestureRecognizer::locationInView(const View* view) const {
    if (!touch_) return {};
    return touch_->locationInView(view);
}

void GestureRecognizer::touchesCancelled(const Touch& touch, const Event& event) {
    if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Cancelled);
    } else if (state_ == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    }
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    // Holds a strong reference so that an action that releases the recogniser cannot destroy it
    // before setState returns.
    auto keep = ref();
    if (state_ == GestureRecognizerState::Possible &&
        (state == GestureRecognizerState::Began || state == GestureRecognizerState::Recognized)) {
        auto d = delegate();
        // A veto sets Failed directly, skipping the action sending below, so targets never hear of
        // a gesture the delegate refused.
        if (d && !d->gestureRecognizerShouldBegin(*this)) {
            state_ = GestureRecognizerState::Failed;
            return;
        }
    }
    state_ = state;
    if (state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed ||
        state == GestureRecognizerState::Ended || state == GestureRecognizerState::Cancelled)
        sendActions();
}

void GestureRecognizer::sendActions() {
    // Iterates a copy so that an action that adds or removes targets does not invalidate the loop.
    auto targets = targets_;
    for (const auto& t : targets)
        if (auto target = t.target.lock()) sendActionToTarget(t.action, *target, this);
}

void GestureRecognizer::finishTouch() {
    touch_.reset();
    state_ = GestureRecognizerState::Possible;
    reset();
}

// ---- tap -------------------------------------------------------------------------

void TapGestureRecognizer::touchesBegan(const Touch& touch, const Event& event) { start_ = touch.windowLocation; }

void TapGestureRecognizer::touchesMoved(const Touch& touch, const Event& event) {
    double dx = touch.windowLocation.x - start_.x, dy = touch.windowLocation.y - start_.y;
    // Moving too far fails the tap only while it is still Possible; distance is measured in window
    // coordinates from the touch-down point.
    if (std::hypot(dx, dy) > AllowableMovement && state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touch& touch, const Event& event) {
    if (state() != GestureRecognizerState::Possible) return;
    // With two taps required, a lift whose tap count is 1 fails the recogniser.
    if (touch.tapCount < tapsRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    setState(GestureRecognizerState::Recognized);
}

// ---- pan -------------------------------------------------------------------------

void PanGestureRecognizer::touchesBegan(const Touch& touch, const Event& event) {
    start_ = touch.windowLocation;
    lastPoint_ = touch.windowLocation;
    lastTime_ = touch.timestamp;
    offset_ = {};
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const Touch& touch, const Event& event) {
    double dt = touch.timestamp - lastTime_;
    // Velocity comes from the last two samples only; equal timestamps keep the previous value
    // instead of dividing by zero.
    if (dt > 0)
        velocity_ = {(touch.windowLocation.x - lastPoint_.x) / dt, (touch.windowLocation.y - lastPoint_.y) / dt};
    lastPoint_ = touch.windowLocation;
    lastTime_ = touch.timestamp;
    if (state() == GestureRecognizerState::Possible) {
        double dx = touch.windowLocation.x - start_.x, dy = touch.windowLocation.y - start_.y;
        if (std::hypot(dx, dy) < Hysteresis) return;
        // The pan starts where the touch is once it has moved far enough.
        start_ = touch.windowLocation;
        setState(GestureRecognizerState::Began);
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touch& touch, const Event& event) {
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Ended);
    } else if (state() == GestureRecognizerState::Possible) {
        // A touch that lifts before the pan began fails it.
        setState(GestureRecognizerState::Failed);
    }
}

void PanGestureRecognizer::reset() {
    offset_ = {};
    velocity_ = {};
}

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    // Without a touch the translation is just offset_, which finishTouch's reset returns to zero.
    if (!touch()) return offset_;
    gfx::Point now = touch()->windowLocation;
    // offset_ carries the value given to setTranslation: setTranslation({10, 0}) followed by a
    // 5-point move right gives 15.
    gfx::Point t{now.x - start_.x + offset_.x, now.y - start_.y + offset_.y};
    if (view == nullptr) return t;
    // A vector: the difference of two converted points.
    gfx::Point a = view->convertPointFromView({0, 0}, nullptr);
    gfx::Point b = view->convertPointFromView(t, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    if (!touch()) return;
    // Rebasing start_ at the current location makes the translation equal `translation` from now
    // on; `view` is ignored, so the value is taken in window units.
    start_ = touch()->windowLocation;
    offset_ = translation;
}

// Window-space points per timestamp unit; the view is not used.
gfx::Point PanGestureRecognizer::velocityInView(const View* view) const { return velocity_; }

// ---- swipe -----------------------------------------------------------------------

void SwipeGestureRecognizer::touchesBegan(const Touch& touch, const Event& event) { start_ = touch.windowLocation; }

void SwipeGestureRecognizer::touchesMoved(const Touch& touch, const Event& event) {}

void SwipeGestureRecognizer::touchesEnded(const Touch& touch, const Event& event) {
    if (state() != GestureRecognizerState::Possible) return;
    double dx = touch.windowLocation.x - start_.x, dy = touch.windowLocation.y - start_.y;
    unsigned direction = 0;
    // An axis wins only when it reaches MinimumDistance and the other axis is under half of it: dx
    // 120, dy 40 is a right swipe, while dx 120, dy 70 matches neither axis and fails.
    if (std::fabs(dx) >= MinimumDistance && std::fabs(dy) < std::fabs(dx) / 2) {
        direction = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    } else if (std::fabs(dy) >= MinimumDistance && std::fabs(dx) < std::fabs(dy) / 2) {
        direction = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    }
    // direction_ is a mask, so one recogniser may accept several directions; a move along no axis
    // leaves direction 0 and always fails.
    setState((direction & direction_) ? GestureRecognizerState::Recognized : GestureRecognizerState::Failed);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::GestureRecognizer, core::Object)
CORE_DEFINE_CLASS(ui::TapGestureRecognizer, ui::GestureRecognizer, [](core::ClassBuilder<ui::TapGestureRecognizer>& c) {
    c.property("numberOfTapsRequired", &ui::TapGestureRecognizer::numberOfTapsRequired,
               &ui::TapGestureRecognizer::setNumberOfTapsRequired);
})
CORE_DEFINE_CLASS(ui::PanGestureRecognizer, ui::GestureRecognizer)
CORE_DEFINE_CLASS(ui::SwipeGestureRecognizer, ui::GestureRecognizer, [](core::ClassBuilder<ui::SwipeGestureRecognizer>& c) {
    c.property(
        "direction", "UISwipeGestureRecognizerDirection",
        [](const core::Object& o) { return core::Value(static_cast<const ui::SwipeGestureRecognizer&>(o).direction()); },
        [](core::Object& o, const core::Value& v) {
            // The setter reads the direction through this name table, built once on first use.
            static const ui::EnumNames names = {{"right", ui::SwipeDirectionRight},
                                                {"left", ui::SwipeDirectionLeft},
                                                {"up", ui::SwipeDirectionUp},
                                                {"down", ui::SwipeDirectionDown}};
            static_cast<ui::SwipeGestureRecognizer&>(o).setDirection(static_cast<unsigned>(ui::enumValue(v, names)));
        });
})
