#pragma once
// ui::BarButtonItem: a button of a navigation bar (or a toolbar): a title
// or an image in a style, or a custom view, with a target-action sent when
// it is tapped. The target is held weakly; with none, the action goes along
// the responder chain. The bar shows the item through `view()`: the custom
// view when there is one, else a button made on first use that follows the
// item's title, image, tint and enabled state.
//
//   auto share = ui::BarButtonItem::withImage(image, ui::BarButtonItemStyle::Plain, controller, "share:");
//   controller->navigationItem()->setRightBarButtonItems({share});

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"

namespace ui {

class Button;
class View;

enum class BarButtonItemStyle : int { Plain = 0, Bordered = 1, Done = 2 };
enum class BarButtonSystemItem : int {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Action = 9,
    Refresh = 13,
};

class BarButtonItem : public core::Object {
    CORE_OBJECT(BarButtonItem)
public:
    BarButtonItem();
    ~BarButtonItem() override;

    static core::Ref<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style,
                                              const core::Ref<core::Object>& target, std::string action);
    static core::Ref<BarButtonItem> withImage(gfx::ImagePtr image, BarButtonItemStyle style,
                                              const core::Ref<core::Object>& target, std::string action);
    static core::Ref<BarButtonItem> withSystemItem(BarButtonSystemItem item, const core::Ref<core::Object>& target,
                                                   std::string action);
    static core::Ref<BarButtonItem> withCustomView(core::Ref<View> view);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    const core::Ref<View>& customView() const { return customView_; }
    void setCustomView(core::Ref<View> view);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::optional<gfx::Color> tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color);
    // The item's width; 0 sizes it to its content (fixed spaces use it).
    double width() const { return width_; }
    void setWidth(double width);
    long tag() const { return tag_; }
    void setTag(long tag) { setProperty("tag", tag_, tag); }
    // Title attributes ("NSFont", "NSColor") and background image per
    // control state (ControlState); the normal state's stand in for others.
    core::Dictionary titleTextAttributesForState(unsigned state) const;
    void setTitleTextAttributes(core::Dictionary attributes, unsigned state);
    gfx::ImagePtr backgroundImageForState(unsigned state) const;
    void setBackgroundImage(gfx::ImagePtr image, unsigned state);

    core::Object* target() const { return target_.lock().get(); }
    void setTarget(const core::Ref<core::Object>& target);
    const std::string& action() const { return action_; }
    void setAction(std::string action) { setProperty("action", action_, std::move(action)); }
    // What a tap does: the action to the target (or along the chain), with
    // the item as sender. Nothing when disabled or without an action.
    bool sendAction();

    // The view a bar shows for the item (made on first use unless custom).
    core::Ref<View> view();
    // The view made or given so far, without making one.
    View* existingView() const;

private:
    void updateButton();

    std::string title_;
    gfx::ImagePtr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    core::Ref<View> customView_;
    core::Ref<Button> button_;
    bool enabled_ = true;
    std::optional<gfx::Color> tintColor_;
    double width_ = 0;
    long tag_ = 0;
    std::map<unsigned, core::Dictionary> titleAttributes_;
    std::map<unsigned, gfx::ImagePtr> backgroundImages_;
    std::weak_ptr<core::Object> target_;
    bool hasTarget_ = false;
    std::string action_;
};

}  // namespace ui
