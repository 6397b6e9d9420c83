#pragma once
// ui::Label: a text in one font and colour, drawn within the label's bounds
// (vertically centred, as labels are), on as many lines as `numberOfLines`
// allows (1 by default, 0 for no limit) and the bounds hold: the last line
// that fits is cut by the line-break mode, and nothing is painted outside
// the bounds, whether the superview clips or not.

#include <optional>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/ui/core/View.h"

namespace ui {

class Label : public View {
    CORE_OBJECT(Label)
public:
    Label();
    explicit Label(const gfx::Rect& frame);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The system font of 17 points by default.
    const gfx::FontPtr& font() const { return font_; }
    void setFont(gfx::FontPtr font);
    gfx::Color textColor() const { return textColor_; }
    void setTextColor(gfx::Color color);
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment);
    gfx::LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(gfx::LineBreakMode mode);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool value) { adjustsFontSize_ = value; }
    // A shadow drawn under the text at the offset (none without a colour).
    std::optional<gfx::Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<gfx::Color> color);
    gfx::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(gfx::Size offset);
    // The width at which multi-line text wraps for sizeThatFits (0: the bounds').
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width) { preferredMaxLayoutWidth_ = width; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    std::optional<gfx::Size> intrinsicContentSize() const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    std::string text_;
    gfx::FontPtr font_;
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    gfx::LineBreakMode lineBreakMode_ = gfx::LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    bool adjustsFontSize_ = false;
    double preferredMaxLayoutWidth_ = 0;
    std::optional<gfx::Color> shadowColor_;
    gfx::Size shadowOffset_{0, -1};
};

}  // namespace ui
