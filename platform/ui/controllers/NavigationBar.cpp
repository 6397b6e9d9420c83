/*
 * Lays out and draws a navigation bar for the top item of its stack. Layout places a back button
 * made on first use, the left and right bar button items' views and any title view, then removes
 * the views it no longer places. Drawing fills the background, reaching up under the status bar
 * when the bar meets it, then draws the shadow image and the centred title unless a title view is
 * shown. A bottom hairline subview is hidden once any shadow image is set.
 */
#include "platform/ui/controllers/NavigationBar.h"

#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"

namespace ui {

namespace {

// The bar's colour when no tint is given: a light grey, nearly opaque.
constexpr gfx::Color kDefaultBarColor{0.97, 0.97, 0.97, 0.98};
// The hairline along the bar's bottom.
constexpr gfx::Color kHairlineColor{0, 0, 0, 0.3};
constexpr double HairlineHeight = 0.5;

}  // namespace

// At y 20 and 44 high, the bar sits just under a 20-point status bar.
NavigationBar::NavigationBar() : NavigationBar(gfx::Rect{0, 20, 320, Height}) {}

NavigationBar::NavigationBar(const gfx::Rect& frame) : View(frame) { makeHairline(); }

void NavigationBar::makeHairline() {
    gfx::Rect b = bounds();
    hairlineView_ =
        std::make_shared<ImageView>(gfx::Rect{b.minX(), b.maxY() - HairlineHeight, b.width(), HairlineHeight});
    hairlineView_->setBackgroundColor(kHairlineColor);
    hairlineView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    hairlineView_->setUserInteractionEnabled(false);
    addSubview(hairlineView_);
}

void NavigationBar::setItems(std::vector<core::Ref<NavigationItem>> items) {
    setProperty("items", items_, std::move(items));
    auto self = std::static_pointer_cast<View>(ref());
    for (const auto& item : items_) item->setBar(self);
    setNeedsLayout();
    setNeedsDisplay();
}

Button* NavigationBar::backButton() const {
    // Returns the back button only while it is in the bar, so a button removed by layout reads as
    // absent.
    return backButton_ && backButton_->superview() == this ? backButton_.get() : nullptr;
}

std::string NavigationBar::backButtonTitle() const {
    // Uses the item just below the top: its back item's title, else its own title, else "Retour".
    // With fewer than two items there is no back title.
    if (items_.size() < 2) return {};
    const auto& below = items_[items_.size() - 2];
    if (auto* back = dynamic_cast<BarButtonItem*>(below->backBarButtonItem().get()); back && !back->title().empty())
        return back->title();
    if (!below->title().empty()) return below->title();
    return "Retour";
}

void NavigationBar::backPressedForAction() { backPressed(); }

void NavigationBar::backPressed() {
    if (backAction_) backAction_();
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    // The views placed again stay in the bar (re-adding one would take the
    // keyboard from a search field in the title view at every layout); only
    // those no longer placed leave it.
    std::vector<core::Ref<View>> previous = std::move(placedViews_);
    // A moved-from vector is valid but unspecified, so it is cleared before refilling.
    placedViews_.clear();
    placeItemViews();
    for (const auto& v : previous)
        if (v->superview() == this && std::find(placedViews_.begin(), placedViews_.end(), v) == placedViews_.end())
            v->removeFromSuperview();
}

void NavigationBar::placeItemViews() {
    NavigationItem* item = topItem();
    // With no top item nothing is placed, so layoutSubviews removes every view placed before.
    if (item == nullptr) return;
    gfx::Rect b = bounds();
    constexpr double kMargin = 8;
    auto place = [&](const core::Ref<View>& v, double x) {
        gfx::Rect f = v->frame();
        // Centres vertically with floor: a 30-high view in a 44-high bar lands at y 7.
        v->setFrame({x, b.minY() + std::floor((b.height() - f.height()) / 2), f.width(), f.height()});
        // A control takes taps in the bar's whole height and up to half the
        // margin on each side, not only over its icon.
        if (auto* control = dynamic_cast<Control*>(v.get()))
            control->setMinimumHitSize({f.width() + kMargin, b.height()});
        addSubview(v);
        placedViews_.push_back(v);
    };
    double left = b.minX() + kMargin;
    // The back button shows only when the top item has no left items, does not hide it, and has an
    // item below to return to.
    if (item->leftBarButtonItems().empty() && !item->hidesBackButton() && items_.size() >= 2) {
        if (!backButton_) {
            backButton_ = std::make_shared<Button>();
            std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(ref());
            backButton_->addHandler(ControlEventTouchUpInside, [weak](Control&) {
                if (auto bar = weak.lock()) bar->backPressedForAction();
            });
        }
        backButton_->setFont(gfx::Font::systemFont(17));
        // Its title colour is the bar's tint, or blue when no tint is set.
        backButton_->setTitleColor(tintColor().value_or(gfx::Color{0, 122 / 255.0, 1, 1}), ControlStateNormal);
        backButton_->setTitle("‹ " + backButtonTitle(), ControlStateNormal);
        gfx::Size s = backButton_->sizeThatFits({});
        // The back button is its title's width plus 8, at most a third of the bar: about 106.7 in
        // a 320-wide bar.
        backButton_->setFrame({0, 0, std::min(s.width + 8, b.width() / 3), 44});
        place(backButton_, left);
        left += backButton_->frame().width() + kMargin;
    }
    for (const auto& object : item->leftBarButtonItems()) {
        auto* barItem = dynamic_cast<BarButtonItem*>(object.get());
        if (barItem == nullptr) continue;
        auto v = barItem->view();
        place(v, left);
        left += v->frame().width() + kMargin;
    }
    // Right items go from the right edge inward in list order. In a 320-wide bar the first 48-wide
    // item sits at x 264, and the next one ends at x 256.
    double right = b.maxX() - kMargin;
    for (const auto& object : item->rightBarButtonItems()) {
        auto* barItem = dynamic_cast<BarButtonItem*>(object.get());
        if (barItem == nullptr) continue;
        auto v = barItem->view();
        right -= v->frame().width();
        place(v, right);
        right -= kMargin;
    }
    if (const auto& titleView = item->titleView()) {
        gfx::Rect f = titleView->frame();
        // The title view is centred on the bar's midpoint whatever the bar button items take, so
        // it can overlap them.
        titleView->setFrame(
            {b.midX() - f.width() / 2, b.minY() + std::floor((b.height() - f.height()) / 2), f.width(), f.height()});
        addSubview(titleView);
        placedViews_.push_back(titleView);
    }
}

void NavigationBar::setBarTintColor(std::optional<gfx::Color> color) {
    setProperty("barTintColor", barTintColor_, color);
    setNeedsDisplay();
}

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
    // A shadow image (even an empty one) stands in for the hairline.
    if (hairlineView_) hairlineView_->setHidden(shadowImage_ != nullptr);
    setNeedsDisplay();
}

void NavigationBar::setBackgroundImage(gfx::ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

// Any offered width is kept, but the height is always 44.
gfx::Size NavigationBar::sizeThatFits(gfx::Size size) const { return {size.width, Height}; }

double NavigationBar::statusBarOverlap() const {
    if (window() == nullptr) return 0;
    double statusBar = Application::sharedApplication()->statusBarHeight();
    if (statusBar <= 0) return 0;
    // Only a bar whose top meets the status bar's bottom reaches up under it.
    gfx::Point top = convertPointToView(bounds().origin, nullptr);
    // Within half a point: a bar whose top is at y 20 under a 20-point status bar overlaps by 20,
    // while one at y 64 gets 0.
    return std::fabs(top.y - statusBar) < 0.5 ? statusBar : 0;
}

void NavigationBar::draw(gfx::Canvas& canvas, const gfx::Rect& rect) {
    gfx::Rect b = bounds();
    // The background also fills the status bar's strip above a bar that
    // stands just below it, so that the screen's own colour does not show
    // there.
    double overlap = statusBarOverlap();
    gfx::Rect background{b.minX(), b.minY() - overlap, b.width(), b.height() + overlap};
    // A background image wins. Otherwise the fill happens only without a background colour of the
    // view's own, using the tint, else dark grey for bar style 1, else light grey.
    if (backgroundImage_) {
        canvas.drawImage(*backgroundImage_, background);
    } else if (!backgroundColor()) {
        gfx::Color color = barTintColor_.value_or(barStyle_ == 1 ? gfx::Color{0.1, 0.1, 0.1, 0.98} : kDefaultBarColor);
        canvas.fillRect(background, color);
    }
    // The shadow image below the bar, in the hairline's place (the hairline
    // view draws itself).
    if (shadowImage_ && shadowImage_->size().height > 0) {
        canvas.drawImage(*shadowImage_, {b.minX(), b.maxY(), b.width(), shadowImage_->size().height});
    }
    NavigationItem* item = topItem();
    // A title view or an empty title means no drawn title.
    if (item == nullptr || item->titleView()) return;
    std::string title = item->title();
    if (title.empty()) return;
    gfx::FontPtr font = core::ValueConversion<gfx::FontPtr>::from(titleTextAttributes_["NSFont"]);
    if (!font) font = gfx::Font::boldSystemFont(17);
    // The title is white on bar style 1 and black otherwise. A parsable NSColor replaces that
    // colour, and a missing NSFont gives bold 17-point.
    gfx::Color color = barStyle_ == 1 ? gfx::Color::white() : gfx::Color::black();
    if (auto c = parseColor(titleTextAttributes_["NSColor"].stringOr(""))) color = *c;
    // The title keeps 80 points clear on each side on one truncated line. In a 320-wide bar it is
    // 160 wide, and a 20-high title in a 44-high bar starts at y 12 plus the adjustment.
    gfx::Size size = font->measure(title, b.width() - 160, gfx::LineBreakMode::TruncateTail, 1);
    gfx::Rect titleRect{b.minX() + 80, b.minY() + (b.height() - size.height) / 2 + titleAdjustment_, b.width() - 160,
                        size.height};
    canvas.drawText(title, titleRect, *font, color, gfx::TextAlignment::Center, gfx::LineBreakMode::TruncateTail, 1);
}

void NavigationBar::describeForDump(core::Dictionary& out) const {
    // Only the top item's title is written; with no items nothing is.
    if (NavigationItem* item = topItem()) out.set("title", item->title());
}

void NavigationBar::describeAccessibility(AccessibilityNode& node) const {
    // A drawn title becomes one heading child in the same 80-point-inset rect. A title view or an
    // empty title gives no child.
    node.role = AccessibilityRole::ToolBar;
    node.name = "Barre de navigation";
    NavigationItem* item = topItem();
    if (item != nullptr && !item->titleView() && !item->title().empty()) {
        gfx::Rect b = bounds();
        node.children.push_back(accessibilityPart(*this, 1, AccessibilityRole::Heading, item->title(),
                                                  {b.minX() + 80, b.minY(), b.width() - 160, b.height()}));
    }
}

}  // namespace ui

// titleTextAttributes accepts only a dictionary and clears the attributes for anything else. The
// items are not registered by name.
CORE_DEFINE_CLASS(ui::NavigationBar, ui::View, [](core::ClassBuilder<ui::NavigationBar>& c) {
    using ui::NavigationBar;
    c.property("barTintColor", &NavigationBar::barTintColor, &NavigationBar::setBarTintColor);
    c.property("translucent", &NavigationBar::isTranslucent, &NavigationBar::setTranslucent);
    c.property("barStyle", &NavigationBar::barStyle, &NavigationBar::setBarStyle);
    c.property(
        "titleTextAttributes", "NSDictionary",
        [](const core::Object& o) { return core::Value(static_cast<const NavigationBar&>(o).titleTextAttributes()); },
        [](core::Object& o, const core::Value& v) {
            static_cast<NavigationBar&>(o).setTitleTextAttributes(v.isDictionary() ? v.dictionary()
                                                                                   : core::Dictionary{});
        });
    c.property("backgroundImage", &NavigationBar::backgroundImage, &NavigationBar::setBackgroundImage);
    c.property("shadowImage", &NavigationBar::shadowImage, &NavigationBar::setShadowImage);
    c.property("titleVerticalPositionAdjustment", &NavigationBar::titleVerticalPositionAdjustment,
               &NavigationBar::setTitleVerticalPositionAdjustment);
})
