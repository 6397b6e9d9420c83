#include "platform/ui/text/Label.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/ShownText.h"
#include "platform/ui/core/EnumNames.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

Label::Label() : Label(gfx::Rect{}) {}

Label::Label(const gfx::Rect& frame) : View(frame), font_(gfx::Font::systemFont(17)) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    if (text == text_) return;
    setProperty("text", text_, std::move(text));
    setNeedsDisplay();
}

void Label::setFont(gfx::FontPtr font) {
    if (!font) font = gfx::Font::systemFont(17);
    setProperty("font", font_, std::move(font));
    setNeedsDisplay();
}

void Label::setTextColor(gfx::Color color) {
    setProperty("textColor", textColor_, color);
    setNeedsDisplay();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) {
    setProperty("textAlignment", alignment_, alignment);
    setNeedsDisplay();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
    setProperty("lineBreakMode", lineBreakMode_, mode);
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    setProperty("numberOfLines", numberOfLines_, std::max(0, lines));
    setNeedsDisplay();
}

void Label::setShadowColor(std::optional<gfx::Color> color) {
    setProperty("shadowColor", shadowColor_, color);
    setNeedsDisplay();
}

void Label::setShadowOffset(gfx::Size offset) {
    setProperty("shadowOffset", shadowOffset_, offset);
    setNeedsDisplay();
}

namespace {

// A text longer than a label's lines can show is cut before it is laid out
// (gfx::shownText), so that a huge text costs what a short one does: the
// lines are the label's, or those its height holds when it has no limit;
// without a limit, a label is measured on at most what 1,000 lines show.
constexpr int MostMeasuredLines = 1000;

}  // namespace

gfx::Size Label::sizeThatFits(gfx::Size size) const {
    if (text_.empty()) return {0, 0};
    double width = numberOfLines_ == 1 ? 0 : (size.width > 0 ? size.width : preferredMaxLayoutWidth_);
    gfx::LineBreakMode mode = numberOfLines_ == 1 ? gfx::LineBreakMode::Clip : lineBreakMode_;
    if (numberOfLines_ == 0) {
        if (auto shown = gfx::shownText(*font_, text_, width, mode, MostMeasuredLines))
            return font_->measure(*shown, width, mode, 0);
    }
    return font_->measure(text_, width, mode, numberOfLines_);
}

std::optional<gfx::Size> Label::intrinsicContentSize() const { return sizeThatFits({preferredMaxLayoutWidth_, 0}); }

void Label::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    if (text_.empty()) return;
    gfx::Rect b = bounds();
    // Wrapping modes wrap only with more than one line; a single line
    // truncates at the tail instead.
    auto modeFor = [this](int lines) {
        gfx::LineBreakMode mode = lineBreakMode_;
        if (lines == 1 && (mode == gfx::LineBreakMode::WordWrap || mode == gfx::LineBreakMode::CharacterWrap))
            mode = gfx::LineBreakMode::Clip;
        return mode;
    };
    int lines = numberOfLines_;
    // No more lines than the bounds hold are laid out.
    constexpr double kTolerance = 0.5;
    double lineHeight = font_->lineHeight();
    int held = lineHeight > 0 ? std::max(1, static_cast<int>(std::floor((b.height() + kTolerance) / lineHeight))) : 1;
    int shownLines = lines == 0 || lines > held ? held : lines;
    std::optional<std::string> shown = gfx::shownText(*font_, text_, b.width(), modeFor(shownLines), shownLines);
    std::string_view text = shown ? std::string_view(*shown) : std::string_view(text_);
    gfx::Size size = font_->measure(text, b.width(), modeFor(lines), lines);
    // A text taller than the label shows only the lines that fit (at least
    // one), the last one cut by the line-break mode.
    if (size.height > b.height() + kTolerance && lines != 1) {
        if (lines == 0 || held < lines) lines = held;
        size = font_->measure(text, b.width(), modeFor(lines), lines);
        while (lines > 1 && size.height > b.height() + kTolerance) {
            --lines;
            size = font_->measure(text, b.width(), modeFor(lines), lines);
        }
    }
    gfx::LineBreakMode mode = modeFor(lines);
    // Labels centre their text vertically.
    gfx::Rect textRect{b.minX(), b.minY() + std::floor((b.height() - size.height) / 2), b.width(), size.height};
    // Whatever the superview allows, a label paints inside its own bounds.
    canvas.save();
    canvas.clipToRect(b);
    if (shadowColor_ && shadowColor_->alpha > 0) {
        gfx::Rect shadowRect{textRect.minX() + shadowOffset_.width, textRect.minY() + shadowOffset_.height,
                             textRect.width(), textRect.height()};
        canvas.drawText(text, shadowRect, *font_, *shadowColor_, alignment_, mode, lines);
    }
    canvas.drawText(text, textRect, *font_, textColor_, alignment_, mode, lines);
    canvas.restore();
}

void Label::describeForDump(core::Dictionary& out) const { out.set("text", text_); }

void Label::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::Label;
    node.name = text();
    node.value = text();
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Label, ui::View, [](core::ClassBuilder<ui::Label>& c) {
    using ui::Label;
    c.property("text", &Label::text, &Label::setText);
    c.property("font", &Label::font, &Label::setFont);
    c.property("textColor", &Label::textColor, &Label::setTextColor);
    c.property("numberOfLines", &Label::numberOfLines, &Label::setNumberOfLines);
    c.property("shadowColor", &Label::shadowColor, &Label::setShadowColor);
    c.property("shadowOffset", &Label::shadowOffset, &Label::setShadowOffset);
    c.property("adjustsFontSizeToFitWidth", &Label::adjustsFontSizeToFitWidth, &Label::setAdjustsFontSizeToFitWidth);
    c.property("preferredMaxLayoutWidth", &Label::preferredMaxLayoutWidth, &Label::setPreferredMaxLayoutWidth);
    c.property(
        "textAlignment", "NSTextAlignment",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const Label&>(o).textAlignment()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<Label&>(o).setTextAlignment(
                static_cast<gfx::TextAlignment>(ui::enumValue(v, ui::textAlignmentNames())));
        });
    c.property(
        "lineBreakMode", "NSLineBreakMode",
        [](const core::Object& o) {
            return core::Value(static_cast<int>(static_cast<const Label&>(o).lineBreakMode()));
        },
        [](core::Object& o, const core::Value& v) {
            static_cast<Label&>(o).setLineBreakMode(
                static_cast<gfx::LineBreakMode>(ui::enumValue(v, ui::lineBreakModeNames())));
        });
})
