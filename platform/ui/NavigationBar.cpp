/*
 * Draws a navigation bar: a background, a bottom hairline or shadow image, and the title of the
 * top navigation item. Most setters go through setProperty and ask for a redraw; the shadow and
 * background image setters only store and redraw. The title's font and colour come from
 * titleTextAttributes, with defaults that follow barStyle.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/ValueConversions.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {

// The bar's colour when no tint is given: a light grey, nearly opaque.
constexpr gfx::Color kDefaultBarColor{0.97, 0.97, 0.97, 0.98};
// The hairline under the bar.
constexpr gfx::Color kHairlineColor{0, 0, 0, 0.3};

}  // namespace

// The default frame sits 20 points down, 320 wide and Height tall.
NavigationBar::NavigationBar() : NavigationBar(gfx::Rect{0, 20, 320, Height}) {}

NavigationBar::NavigationBar(const gfx::Rect& frame) : View(frame) {}

void NavigationBar::setItems(std::vector<core::Ref<NavigationItem>> items) {
    setProperty("items", items_, std::move(items));
    setNeedsDisplay();
}

void NavigationBar::setBarTintColor(std::optional<gfx::Color> color) {
    setProperty("barTintColor", barTintColor_, color);
    setNeedsDisplay();
}

// Translucency changes nothing drawn here, so no redraw is requested.
void NavigationBar::setTranslucent(bool translucent) { setProperty("translucent", translucent_, translucent); }

void NavigationBar::setBarStyle(int style) {
    setProperty("barStyle", barStyle_, style);
    setNeedsDisplay();
}

void NavigationBar::setTitleTextAttributes(core::Dictionary attributes) {
    setProperty("titleTextAttributes", titleTextAttributes_, std::move(attributes));
    setNeedsDisplay();
}

void NavigationBar::setTitleVerticalPositionAdjustment(double adjustment) {
    setProperty("titleVerticalPositionAdjustment", titleAdjustment_, adjustment);
    setNeedsDisplay();
}

void NavigationBar::setShadowImage(gfx::ImagePtr image) {
    shadowImage_ = std::move(image);
    setNeedsDisplay();
}

void NavigationBar::setBackgroundImage(gfx::ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

gfx::Size NavigationBar::sizeThatFits(gfx::Size size) const { return {size.width, Height}; }

void NavigationBar::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Rect b = bounds();
    if (backgroundImage_) {
        canvas.drawImage(*backgroundImage_, b);
    } else if (!backgroundColor()) {
        gfx::Color color = barTintColor_.value_or(barStyle_ == 1 ? gfx::Color{0.1, 0.1, 0.1, 0.98} : kDefaultBarColor);
        canvas.fillRect(b, color);
    }
    // The hairline, unless an image (even an empty one) stands in for it.
    if (!shadowImage_) {
        // The default hairline lies inside the bounds, along their bottom half point.
        canvas.fillRect({b.minX(), b.maxY() - 0.5, b.width(), 0.5}, kHairlineColor);
    } else if (shadowImage_->size().height > 0) {
        // A shadow image is drawn just below the bounds, at its own height.
        canvas.drawImage(*shadowImage_, {b.minX(), b.maxY(), b.width(), shadowImage_->size().height});
    }
    NavigationItem* item = topItem();
    // A custom title view replaces the drawn title, and a missing top item or an empty title draws
    // none.
    if (item == nullptr || item->titleView()) return;
    std::string title = item->title();
    if (title.empty()) return;
    gfx::FontPtr font = core::ValueConversion<gfx::FontPtr>::from(titleTextAttributes_["NSFont"]);
    if (!font) font = gfx::Font::boldSystemFont(17);
    gfx::Color color = barStyle_ == 1 ? gfx::Color::white() : gfx::Color::black();
    // An NSColor attribute is read as a colour string; one that parseColor rejects leaves the
    // style's black or white.
    if (auto c = parseColor(titleTextAttributes_["NSColor"].stringOr(""))) color = *c;
    // Titles keep 80 points clear on each side: in a 320-wide bar the title rect is 160 wide at x
    // 80, centred and tail-truncated, then shifted vertically by titleVerticalPositionAdjustment.
    gfx::Size size = font->measure(title, b.width() - 160, gfx::LineBreakMode::TruncateTail, 1);
    gfx::Rect titleRect{b.minX() + 80, b.minY() + (b.height() - size.height) / 2 + titleAdjustment_, b.width() - 160,
                        size.height};
    canvas.drawText(title, titleRect, *font, color, gfx::TextAlignment::Center, gfx::LineBreakMode::TruncateTail, 1);
}

void NavigationBar::describeForDump(core::Dictionary& out) const {
    if (NavigationItem* item = topItem()) out.set("title", item->title());
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::NavigationBar, ui::View, [](core::ClassBuilder<ui::NavigationBar>& c) {
    using ui::NavigationBar;
    c.property("barTintColor", &NavigationBar::barTintColor, &NavigationBar::setBarTintColor);
    c.property("translucent", &NavigationBar::isTranslucent, &NavigationBar::setTranslucent);
    c.property("barStyle", &NavigationBar::barStyle, &NavigationBar::setBarStyle);
    c.property(
        "titleTextAttributes", "NSDictionary",
        [](const core::Object& o) { return core::Value(static_cast<const NavigationBar&>(o).titleTextAttributes()); },
        [](core::Object& o, const core::Value& v) {
            // Any non-dictionary value clears the attributes rather than being kept.
            static_cast<NavigationBar&>(o).setTitleTextAttributes(v.isDictionary() ? v.dictionary() : core::Dictionary{});
        });
    c.property("titleVerticalPositionAdjustment", &NavigationBar::titleVerticalPositionAdjustment,
               &NavigationBar::setTitleVerticalPositionAdjustment);
})
