/*
 * Setters for a navigation item's title, title view, back-button flag and bar button items. Each
 * one stores its value through setProperty, which also reports the property change. It then calls
 * changed, which asks the bar that shows the item to lay out and draw again. The single-item
 * setters wrap a value into a one-element list, or an empty list for null. Only title and
 * hidesBackButton are registered as class properties.
 */
#include "platform/ui/controllers/NavigationItem.h"

#include "platform/ui/core/View.h"

namespace ui {

void NavigationItem::changed() {
    // bar_ is weak: with no live bar nothing happens, and a bar that gets the item later reads the
    // values itself.
    if (auto bar = bar_.lock()) {
        bar->setNeedsLayout();
        bar->setNeedsDisplay();
    }
}

void NavigationItem::setTitle(std::string title) {
    setProperty("title", title_, std::move(title));
    changed();
}
void NavigationItem::setTitleView(core::Ref<View> view) {
    setProperty("titleView", titleView_, std::move(view));
    changed();
}
void NavigationItem::setHidesBackButton(bool hides) {
    setProperty("hidesBackButton", hidesBackButton_, hides);
    changed();
}
void NavigationItem::setLeftBarButtonItems(std::vector<core::Ref<core::Object>> items) {
    setProperty("leftBarButtonItems", leftItems_, std::move(items));
    changed();
}
void NavigationItem::setRightBarButtonItems(std::vector<core::Ref<core::Object>> items) {
    setProperty("rightBarButtonItems", rightItems_, std::move(items));
    changed();
}
void NavigationItem::setBackBarButtonItem(core::Ref<core::Object> item) {
    setProperty("backBarButtonItem", backItem_, std::move(item));
    changed();
}
// A null item clears every left item; it does not add to them.
void NavigationItem::setLeftBarButtonItem(core::Ref<core::Object> item) {
    std::vector<core::Ref<core::Object>> items;
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items));
}
void NavigationItem::setRightBarButtonItem(core::Ref<core::Object> item) {
    std::vector<core::Ref<core::Object>> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items));
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::NavigationItem, core::Object, [](core::ClassBuilder<ui::NavigationItem>& c) {
    c.property("title", &ui::NavigationItem::title, &ui::NavigationItem::setTitle);
    c.property("hidesBackButton", &ui::NavigationItem::hidesBackButton, &ui::NavigationItem::setHidesBackButton);
})
