#pragma once
// ui::TapGestureRecognizer: a tap, recognised when the touch lifts near
// where it went down.

#include "platform/ui/core/GestureRecognizer.h"

namespace ui {

// A tap: the touch lifts within 10 points of where it went down.
class TapGestureRecognizer : public GestureRecognizer {
    CORE_OBJECT(TapGestureRecognizer)
public:
    using GestureRecognizer::GestureRecognizer;
    static constexpr double AllowableMovement = 10;
    int numberOfTapsRequired() const { return tapsRequired_; }
    void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps; }
    bool recognizesTaps() const override { return true; }
    void touchesBegan(const Touch& touch, const Event& event) override;
    void touchesMoved(const Touch& touch, const Event& event) override;
    void touchesEnded(const Touch& touch, const Event& event) override;

private:
    int tapsRequired_ = 1;
    gfx::Point start_;
};

}  // namespace ui
