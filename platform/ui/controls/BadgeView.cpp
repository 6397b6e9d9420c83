/*
 * Draws a pill-shaped badge round one line of text. Each setter records its value with setProperty
 * and asks for a redraw. pillSize measures and pads the text, badgeFrame places that size in the
 * bounds, and draw paints the outline, the fill and the centred text in that frame. The class
 * definition at the end registers each getter and setter pair as a property.
 */
#include "platform/ui/controls/BadgeView.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Canvas.h"
#include "platform/ui/core/ValueConversions.h"

namespace ui {

namespace {

// Padding on each side of the text, inside any outline.
constexpr double kHorizontalPadding = 6;
constexpr double kVerticalPadding = 2;

}  // namespace

BadgeView::BadgeView() : BadgeView(gfx::Rect{0, 0, 30, 20}) {}

BadgeView::BadgeView(const gfx::Rect& frame) : View(frame), font_(gfx::Font::boldSystemFont(13)) {
    setUserInteractionEnabled(false);
}

void BadgeView::setText(std::string text) {
    setProperty("text", text_, std::move(text));
    setNeedsDisplay();
}
void BadgeView::setBadgeColor(gfx::Color color) {
    setProperty("badgeColor", badgeColor_, color);
    setNeedsDisplay();
}
void BadgeView::setTextColor(gfx::Color color) {
    setProperty("textColor", textColor_, color);
    setNeedsDisplay();
}
void BadgeView::setShowsOutline(bool outline) {
    setProperty("showsOutline", outline_, outline);
    setNeedsDisplay();
}
void BadgeView::setOutlineColor(gfx::Color color) {
    setProperty("outlineColor", outlineColor_, color);
    setNeedsDisplay();
}
void BadgeView::setOutlineWidth(double width) {
    // A negative width is stored as 0.
    setProperty("outlineWidth", outlineWidth_, std::max(0.0, width));
    setNeedsDisplay();
}
void BadgeView::setFont(gfx::FontPtr font) {
    // A null font is replaced by the default, so font_ is never null where pillSize and draw use
    // it.
    if (!font) font = gfx::Font::boldSystemFont(13);
    setProperty("font", font_, std::move(font));
    setNeedsDisplay();
}
void BadgeView::setMinimumWidth(double width) {
    setProperty("minimumWidth", minimumWidth_, std::max(0.0, width));
    setNeedsDisplay();
}
void BadgeView::setCentersHorizontally(bool centered) {
    setProperty("centersHorizontally", centered_, centered);
    setNeedsDisplay();
}

gfx::Size BadgeView::pillSize() const {
    gfx::Size text = font_->measure(text_, 0, gfx::LineBreakMode::Clip, 1);
    // Text measuring 14 by 16, no outline: height ceil(16 + 4) = 20, width ceil(14 + 12) = 26,
    // kept as 26. One digit 6 wide gives width 18, raised to 20 by the height. An outline of width
    // 1 adds 2 to each.
    double height = std::ceil(text.height + 2 * kVerticalPadding + (outline_ ? 2 * outlineWidth_ : 0));
    double width = std::ceil(text.width + 2 * kHorizontalPadding + (outline_ ? 2 * outlineWidth_ : 0));
    // A pill is never narrower than it is high, so that one digit is a disc.
    width = std::max({width, height, minimumWidth_});
    return {width, height};
}

gfx::Rect BadgeView::badgeFrame() const {
    gfx::Rect b = bounds();
    gfx::Size s = pillSize();
    // Rounded to whole points; otherwise the pill starts at the left edge. It is always centred
    // vertically.
    double x = centered_ ? std::round(b.midX() - s.width / 2) : b.minX();
    return {x, std::round(b.midY() - s.height / 2), s.width, s.height};
}

// The proposed size is ignored; the badge always wants its pill's size.
gfx::Size BadgeView::sizeThatFits(gfx::Size) const { return pillSize(); }

void BadgeView::draw(gfx::Canvas& canvas, const gfx::Rect&) {
    // Nothing to count is no badge: an empty text or a count of zero.
    if (text_.empty() || text_ == "0") return;
    gfx::Rect pill = badgeFrame();
    double radius = pill.height() / 2;
    // The outline is a full pill in the outline colour; the fill is then inset by the outline
    // width on every side, and its radius is recomputed so it stays a pill.
    if (outline_ && outlineWidth_ > 0) {
        canvas.fillRoundedRect(pill, radius, outlineColor_);
        pill = pill.inset(outlineWidth_, outlineWidth_);
        radius = pill.height() / 2;
    }
    canvas.fillRoundedRect(pill, radius, badgeColor_);
    gfx::Size text = font_->measure(text_, 0, gfx::LineBreakMode::Clip, 1);
    // The text box spans the pill's width at the text's height, centred vertically; Center
    // alignment centres it horizontally.
    canvas.drawText(text_, {pill.minX(), pill.midY() - text.height / 2, pill.width(), text.height}, *font_, textColor_,
                    gfx::TextAlignment::Center, gfx::LineBreakMode::Clip, 1);
}

void BadgeView::describeForDump(core::Dictionary& out) const { out.set("text", text_); }

void BadgeView::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::Label;
    // The name is the text even when it is empty or "0", which draw leaves blank.
    node.name = text();
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::BadgeView, ui::View, [](core::ClassBuilder<ui::BadgeView>& c) {
    using ui::BadgeView;
    c.property("text", &BadgeView::text, &BadgeView::setText);
    c.property("badgeColor", &BadgeView::badgeColor, &BadgeView::setBadgeColor);
    c.property("textColor", &BadgeView::textColor, &BadgeView::setTextColor);
    c.property("showsOutline", &BadgeView::showsOutline, &BadgeView::setShowsOutline);
    c.property("outlineColor", &BadgeView::outlineColor, &BadgeView::setOutlineColor);
    c.property("outlineWidth", &BadgeView::outlineWidth, &BadgeView::setOutlineWidth);
    c.property("font", &BadgeView::font, &BadgeView::setFont);
    c.property("minimumWidth", &BadgeView::minimumWidth, &BadgeView::setMinimumWidth);
    c.property("centersHorizontally", &BadgeView::centersHorizontally, &BadgeView::setCentersHorizontally);
})
