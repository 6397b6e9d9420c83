#pragma once
// ui::SwipeGestureRecognizer: a quick stroke in one of the allowed
// directions, recognised when the touch lifts.

#include "platform/ui/core/GestureRecognizer.h"

namespace ui {

enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1u << 0,
    SwipeDirectionLeft = 1u << 1,
    SwipeDirectionUp = 1u << 2,
    SwipeDirectionDown = 1u << 3,
};

// A swipe: the touch travels at least 50 points in one of `direction`'s
// directions, mostly along that axis, and lifts.
class SwipeGestureRecognizer : public GestureRecognizer {
    CORE_OBJECT(SwipeGestureRecognizer)
public:
    using GestureRecognizer::GestureRecognizer;
    static constexpr double MinimumDistance = 50;
    unsigned direction() const { return direction_; }
    void setDirection(unsigned direction) { direction_ = direction; }
    void touchesBegan(const Touch& touch, const Event& event) override;
    void touchesMoved(const Touch& touch, const Event& event) override;
    void touchesEnded(const Touch& touch, const Event& event) override;

private:
    unsigned direction_ = SwipeDirectionRight;
    gfx::Point start_;
};

}  // namespace ui
