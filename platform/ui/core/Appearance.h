#pragma once
// ui::Appearance: per-class defaults of properties, applied to each new
// instance of the class (and of its subclasses) the first time it moves to a
// window, or when made (bar items), before anything the screen sets on it
// afterwards:
//
//   ui::Appearance::forClass("ui::NavigationBar").setValue("barTintColor", "#E2001A");
//   ui::Appearance::whenContainedIn("ui::BarButtonItem", "ui::SearchBar").setValue("tintColor", "#FFFFFF");
//
// The value of a key can be read back (to be saved and later restored, as a
// screen that changes the title attributes for a moment does) and removed.
// Defaults of a base class apply before those of a subclass; contained-in
// defaults apply after the plain ones, when an ancestor view is of the
// container class.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace ui {

class View;

class Appearance {
public:
    // The defaults of `className` (a registered class name).
    static Appearance& forClass(std::string_view className);
    // The defaults of `className` inside a view of `containerClassName`.
    static Appearance& whenContainedIn(std::string_view className, std::string_view containerClassName);
    // Forgets every default (tests; a new host).
    static void resetAll();

    void setValue(const core::Value& value, std::string_view key);
    // The value set for `key`, or nil.
    core::Value valueForKey(std::string_view key) const;
    void removeValueForKey(std::string_view key);
    const std::vector<std::pair<std::string, core::Value>>& values() const { return values_; }

    // Applies the defaults for `object`'s class to it; `container` is the
    // view it sits in (its ancestors are searched for container classes).
    static void applyTo(core::Object& object, const View* container);

private:
    std::vector<std::pair<std::string, core::Value>> values_;
};

}  // namespace ui
