/*
 * Keeps a process-wide registry of default property values per class name, either plain or only
 * inside a view of a container class, and sets them on an object by key. forClass and
 * whenContainedIn return the entry, creating it empty; applyTo sets plain defaults from base class
 * to subclass, then the contained ones, so later values overwrite earlier ones.
 */
#include "platform/ui/core/Appearance.h"

#include <map>

#include "platform/core/objects/Class.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/core/View.h"

namespace ui {

namespace {

struct Registry {
    // (class name, container class name or "") -> defaults, in the order first set.
    std::map<std::pair<std::string, std::string>, Appearance> entries;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

void applyValues(core::Object& object, const Appearance& appearance) {
    for (const auto& [key, value] : appearance.values()) {
        try {
            object.setValueForKey(value, key);
        } catch (const core::UndefinedKeyError& error) {
            CORE_LOG("appearance: %s has no property %s", object.className().c_str(), key.c_str());
        }
    }
}

}  // namespace

Appearance& Appearance::forClass(std::string_view className) {
    // Indexing creates an empty entry on first use; the reference stays valid while other entries
    // are added, until resetAll clears the map.
    return registry().entries[{std::string(className), std::string()}];
}

Appearance& Appearance::whenContainedIn(std::string_view className, std::string_view containerClassName) {
    return registry().entries[{std::string(className), std::string(containerClassName)}];
}

void Appearance::resetAll() { registry().entries.clear(); }

void Appearance::setValue(const core::Value& value, std::string_view key) {
    for (auto& [k, v] : values_) {
        if (k == key) {
            // Setting nil removes the key; nil for a key not present adds nothing.
            if (value.isNil()) {
                removeValueForKey(key);
            } else {
                v = value;
            }
            return;
        }
    }
    if (!value.isNil()) values_.emplace_back(std::string(key), value);
}

core::Value Appearance::valueForKey(std::string_view key) const {
    for (const auto& [k, v] : values_)
        if (k == key) return v;
    return core::Value();
}

void Appearance::removeValueForKey(std::string_view key) {
    std::erase_if(values_, [&](const auto& entry) { return entry.first == key; });
}

void Appearance::applyTo(core::Object& object, const View* container) {
    auto& entries = registry().entries;
    if (entries.empty()) return;
    // The class chain, base classes first.
    std::vector<const core::Class*> chain;
    // Prepending puts the base first: for a Button under Control under View the order is View,
    // Control, Button, so the subclass's value wins.
    for (const core::Class* c = &object.objectClass(); c != nullptr; c = c->superclass())
        chain.insert(chain.begin(), c);
    for (const core::Class* c : chain) {
        auto it = entries.find({c->name(), std::string()});
        if (it != entries.end()) applyValues(object, it->second);
    }
    for (const core::Class* c : chain) {
        for (const auto& [key, appearance] : entries) {
            if (key.first != c->name() || key.second.empty()) continue;
            const core::Class* containerClass = core::Class::named(key.second);
            if (containerClass == nullptr) continue;
            // Walks up from the container; the break applies an entry once however many ancestors
            // match, and a null container applies none.
            for (const View* v = container; v != nullptr; v = v->superview()) {
                if (v->objectClass().isSubclassOf(*containerClass)) {
                    applyValues(object, appearance);
                    break;
                }
            }
        }
    }
}

}  // namespace ui
