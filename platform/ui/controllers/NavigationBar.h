#pragma once
// ui::NavigationBar: the bar across the top of a navigation controller's
// view, 44 points high, placed under the 20-point status bar. It draws its
// bar colour (or background image), up under the status bar too when its
// top meets the status bar's bottom and the top item's title (or title view), and lays out the top item's bar button
// items: the left ones from the left edge, the right ones from the right
// edge, and, where the top item has no left items and does not hide it, a
// back button titled by the item below (its back item's title, else its
// title, else "Retour") that runs the back action (the navigation
// controller pops).
//
// The hairline along the bar's bottom is a view of its own, a 0.5-point
// image view filled with a translucent black (`hairlineView()`), so that
// it can be hidden and shown as a view (`hideBottomHairline`). A shadow
// image, when set, takes its place below the bar. Tree dumps leave the
// hairline out, as a part of the bar's own drawing.

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/objects/Value.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/core/View.h"

namespace ui {

class Button;
class ImageView;

class NavigationBar : public View {
    CORE_OBJECT(NavigationBar)
public:
    static constexpr double Height = 44;

    NavigationBar();
    explicit NavigationBar(const gfx::Rect& frame);

    // The items of the stack, bottom first; the last is shown.
    const std::vector<core::Ref<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<core::Ref<NavigationItem>> items);
    NavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }

    std::optional<gfx::Color> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<gfx::Color> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    int barStyle() const { return barStyle_; }
    void setBarStyle(int style);
    // Title attributes: "NSFont" (a font value) and "NSColor" (a colour value).
    const core::Dictionary& titleTextAttributes() const { return titleTextAttributes_; }
    void setTitleTextAttributes(core::Dictionary attributes);
    double titleVerticalPositionAdjustment() const { return titleAdjustment_; }
    void setTitleVerticalPositionAdjustment(double adjustment);
    const gfx::ImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(gfx::ImagePtr image);
    const gfx::ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(gfx::ImagePtr image);

    // The hairline along the bar's bottom (hidden while a shadow image is set).
    ImageView* hairlineView() const { return hairlineView_.get(); }

    // What the back button does (set by the navigation controller).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    // The back button while one is shown (null otherwise).
    Button* backButton() const;
    std::string backButtonTitle() const;
    // The back button's action (internal: the button's target-action).
    void backPressedForAction();
    // The tint of bar button titles and images (blue by default).
    std::optional<gfx::Color> barButtonTintColor() const { return tintColor(); }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;
    void describeAccessibility(AccessibilityNode& node) const override;

private:
    // Places the top item's back button, bar button views and title view.
    void placeItemViews();
    // How far the background reaches up under the status bar: its height
    // when the bar's top meets the status bar's bottom in the window, else 0.
    double statusBarOverlap() const;
    void backPressed();
    void makeHairline();
    core::Ref<ImageView> hairlineView_;
    std::vector<core::Ref<NavigationItem>> items_;
    std::vector<core::Ref<View>> placedViews_;
    core::Ref<Button> backButton_;
    std::function<void()> backAction_;
    std::optional<gfx::Color> barTintColor_;
    bool translucent_ = true;
    int barStyle_ = 0;
    core::Dictionary titleTextAttributes_;
    double titleAdjustment_ = 0;
    gfx::ImagePtr shadowImage_;
    gfx::ImagePtr backgroundImage_;
};

}  // namespace ui
