#pragma once
// ads::AdCloseButton: the cross in a corner of a full-screen ad that closes
// it. A square control of at least 44 points to tap, drawn as a white cross
// in a dark round badge with a white ring, so that it shows on any picture.
// It only sends its touch-up-inside; the ad decides what closing means.
// Main thread only.

#include "platform/ui/controls/Control.h"

namespace ads {

class AdCloseButton : public ui::Control {
    CORE_OBJECT(AdCloseButton)
public:
    // The side of the square a finger can hit.
    static constexpr double TapSide = 44;
    // The side of the round badge drawn in its middle.
    static constexpr double BadgeSide = 30;

    AdCloseButton();

    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
};

}  // namespace ads
