#pragma once
// ui::NavigationItem: what a view controller shows in a navigation bar when
// it is on top of a navigation stack: its title (the controller's title when
// empty), a title view, and the bar button items (whose class comes with the
// controls; until then they are held as plain objects).

#include <string>
#include <vector>

#include "platform/core/Class.h"
#include "platform/core/Object.h"

namespace ui {

class View;

class NavigationItem : public core::Object {
    CORE_OBJECT(NavigationItem)
public:
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const core::Ref<View>& titleView() const { return titleView_; }
    void setTitleView(core::Ref<View> view);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);
    const std::vector<core::Ref<core::Object>>& leftBarButtonItems() const { return leftItems_; }
    void setLeftBarButtonItems(std::vector<core::Ref<core::Object>> items);
    const std::vector<core::Ref<core::Object>>& rightBarButtonItems() const { return rightItems_; }
    void setRightBarButtonItems(std::vector<core::Ref<core::Object>> items);
    const core::Ref<core::Object>& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(core::Ref<core::Object> item);

private:
    std::string title_;
    core::Ref<View> titleView_;
    bool hidesBackButton_ = false;
    std::vector<core::Ref<core::Object>> leftItems_;
    std::vector<core::Ref<core::Object>> rightItems_;
    core::Ref<core::Object> backItem_;
};

}  // namespace ui
