/*
 * Reads and writes a controller's selection through its selected objects. Reading a key collects
 * each selected object's value and reduces the list to one value or a marker. Writing a key is
 * passed to the controller.
 */
#include "libs/controllers/HSControllerSelectionProxy.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/controllers/HSObjectController.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSControllerSelectionProxy, core::Object)

core::Value HSControllerSelectionProxy::valueForUndefinedKey(std::string_view key) const {
    // With no controller attached, the proxy reads as having no selection.
    if (!controller_) return core::Value(HSNoSelectionMarker);
    core::Array values;
    for (const auto& object : controller_->selectedObjects()) {
        core::Value value = core::valueForKeyPathIfDefined(object, key).value_or(core::Value());
        // A missing or nil value counts as null. Selected objects that lack the key therefore
        // compare equal to each other instead of being skipped.
        values.push_back(value.isNil() ? core::Value::null() : std::move(value));
    }
    if (values.empty()) return core::Value(HSNoSelectionMarker);
    // Each value is compared with the first. For example, [3, 3, 4] gives the multiple-values
    // marker and [3, 3] gives 3.
    for (std::size_t i = 1; i < values.size(); ++i)
        if (!(values[i] == values[0])) return core::Value(HSMultipleValuesMarker);
    return values[0];
}

void HSControllerSelectionProxy::setValueForUndefinedKey(const core::Value& value, std::string_view key) {
    if (!controller_) return;
    controller_->setValueForKeyPathOfSelectedObjects(value, key);
}
