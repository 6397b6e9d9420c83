#pragma once
// ui::PageControl: a row of dots, one per page, the current one in its own
// colour. A tap right of the current dot goes one page on, left of it one
// page back, and sends "value changed"; setCurrentPage from code sends
// nothing. A single page hides the dots when hidesForSinglePage is set.

#include <optional>

#include "platform/ui/controls/Control.h"

namespace ui {

class PageControl : public Control {
    CORE_OBJECT(PageControl)
public:
    static constexpr double DotSize = 7;
    static constexpr double DotSpacing = 9;

    PageControl();
    explicit PageControl(const gfx::Rect& frame);

    long numberOfPages() const { return pages_; }
    void setNumberOfPages(long pages);
    // Pinned to [0, numberOfPages - 1].
    long currentPage() const { return current_; }
    void setCurrentPage(long page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    std::optional<gfx::Color> pageIndicatorTintColor() const { return dotTint_; }
    void setPageIndicatorTintColor(std::optional<gfx::Color> color);
    std::optional<gfx::Color> currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<gfx::Color> color);

    // The dot of `page` in the control's coordinates.
    gfx::Rect rectForPage(long page) const;
    gfx::Size sizeForNumberOfPages(long pages) const;

    gfx::Size sizeThatFits(gfx::Size size) const override { return sizeForNumberOfPages(pages_); }
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    // With the focus, Left and Right turn a page back or on ("value
    // changed" sent); Return and Space press nothing.
    bool pressKey(const KeyPress& press) override;
    bool activateFromKeyboard() override { return false; }
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    long pages_ = 0;
    long current_ = 0;
    bool hidesForSinglePage_ = false;
    std::optional<gfx::Color> dotTint_;
    std::optional<gfx::Color> currentTint_;
};

}  // namespace ui
