#pragma once
// ui::Switch: an on/off control, 51x31 points. A tap flips it and sends
// "value changed"; setOn from code sends nothing.

#include <optional>

#include "platform/ui/controls/Control.h"

namespace ui {

class Switch : public Control {
    CORE_OBJECT(Switch)
public:
    static constexpr gfx::Size DefaultSize{51, 31};

    Switch();
    explicit Switch(const gfx::Rect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on);
    void setOn(bool on, bool animated) { (void)animated, setOn(on); }
    // The track's colour when on (green by default).
    std::optional<gfx::Color> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<gfx::Color> color);

    gfx::Size sizeThatFits(gfx::Size size) const override { return DefaultSize; }
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    bool on_ = false;
    std::optional<gfx::Color> onTint_;
};

}  // namespace ui
