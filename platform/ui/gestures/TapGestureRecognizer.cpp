/*
 * Recognises a tap: the touch fails as soon as it strays more than AllowableMovement from where it
 * went down, and on the lift it succeeds only when the touch's tap count reaches the required
 * number.
 */
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <cmath>

namespace ui {

void TapGestureRecognizer::touchesBegan(const Touch& touch, const Event& event) { start_ = touch.windowLocation; }

void TapGestureRecognizer::touchesMoved(const Touch& touch, const Event& event) {
    double dx = touch.windowLocation.x - start_.x, dy = touch.windowLocation.y - start_.y;
    // Exactly 10 points away still counts as a tap; only beyond that does it fail.
    if (std::hypot(dx, dy) > AllowableMovement && state() == GestureRecognizerState::Possible)
        setState(GestureRecognizerState::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touch& touch, const Event& event) {
    if (state() != GestureRecognizerState::Possible) return;
    // With two taps required, the first lift (tap count 1) fails the recogniser.
    if (touch.tapCount < tapsRequired_) {
        setState(GestureRecognizerState::Failed);
        return;
    }
    setState(GestureRecognizerState::Recognized);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::TapGestureRecognizer, ui::GestureRecognizer, [](core::ClassBuilder<ui::TapGestureRecognizer>& c) {
    c.property("numberOfTapsRequired", &ui::TapGestureRecognizer::numberOfTapsRequired,
               &ui::TapGestureRecognizer::setNumberOfTapsRequired);
})
