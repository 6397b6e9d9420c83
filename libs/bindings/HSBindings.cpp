/*
 * Provides the free binding calls on top of the connector registry, a key-path writer that copies
 * dictionaries back to their holders, and a per-class list of exposed binding names. bind and
 * unbind find the object's connector and restart or stop it. setValueAtKeyPath recurses along the
 * key path one segment at a time. The exposed-binding table is guarded by its own mutex.
 */
#include "libs/bindings/HSBindings.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "libs/bindings/HSBindingConnector.h"

namespace HSBindings {

void bind(core::Object& object, std::string_view binding, core::Object& target, std::string_view keyPath,
          const core::Dictionary& options) {
    // create is set, so a connector comes back for any object owned through a core::Ref.
    auto connector = HSBindingConnector::connectorFor(object, binding, true);
    // A rebinding stops the old observation before the new one starts.
    connector->unbind();
    connector->setTarget(target, std::string(keyPath), options);
    connector->bind();
}

void unbind(core::Object& object, std::string_view binding) {
    // In its destructor the object can no longer be reached through a
    // core::Ref, yet its connector still observes the target.
    if (object.weakRef().expired()) {
        HSBindingConnector::unbindDestroyingObject(object, binding);
        return;
    }
    // Without create, a name that was never bound finds no connector and nothing happens.
    if (auto connector = HSBindingConnector::connectorFor(object, binding, false)) connector->unbind();
}

void setValueAtKeyPath(core::Object& target, const core::Value& value, std::string_view keyPath) {
    std::size_t dot = keyPath.find('.');
    if (dot == std::string_view::npos) {
        target.setValueForKey(value, keyPath);
        return;
    }
    std::string_view head = keyPath.substr(0, dot), rest = keyPath.substr(dot + 1);
    core::Value inner = target.valueForKey(head);
    // For "content.title" with content a dictionary, the copy read here gets its title set and is
    // then written back under "content"; an object is changed in place and needs no write-back,
    // and any other middle value ends the set without effect.
    if (inner.isObject()) {
        setValueAtKeyPath(*inner.object(), value, rest);
    } else if (inner.isDictionary()) {
        setValueAtKeyPath(inner, value, rest);
        target.setValueForKey(inner, head);
    }
}

void setValueAtKeyPath(core::Value& target, const core::Value& value, std::string_view keyPath) {
    if (target.isObject()) {
        setValueAtKeyPath(*target.object(), value, keyPath);
        return;
    }
    std::size_t dot = keyPath.find('.');
    if (dot == std::string_view::npos || !target.isDictionary()) {
        // The last segment, or a target that is neither object nor dictionary, is left to
        // core::setValueForKeyPath.
        core::setValueForKeyPath(target, value, keyPath);
        return;
    }
    std::string_view head = keyPath.substr(0, dot), rest = keyPath.substr(dot + 1);
    core::Value inner = target.dictionary().get(head);
    if (!inner.isObject() && !inner.isDictionary()) return;
    setValueAtKeyPath(inner, value, rest);
    // Only a dictionary is written back, because it was read as a copy; an object was changed in
    // place.
    if (inner.isDictionary()) target.mutableDictionary().set(core::Value(head), std::move(inner));
}

core::Dictionary infoForBinding(core::Object& object, std::string_view binding) {
    auto connector = HSBindingConnector::connectorFor(object, binding, false);
    return connector ? connector->options() : core::Dictionary();
}

namespace {
struct ExposedBindings {
    std::mutex mutex;
    std::map<const core::Class*, std::vector<std::string>> byClass;
};
ExposedBindings& exposed() {
    static auto* table = new ExposedBindings();
    return *table;
}
}  // namespace

void exposeBinding(const core::Class& cls, std::string_view binding) {
    auto& table = exposed();
    // The table is guarded by a mutex, so calls from different threads do not race on it.
    std::lock_guard lock(table.mutex);
    auto& names = table.byClass[&cls];
    if (std::find(names.begin(), names.end(), binding) == names.end()) names.emplace_back(binding);
}

std::vector<std::string> exposedBindings(const core::Object& object) {
    std::vector<std::string> out;
    auto& table = exposed();
    std::lock_guard lock(table.mutex);
    // Walks from the object's own class up to its root, so names come in that order and a name
    // exposed again by a base class appears once.
    for (const core::Class* cls = &object.objectClass(); cls; cls = cls->superclass()) {
        auto it = table.byClass.find(cls);
        if (it == table.byClass.end()) continue;
        for (const auto& name : it->second)
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

}  // namespace HSBindings
