#pragma once
// ui::BadgeView: a count or short text in a pill of the badge colour, with
// an optional outline, as the unread count of a row. Its width fits its
// text (never below its height unless minimumWidth is set lower), and the
// pill sits centred horizontally in the view or at its left edge. A count
// of zero ("0") and an empty text draw nothing: no unread, no badge.

#include <optional>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/core/View.h"

namespace ui {

class BadgeView : public View {
    CORE_OBJECT(BadgeView)
public:
    BadgeView();
    explicit BadgeView(const gfx::Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    gfx::Color badgeColor() const { return badgeColor_; }
    void setBadgeColor(gfx::Color color);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    bool showsOutline() const { return outline_; }
    void setShowsOutline(bool outline);
    gfx::Color outlineColor() const { return outlineColor_; }
    void setOutlineColor(gfx::Color color);
    double outlineWidth() const { return outlineWidth_; }
    void setOutlineWidth(double width);
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    // The smallest pill width; 0 lets the text alone decide.
    double minimumWidth() const { return minimumWidth_; }
    void setMinimumWidth(double width);
    bool centersHorizontally() const { return centered_; }
    void setCentersHorizontally(bool centered);

    // The pill in the view's coordinates.
    gfx::Rect badgeFrame() const;

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    gfx::Size pillSize() const;

    std::string text_;
    gfx::Color badgeColor_{1, 59 / 255.0, 48 / 255.0, 1};
    gfx::Color textColor_ = gfx::Color::white();
    bool outline_ = false;
    gfx::Color outlineColor_ = gfx::Color::white();
    double outlineWidth_ = 1;
    gfx::FontPtr font_;
    double minimumWidth_ = 0;
    bool centered_ = false;
};

}  // namespace ui
