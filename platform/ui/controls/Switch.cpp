/*
 * Stores an on/off state and draws it as a pill-shaped track with a round thumb at one end. A tap
 * that lifts while the control is still highlighted and enabled flips the state and sends "value
 * changed". The frame always keeps DefaultSize, and accessibility reports the state as checked.
 */
#include "platform/ui/controls/Switch.h"

#include "platform/ui/core/Accessibility.h"

#include "platform/gfx/Canvas.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

Switch::Switch() : Switch(gfx::Rect{{0, 0}, DefaultSize}) {}

// A switch keeps its own size whatever frame it is given, as the thumb and
// track are drawn at fixed proportions.
Switch::Switch(const gfx::Rect& frame) : Control(gfx::Rect{frame.origin, DefaultSize}) {}

void Switch::setOn(bool on) {
    // Notifies the "on" property and redraws, but sends no action.
    setProperty("on", on_, on);
    setNeedsDisplay();
}

void Switch::setOnTintColor(std::optional<gfx::Color> color) {
    setProperty("onTintColor", onTint_, color);
    setNeedsDisplay();
}

void Switch::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = bounds();
    double r = b.height() / 2;
    gfx::Color track = on_ ? onTint_.value_or(gfx::Color::fromRGB255(76, 217, 100)) : gfx::Color::colorWithWhite(0.9);
    canvas.fillRoundedRect(b, r, track);
    // The thumb is 4 points smaller than the height, so 27 for a height of 31. It sits 2 points in
    // from an end, which is x = 22 when on at width 51.
    double d = b.height() - 4;
    double x = on_ ? b.maxX() - 2 - d : b.minX() + 2;
    gfx::Rect thumb{x, b.minY() + 2, d, d};
    // A grey ellipse half a point larger sits behind the white thumb as its edge.
    canvas.fillPath(gfx::Path::ellipse(thumb.inset(-0.5, -0.5)), gfx::Color::colorWithWhite(0.75));
    canvas.fillPath(gfx::Path::ellipse(thumb), gfx::Color::white());
}

void Switch::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    bool inside = false;
    // Read before Control::touchesEnded runs, so it reflects the touch as it lifted.
    if (!touches.empty() && isHighlighted()) inside = true;
    Control::touchesEnded(touches, event);
    if (!inside || !isEnabled()) return;
    setOn(!on_);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::describeForDump(core::Dictionary& out) const { out.set("on", on_); }

void Switch::describeAccessibility(AccessibilityNode& node) const {
    Control::describeAccessibility(node);
    node.role = AccessibilityRole::Switch;
    // The on state is reported as checked instead of selected.
    node.states &= ~AccessibilityStateSelected;
    if (isOn()) node.states |= AccessibilityStateChecked;
    node.name = accessibilityNeighbourLabel(*this);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Switch, ui::Control, [](core::ClassBuilder<ui::Switch>& c) {
    using ui::Switch;
    ui::Nib::registerElement("switch", "ui::Switch");
    // The cast selects the one-argument setOn overload.
    c.property("on", &Switch::isOn, static_cast<void (Switch::*)(bool)>(&Switch::setOn));
    c.property("onTintColor", &Switch::onTintColor, &Switch::setOnTintColor);
})
