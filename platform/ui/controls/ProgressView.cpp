/*
 * A bar that takes no touches. setProgress pins its value to 0 to 1 and the tint setters record
 * their colours, each through setProperty with a redraw; draw paints the track, then the filled
 * part over it.
 */
#include "platform/ui/controls/ProgressView.h"

#include "platform/ui/core/Accessibility.h"

#include <cmath>

#include <algorithm>

#include "platform/gfx/Canvas.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

ProgressView::ProgressView() : ProgressView(gfx::Rect{0, 0, 150, 2}) {}

ProgressView::ProgressView(const gfx::Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void ProgressView::setProgress(double progress) {
    setProperty("progress", progress_, std::clamp(progress, 0.0, 1.0));
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(std::optional<gfx::Color> color) {
    setProperty("progressTintColor", progressTint_, color);
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(std::optional<gfx::Color> color) {
    setProperty("trackTintColor", trackTint_, color);
    setNeedsDisplay();
}

void ProgressView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    gfx::Rect b = bounds();
    canvas.fillRect(b, trackTint_.value_or(gfx::Color::colorWithWhite(0.72)));
    // The fill starts at the left edge and covers width times progress: 150 points at 0.4 fill 60.
    // Its colour falls back from progressTintColor to tintColor to RGB 0, 122, 255.
    canvas.fillRect({b.minX(), b.minY(), b.width() * progress_, b.height()},
                    progressTint_.value_or(tintColor().value_or(gfx::Color::fromRGB255(0, 122, 255))));
}

void ProgressView::describeForDump(core::Dictionary& out) const { out.set("progress", progress_); }

void ProgressView::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::ProgressBar;
    node.name = "Progression";
    node.minimum = 0;
    node.maximum = 1;
    node.current = progress();
    // The percentage is rounded to the nearest whole: 0.456 reads "46 %".
    node.value = std::to_string(std::lround(progress() * 100)) + " %";
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::ProgressView, ui::View, [](core::ClassBuilder<ui::ProgressView>& c) {
    using ui::ProgressView;
    ui::Nib::registerElement("progressView", "ui::ProgressView");
    // setProgress is overloaded, so the cast picks the one-argument version as the property
    // setter.
    c.property("progress", &ProgressView::progress,
               static_cast<void (ProgressView::*)(double)>(&ProgressView::setProgress));
    c.property("progressTintColor", &ProgressView::progressTintColor, &ProgressView::setProgressTintColor);
    c.property("trackTintColor", &ProgressView::trackTintColor, &ProgressView::setTrackTintColor);
})
