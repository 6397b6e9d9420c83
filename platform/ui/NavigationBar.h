#pragma once
// ui::NavigationBar: the bar across the top of a navigation controller's
// view, 44 points high, placed under the 20-point status bar. It draws its
// bar colour and the top item's title; its bar buttons come with the
// controls.

#include <optional>
#include <vector>

#include "platform/core/Value.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace ui {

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

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) override;
    void describeForDump(core::Dictionary& out) const override;

private:
    std::vector<core::Ref<NavigationItem>> items_;
    std::optional<gfx::Color> barTintColor_;
    bool translucent_ = true;
    int barStyle_ = 0;
    core::Dictionary titleTextAttributes_;
    double titleAdjustment_ = 0;
    gfx::ImagePtr shadowImage_;
    gfx::ImagePtr backgroundImage_;
};

}  // namespace ui
