/*
 * Recognises a swipe from the two ends of a touch alone: where it went down and where it lifted,
 * with the path in between ignored. The stroke's direction is classified once, on the lift, and
 * compared with the allowed direction bits; a match recognises and anything else fails.
 */
#include "platform/ui/gestures/SwipeGestureRecognizer.h"

#include <cmath>

#include "platform/ui/core/EnumNames.h"

namespace ui {

void SwipeGestureRecognizer::touchesBegan(const Touch& touch, const Event& event) { start_ = touch.windowLocation; }

void SwipeGestureRecognizer::touchesMoved(const Touch& touch, const Event& event) {}

void SwipeGestureRecognizer::touchesEnded(const Touch& touch, const Event& event) {
    // A recogniser already decided by something else is left as it is.
    if (state() != GestureRecognizerState::Possible) return;
    double dx = touch.windowLocation.x - start_.x, dy = touch.windowLocation.y - start_.y;
    unsigned direction = 0;
    // Horizontal needs at least MinimumDistance along x and less than half of that sideways: dx
    // 60, dy 20 is Right; dx 60, dy 35 is neither axis and fails.
    if (std::fabs(dx) >= MinimumDistance && std::fabs(dy) < std::fabs(dx) / 2) {
        direction = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
    } else if (std::fabs(dy) >= MinimumDistance && std::fabs(dx) < std::fabs(dy) / 2) {
        direction = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
    }
    // direction stays 0 when no axis qualified, so the swipe fails whatever bits are allowed.
    setState((direction & direction_) ? GestureRecognizerState::Recognized : GestureRecognizerState::Failed);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::SwipeGestureRecognizer, ui::GestureRecognizer,
                  [](core::ClassBuilder<ui::SwipeGestureRecognizer>& c) {
                      c.property(
                          "direction", "UISwipeGestureRecognizerDirection",
                          [](const core::Object& o) {
                              return core::Value(static_cast<const ui::SwipeGestureRecognizer&>(o).direction());
                          },
                          [](core::Object& o, const core::Value& v) {
                              // Nib values name the directions; ui::enumValue turns them into the
                              // bit values of SwipeDirection.
                              static const ui::EnumNames names = {{"right", ui::SwipeDirectionRight},
                                                                  {"left", ui::SwipeDirectionLeft},
                                                                  {"up", ui::SwipeDirectionUp},
                                                                  {"down", ui::SwipeDirectionDown}};
                              static_cast<ui::SwipeGestureRecognizer&>(o).setDirection(
                                  static_cast<unsigned>(ui::enumValue(v, names)));
                          });
                  })
