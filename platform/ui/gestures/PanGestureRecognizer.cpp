/*
 * Tracks one touch as a pan: nothing happens until the touch has gone Hysteresis points from where
 * it went down, then the recogniser begins, re-anchored at that point, and changes with each move
 * until the lift ends it. start_ is the anchor that translations are measured from, offset_ is a
 * translation set by the caller and added on top, and lastPoint_ with lastTime_ keep the previous
 * move, which velocity is taken against.
 */
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/core/View.h"

namespace ui {

void PanGestureRecognizer::touchesBegan(const Touch& touch, const Event& event) {
    start_ = touch.windowLocation;
    lastPoint_ = touch.windowLocation;
    lastTime_ = touch.timestamp;
    offset_ = {};
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const Touch& touch, const Event& event) {
    double dt = touch.timestamp - lastTime_;
    // Two moves with the same timestamp keep the previous velocity rather than dividing by zero.
    if (dt > 0)
        velocity_ = {(touch.windowLocation.x - lastPoint_.x) / dt, (touch.windowLocation.y - lastPoint_.y) / dt};
    lastPoint_ = touch.windowLocation;
    lastTime_ = touch.timestamp;
    if (state() == GestureRecognizerState::Possible) {
        double dx = touch.windowLocation.x - start_.x, dy = touch.windowLocation.y - start_.y;
        // Down at (0,0), a move to (6,8) is exactly 10 points away, not below Hysteresis, so the
        // pan begins there.
        if (std::hypot(dx, dy) < Hysteresis) return;
        // The pan starts where the touch is once it has moved far enough.
        start_ = touch.windowLocation;
        setState(GestureRecognizerState::Began);
    } else if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        // Every move after the start reports Changed, even when the touch stays still between
        // events.
        setState(GestureRecognizerState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const Touch& touch, const Event& event) {
    if (state() == GestureRecognizerState::Began || state() == GestureRecognizerState::Changed) {
        setState(GestureRecognizerState::Ended);
    } else if (state() == GestureRecognizerState::Possible) {
        setState(GestureRecognizerState::Failed);
    }
}

void PanGestureRecognizer::reset() {
    offset_ = {};
    velocity_ = {};
}

gfx::Point PanGestureRecognizer::translationInView(const View* view) const {
    // Without a touch in progress only the last set translation is left to report.
    if (!touch()) return offset_;
    gfx::Point now = touch()->windowLocation;
    gfx::Point t{now.x - start_.x + offset_.x, now.y - start_.y + offset_.y};
    if (view == nullptr) return t;
    // A vector: the difference of two converted points.
    gfx::Point a = view->convertPointFromView({0, 0}, nullptr);
    gfx::Point b = view->convertPointFromView(t, nullptr);
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslation(gfx::Point translation, const View* view) {
    if (!touch()) return;
    // Re-anchoring at the current point makes the translation read exactly `translation` now;
    // setting zero after each read yields move-by-move deltas.
    start_ = touch()->windowLocation;
    offset_ = translation;
}

gfx::Point PanGestureRecognizer::velocityInView(const View* view) const { return velocity_; }

}  // namespace ui

CORE_DEFINE_CLASS(ui::PanGestureRecognizer, ui::GestureRecognizer)
