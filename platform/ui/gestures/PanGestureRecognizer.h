#pragma once
// ui::PanGestureRecognizer: a drag, continuous from the moment the touch
// has moved far enough.

#include "platform/ui/core/GestureRecognizer.h"

namespace ui {

// A pan: begins once the touch has moved 10 points, then follows it.
class PanGestureRecognizer : public GestureRecognizer {
    CORE_OBJECT(PanGestureRecognizer)
public:
    using GestureRecognizer::GestureRecognizer;
    static constexpr double Hysteresis = 10;
    // How far the touch moved since the pan began, in `view`'s coordinates.
    gfx::Point translationInView(const View* view) const;
    void setTranslation(gfx::Point translation, const View* view);
    // Points per second along each axis, from the last two moves.
    gfx::Point velocityInView(const View* view) const;
    void touchesBegan(const Touch& touch, const Event& event) override;
    void touchesMoved(const Touch& touch, const Event& event) override;
    void touchesEnded(const Touch& touch, const Event& event) override;
    void reset() override;

private:
    gfx::Point start_;
    gfx::Point offset_;
    gfx::Point velocity_;
    double lastTime_ = 0;
    gfx::Point lastPoint_;
};

}  // namespace ui
