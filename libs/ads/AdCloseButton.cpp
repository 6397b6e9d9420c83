/*
 * Sizes and draws the close control of a full-screen ad. The constructor fixes a TapSide square
 * frame and a localized accessibility label, draw paints the badge, ring and cross centred in the
 * current bounds, and describeForDump tags the control with the role "close".
 */
#include "libs/ads/AdCloseButton.h"

#include "platform/core/files/Bundle.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Path.h"

namespace ads {

CORE_DEFINE_CLASS(ads::AdCloseButton, ui::Control)

AdCloseButton::AdCloseButton() : Control(gfx::Rect{0, 0, TapSide, TapSide}) {
    setAccessibilityLabel(core::Bundle::mainBundle()->localizedString("Fermer la publicité"));
}

void AdCloseButton::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect area = bounds();
    // The badge is centred whatever the bounds are: in the 44-point square it starts (44 - 30) / 2
    // = 7 points in from each edge.
    double x = area.origin.x + (area.size.width - BadgeSide) / 2;
    double y = area.origin.y + (area.size.height - BadgeSide) / 2;
    gfx::Rect badge{x, y, BadgeSide, BadgeSide};
    // Pressed, the badge darkens so the finger sees it was taken.
    double shade = isHighlighted() ? 0.85 : 0.6;
    canvas.fillPath(gfx::Path::ellipse(badge), gfx::Color(0, 0, 0, shade));
    canvas.strokePath(gfx::Path::ellipse(badge.inset(1, 1)), gfx::Color(1, 1, 1, 1), 2);
    // The cross's arms run from 9.6 to 20.4 points inside the 30-point badge, leaving a margin
    // inside the ring.
    double inset = BadgeSide * 0.32;
    gfx::Path cross;
    cross.moveTo({x + inset, y + inset});
    cross.lineTo({x + BadgeSide - inset, y + BadgeSide - inset});
    cross.moveTo({x + BadgeSide - inset, y + inset});
    cross.lineTo({x + inset, y + BadgeSide - inset});
    canvas.strokePath(cross, gfx::Color(1, 1, 1, 1), 2.5);
}

void AdCloseButton::describeForDump(core::Dictionary& out) const { out.set("role", std::string("close")); }

}  // namespace ads
