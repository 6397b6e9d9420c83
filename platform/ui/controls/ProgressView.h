/*
 * Declares a progress bar that takes no touches, whose value stays within 0 to 1 and whose colours
 * are optional and fall back when unset.
 */
#pragma once
// ui::ProgressView: a thin bar filled from the left to its progress
// (0 to 1, pinned), 2 points high.

#include <optional>

#include "platform/ui/core/View.h"

namespace ui {

class ProgressView : public View {
    CORE_OBJECT(ProgressView)
public:
    ProgressView();
    explicit ProgressView(const gfx::Rect& frame);

    double progress() const { return progress_; }
    void setProgress(double progress);
    // The animated flag is ignored; the value is set at once.
    void setProgress(double progress, bool animated) { (void)animated, setProgress(progress); }
    std::optional<gfx::Color> progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<gfx::Color> color);
    std::optional<gfx::Color> trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<gfx::Color> color);

    // Keeps the offered width and asks for 2 points of height.
    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width, 2}; }
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    // Always within [0, 1], because setProgress clamps.
    double progress_ = 0;
    std::optional<gfx::Color> progressTint_;
    std::optional<gfx::Color> trackTint_;
};

}  // namespace ui
