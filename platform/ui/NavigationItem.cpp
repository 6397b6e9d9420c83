/*
 * Each setter stores its field through setProperty under the field's key name. Only the title and
 * hidesBackButton are registered below as class properties.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/View.h"

namespace ui {

void NavigationItem::setTitle(std::string title) { setProperty("title", title_, std::move(title)); }
void NavigationItem::setTitleView(core::Ref<View> view) { setProperty("titleView", titleView_, std::move(view)); }
void NavigationItem::setHidesBackButton(bool hides) { setProperty("hidesBackButton", hidesBackButton_, hides); }
void NavigationItem::setLeftBarButtonItems(std::vector<core::Ref<core::Object>> items) {
    setProperty("leftBarButtonItems", leftItems_, std::move(items));
}
void NavigationItem::setRightBarButtonItems(std::vector<core::Ref<core::Object>> items) {
    setProperty("rightBarButtonItems", rightItems_, std::move(items));
}
void NavigationItem::setBackBarButtonItem(core::Ref<core::Object> item) {
    setProperty("backBarButtonItem", backItem_, std::move(item));
}

}  // namespace ui

// Only title and hidesBackButton can be read and set by name; the title view, the back item and
// the bar button item lists are reachable only through the C++ accessors.
CORE_DEFINE_CLASS(ui::NavigationItem, core::Object, [](core::ClassBuilder<ui::NavigationItem>& c) {
    c.property("title", &ui::NavigationItem::title, &ui::NavigationItem::setTitle);
    c.property("hidesBackButton", &ui::NavigationItem::hidesBackButton, &ui::NavigationItem::setHidesBackButton);
})
