#pragma once
// ui::Slider: a value between a minimum and a maximum, chosen by dragging
// the thumb along a track (the part left of the thumb in the minimum track
// colour). A drag sends "value changed" at every move when the slider is
// continuous, else once when the touch lifts; setValue from code sends
// nothing. Values outside the range are pinned to it. The touch events
// (touch down, drag inside or outside) are sent once the thumb is under the
// touch, so that their handlers read the value it points at; while a touch
// is held (isTracking), a screen that shows a position should leave the
// thumb to it. A cancelled touch leaves the thumb where it is and sends no
// "value changed".

#include <optional>

#include "platform/ui/controls/Control.h"

namespace ui {

class Slider : public Control {
    CORE_OBJECT(Slider)
public:
    static constexpr double ThumbSize = 28;

    Slider();
    explicit Slider(const gfx::Rect& frame);

    double value() const { return value_; }
    void setValue(double value);
    void setValue(double value, bool animated) { (void)animated, setValue(value); }
    double minimumValue() const { return minimum_; }
    // A minimum above the maximum raises the maximum with it (and the other
    // way round), so that the range is never empty.
    void setMinimumValue(double minimum);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous);
    std::optional<gfx::Color> minimumTrackTintColor() const { return minimumTint_; }
    void setMinimumTrackTintColor(std::optional<gfx::Color> color);
    std::optional<gfx::Color> maximumTrackTintColor() const { return maximumTint_; }
    void setMaximumTrackTintColor(std::optional<gfx::Color> color);
    const gfx::ImagePtr& thumbImage() const { return thumbImage_; }
    void setThumbImage(gfx::ImagePtr image);

    // Where the thumb's centre is for `value`, and the value at an x (both
    // in the slider's coordinates).
    double xForValue(double value) const;
    double valueForX(double x) const;

    // From the touch down (before its first "value changed") to the lift.
    bool isTracking() const override { return dragging_; }
    // With the focus: Left/Down take a twentieth of the range off, Right/Up
    // add it, Page Down/Up a fifth, Home/End the ends; each change is sent
    // as "value changed". Return and Space press nothing.
    bool pressKey(const KeyPress& press) override;
    bool activateFromKeyboard() override { return false; }
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    // An enabled slider keeps every touch, so that no pan or swipe around it
    // takes its drag.
    bool keepsTouchFromSuperviewRecognizer(const GestureRecognizer& recognizer) const override;
    void touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesMoved(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    void track(const std::vector<TouchPtr>& touches);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    bool dragging_ = false;
    bool changedDuringDrag_ = false;
    std::optional<gfx::Color> minimumTint_;
    std::optional<gfx::Color> maximumTint_;
    gfx::ImagePtr thumbImage_;
};

}  // namespace ui
