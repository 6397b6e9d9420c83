/*
 * Shows a row of page dots and keeps the page count and the current page in range.
 * setNumberOfPages pins the current page again through setCurrentPage, and each setter records its
 * change via setProperty and asks for a redraw. rectForPage centres the row and serves both
 * drawing and taps; a tap or a Left/Right key moves one page and sends value changed.
 */
#include "platform/ui/controls/PageControl.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>

#include "platform/gfx/Canvas.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/nib/Nib.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

PageControl::PageControl() : PageControl(gfx::Rect{0, 0, 0, 37}) {}

PageControl::PageControl(const gfx::Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(long pages) {
    // Negative counts become zero; the current page is then pinned again, so lowering the count
    // from 5 to 3 with page 4 current leaves page 2.
    setProperty("numberOfPages", pages_, std::max(0L, pages));
    setCurrentPage(current_);
    setNeedsDisplay();
}

void PageControl::setCurrentPage(long page) {
    // With zero pages the range collapses to [0, 0], so the current page is 0.
    setProperty("currentPage", current_, std::clamp(page, 0L, std::max(0L, pages_ - 1)));
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
    setProperty("hidesForSinglePage", hidesForSinglePage_, hides);
    setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(std::optional<gfx::Color> color) {
    setProperty("pageIndicatorTintColor", dotTint_, color);
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<gfx::Color> color) {
    setProperty("currentPageIndicatorTintColor", currentTint_, color);
    setNeedsDisplay();
}

gfx::Size PageControl::sizeForNumberOfPages(long pages) const {
    if (pages <= 0) return {0, 37};
    // The dots and the gaps between them, plus one spacing on each side. Example: 3 pages give 21
    // + 18 + 18 = 57 points wide, always 37 high.
    return {static_cast<double>(pages) * DotSize + static_cast<double>(pages - 1) * DotSpacing + 2 * DotSpacing, 37};
}

gfx::Rect PageControl::rectForPage(long page) const {
    gfx::Rect b = bounds();
    double rowWidth =
        static_cast<double>(pages_) * DotSize + static_cast<double>(std::max(0L, pages_ - 1)) * DotSpacing;
    // Example: 3 pages in a 57-point-wide control make a 39-point row starting at x 9, so the dots
    // sit at x 9, 25 and 41.
    double x = b.midX() - rowWidth / 2 + static_cast<double>(page) * (DotSize + DotSpacing);
    return {x, b.midY() - DotSize / 2, DotSize, DotSize};
}

void PageControl::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    if (pages_ == 0 || (pages_ == 1 && hidesForSinglePage_)) return;
    for (long i = 0; i < pages_; ++i) {
        gfx::Color c = i == current_ ? currentTint_.value_or(gfx::Color::white())
                                     : dotTint_.value_or(gfx::Color::colorWithWhite(1, 0.3));
        canvas.fillPath(gfx::Path::ellipse(rectForPage(i)), c);
    }
}

void PageControl::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    // The tracking state and touch point are read before Control::touchesEnded runs, so the step
    // follows the state the touch ended with.
    bool wasTracking = isHighlighted();
    std::optional<gfx::Point> p;
    if (!touches.empty()) p = touches.front()->locationInView(this);
    Control::touchesEnded(touches, event);
    if (!wasTracking || !isEnabled() || !p || pages_ < 2) return;
    double currentX = rectForPage(current_).midX();
    // The tap is compared only with the centre of the current dot, not with the dot it hit; a step
    // past either end is dropped without sending.
    long next = p->x > currentX ? current_ + 1 : current_ - 1;
    if (next < 0 || next >= pages_) return;
    setCurrentPage(next);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::describeForDump(core::Dictionary& out) const {
    out.set("numberOfPages", pages_);
    out.set("currentPage", current_);
}

void PageControl::describeAccessibility(AccessibilityNode& node) const {
    Control::describeAccessibility(node);
    node.role = AccessibilityRole::Slider;
    node.name = "Page";
    node.minimum = 1;
    node.maximum = static_cast<double>(numberOfPages());
    node.current = static_cast<double>(currentPage() + 1);
    // Values are one-based: page 0 of 5 reads current 1 and "1 sur 5".
    node.value = std::to_string(currentPage() + 1) + " sur " + std::to_string(numberOfPages());
}

bool PageControl::pressKey(const KeyPress& press) {
    if (press.offered || !isEnabled() || press.modifiers != KeyModifierNone) return false;
    if (press.key != Key::Left && press.key != Key::Right) return false;
    // Left and Right are consumed even at either end; there the clamped page equals the current
    // one and nothing is sent.
    long to = std::clamp(current_ + (press.key == Key::Right ? 1L : -1L), 0L, std::max(pages_ - 1, 0L));
    if (to != current_) {
        // The result of ref() is held until the block ends, across the actions sent.
        auto keep = ref();
        setCurrentPage(to);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::PageControl, ui::Control, [](core::ClassBuilder<ui::PageControl>& c) {
    using ui::PageControl;
    ui::Nib::registerElement("pageControl", "ui::PageControl");
    c.property("numberOfPages", &PageControl::numberOfPages, &PageControl::setNumberOfPages);
    c.property("currentPage", &PageControl::currentPage, &PageControl::setCurrentPage);
    c.property("hidesForSinglePage", &PageControl::hidesForSinglePage, &PageControl::setHidesForSinglePage);
    c.property("pageIndicatorTintColor", &PageControl::pageIndicatorTintColor, &PageControl::setPageIndicatorTintColor);
    c.property("currentPageIndicatorTintColor", &PageControl::currentPageIndicatorTintColor,
               &PageControl::setCurrentPageIndicatorTintColor);
})
