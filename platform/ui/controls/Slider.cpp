/*
 * Holds a value clamped to a minimum–maximum range and maps it to and from the thumb's x position
 * along the bounds. Touches move the thumb through track, and keys move it in fixed fractions of
 * the range. Both paths report changes as "value changed", either at once or, for a non-continuous
 * drag, once at the lift. Drawing splits the track at the thumb's centre. Raising the minimum
 * above the maximum, or lowering the maximum below it, drags the other end along and re-clamps the
 * value.
 */
#include "platform/ui/controls/Slider.h"

#include "platform/ui/core/Accessibility.h"

#include <cmath>

#include <algorithm>

#include "platform/gfx/Canvas.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

namespace {

// Track colours used when neither a track tint nor a tint colour is set.
const gfx::Color kDefaultMinimumTrack = gfx::Color::fromRGB255(0, 122, 255);
const gfx::Color kDefaultMaximumTrack = gfx::Color::fromRGB255(183, 183, 183);

}  // namespace

// Same default size that sizeThatFits reports when given no width.
Slider::Slider() : Slider(gfx::Rect{0, 0, 118, 31}) {}

Slider::Slider(const gfx::Rect& frame) : Control(frame) {}

void Slider::setValue(double value) {
    value = std::clamp(value, minimum_, maximum_);
    // An unchanged value neither notifies nor redraws, and track relies on this to detect
    // movement.
    if (value == value_) return;
    setProperty("value", value_, value);
    setNeedsDisplay();
}

void Slider::setMinimumValue(double minimum) {
    setProperty("minimumValue", minimum_, minimum);
    // For example, with range 0..1 and value 0.5, setMinimumValue(2) raises the maximum to 2 and
    // the value to 2.
    if (maximum_ < minimum_) setProperty("maximumValue", maximum_, minimum_);
    setValue(value_);
    setNeedsDisplay();
}

void Slider::setMaximumValue(double maximum) {
    setProperty("maximumValue", maximum_, maximum);
    if (minimum_ > maximum_) setProperty("minimumValue", minimum_, maximum_);
    setValue(value_);
    setNeedsDisplay();
}

void Slider::setContinuous(bool continuous) { setProperty("continuous", continuous_, continuous); }

void Slider::setMinimumTrackTintColor(std::optional<gfx::Color> color) {
    setProperty("minimumTrackTintColor", minimumTint_, color);
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(std::optional<gfx::Color> color) {
    setProperty("maximumTrackTintColor", maximumTint_, color);
    setNeedsDisplay();
}

void Slider::setThumbImage(gfx::ImagePtr image) {
    setProperty("thumbImage", thumbImage_, std::move(image));
    setNeedsDisplay();
}

double Slider::xForValue(double value) const {
    gfx::Rect b = bounds();
    double half = ThumbSize / 2;
    double span = maximum_ - minimum_;
    // An empty span places the thumb at the left end.
    double fraction = span > 0 ? (std::clamp(value, minimum_, maximum_) - minimum_) / span : 0;
    // The thumb's centre runs from minX + 14 to maxX - 14. With width 118, range 0..1 and value
    // 0.5, that gives 14 + 0.5 * 90 = 59.
    return b.minX() + half + fraction * std::max(0.0, b.width() - ThumbSize);
}

double Slider::valueForX(double x) const {
    gfx::Rect b = bounds();
    double usable = std::max(0.0, b.width() - ThumbSize);
    // A slider no wider than the thumb always maps to the minimum.
    if (usable <= 0) return minimum_;
    // This inverts xForValue: x 59 at width 118 gives 0.5. Touches beyond either end pin to it.
    double fraction = std::clamp((x - b.minX() - ThumbSize / 2) / usable, 0.0, 1.0);
    return minimum_ + fraction * (maximum_ - minimum_);
}

gfx::Size Slider::sizeThatFits(gfx::Size size) const { return {size.width > 0 ? size.width : 118, 31}; }

bool Slider::keepsTouchFromSuperviewRecognizer(const GestureRecognizer& recognizer) const {
    // A disabled slider leaves the decision to Control.
    return isEnabled() || Control::keepsTouchFromSuperviewRecognizer(recognizer);
}

void Slider::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = bounds();
    double midY = b.midY();
    double thumbX = xForValue(value_);
    double left = b.minX() + 2, right = b.maxX() - 2;
    // The track is 2 points high, inset 2 from each side. The part left of the thumb's centre
    // takes the minimum track tint, then the tint colour, then the default.
    canvas.fillRoundedRect({left, midY - 1, std::max(0.0, thumbX - left), 2}, 1,
                           minimumTint_.value_or(tintColor().value_or(kDefaultMinimumTrack)));
    canvas.fillRoundedRect({thumbX, midY - 1, std::max(0.0, right - thumbX), 2}, 1,
                           maximumTint_.value_or(kDefaultMaximumTrack));
    if (thumbImage_) {
        gfx::Size s = thumbImage_->size();
        canvas.drawImage(*thumbImage_, {thumbX - s.width / 2, midY - s.height / 2, s.width, s.height});
        // A custom thumb image is drawn at its own size, centred on the thumb position, in place
        // of the default thumb.
        return;
    }
    gfx::Rect thumb{thumbX - ThumbSize / 2, midY - ThumbSize / 2, ThumbSize, ThumbSize};
    gfx::Color outline = gfx::Color::colorWithWhite(0.8);
    // A grey ellipse under a white one inset by half a point leaves a thin outline. A disabled
    // slider's thumb is slightly grey.
    canvas.fillPath(gfx::Path::ellipse(thumb), outline);
    canvas.fillPath(gfx::Path::ellipse(thumb.inset(0.5, 0.5)),
                    isEnabled() ? gfx::Color::white() : gfx::Color::colorWithWhite(0.95));
}

void Slider::track(const std::vector<TouchPtr>& touches) {
    if (touches.empty()) return;
    double before = value_;
    setValue(valueForX(touches.front()->locationInView(this).x));
    // Only an actual change marks the drag and, when continuous, sends "value changed".
    if (value_ == before) return;
    changedDuringDrag_ = true;
    if (continuous_) sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) {
    if (isEnabled()) {
        dragging_ = true;
        // Resets the flag so that each drag decides afresh whether to send at the lift.
        // Control::touchesBegan runs after the thumb has moved.
        changedDuringDrag_ = false;
        track(touches);
    }
    Control::touchesBegan(touches, event);
}

void Slider::touchesMoved(const std::vector<TouchPtr>& touches, const Event& event) {
    if (dragging_) track(touches);
    Control::touchesMoved(touches, event);
}

void Slider::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    if (dragging_) {
        track(touches);
        dragging_ = false;
        // A slider that is not continuous tells once, when the touch lifts.
        if (!continuous_ && changedDuringDrag_) sendActionsForControlEvents(ControlEventValueChanged);
    }
    Control::touchesEnded(touches, event);
}

void Slider::touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event) {
    // The value reached so far stays, and the pending non-continuous send is dropped.
    dragging_ = false;
    Control::touchesCancelled(touches, event);
}

void Slider::describeForDump(core::Dictionary& out) const { out.set("value", value_); }

void Slider::describeAccessibility(AccessibilityNode& node) const {
    Control::describeAccessibility(node);
    node.role = AccessibilityRole::Slider;
    node.name = accessibilityNeighbourLabel(*this);
    node.minimum = minimumValue();
    node.maximum = maximumValue();
    node.current = value();
    double span = maximumValue() - minimumValue();
    // With range 0..10 and value 2.5 the value reads "25 %". An empty range reads "0 %".
    long percent = span > 0 ? std::lround((value() - minimumValue()) / span * 100) : 0;
    node.value = std::to_string(percent) + " %";
}

bool Slider::pressKey(const KeyPress& press) {
    // Shift is allowed; Control or Alt leave the key unhandled.
    if (press.offered || !isEnabled() || (press.modifiers & (KeyModifierControl | KeyModifierAlt)) != 0) return false;
    double range = maximum_ - minimum_, to = value_;
    switch (press.key) {
        case Key::Left:
        case Key::Down:
            // With range 0..1 and value 0.5, Left gives 0.45, while PageUp gives 0.7.
            to -= range / 20;
            break;
        case Key::Right:
        case Key::Up:
            to += range / 20;
            break;
        case Key::PageDown:
            to -= range / 5;
            break;
        case Key::PageUp:
            to += range / 5;
            break;
        case Key::Home:
            to = minimum_;
            break;
        case Key::End:
            to = maximum_;
            break;
        default:
            return false;
    }
    to = std::clamp(to, minimum_, maximum_);
    if (to != value_) {
        // Holds a reference so the slider outlives any action that removes it.
        auto keep = ref();
        setValue(to);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    // A handled key is consumed even when the value is already at that end.
    return true;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Slider, ui::Control, [](core::ClassBuilder<ui::Slider>& c) {
    using ui::Slider;
    ui::Nib::registerElement("slider", "ui::Slider");
    // The cast selects the one-argument setValue overload.
    c.property("value", &Slider::value, static_cast<void (Slider::*)(double)>(&Slider::setValue));
    c.property("minimumValue", &Slider::minimumValue, &Slider::setMinimumValue);
    c.property("maximumValue", &Slider::maximumValue, &Slider::setMaximumValue);
    c.property("continuous", &Slider::isContinuous, &Slider::setContinuous);
    c.property("minimumTrackTintColor", &Slider::minimumTrackTintColor, &Slider::setMinimumTrackTintColor);
    c.property("maximumTrackTintColor", &Slider::maximumTrackTintColor, &Slider::setMaximumTrackTintColor);
    c.property("thumbImage", &Slider::thumbImage, &Slider::setThumbImage);
})
