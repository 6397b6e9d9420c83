#pragma once
// ui::NavigationItem: what a view controller shows in a navigation bar when
// it is on top of a navigation stack: its title (the controller's title when
// empty), a title view, and the bar button items (ui::BarButtonItem, held as
// objects so that any item kind fits). A change tells the bar that shows the
// item to lay its buttons out again.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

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
    // One item on either side (the first of the list), as screens often set.
    core::Ref<core::Object> leftBarButtonItem() const { return leftItems_.empty() ? nullptr : leftItems_.front(); }
    void setLeftBarButtonItem(core::Ref<core::Object> item);
    core::Ref<core::Object> rightBarButtonItem() const { return rightItems_.empty() ? nullptr : rightItems_.front(); }
    void setRightBarButtonItem(core::Ref<core::Object> item);

    // The bar showing the item (set by the bar), told of changes.
    void setBar(const core::Ref<View>& bar) { bar_ = bar; }

private:
    void changed();
    std::weak_ptr<View> bar_;
    std::string title_;
    core::Ref<View> titleView_;
    bool hidesBackButton_ = false;
    std::vector<core::Ref<core::Object>> leftItems_;
    std::vector<core::Ref<core::Object>> rightItems_;
    core::Ref<core::Object> backItem_;
};

}  // namespace ui
