#pragma once
// HSControllerSelectionProxy: the `selection` of a controller. It answers
// any key with the value that the selected objects share: the value itself
// when there is one selected object or all agree, HSMultipleValuesMarker when
// they differ, HSNoSelectionMarker when nothing is selected. Setting a key
// sets it on every selected object; a selected dictionary is edited in the
// controller's content.

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

class HSObjectController;

class HSControllerSelectionProxy : public core::Object {
    CORE_OBJECT(HSControllerSelectionProxy)

public:
    explicit HSControllerSelectionProxy(HSObjectController* controller = nullptr) : controller_(controller) {}
    static core::Ref<HSControllerSelectionProxy> initWithController(HSObjectController* controller) {
        return std::make_shared<HSControllerSelectionProxy>(controller);
    }

    // Not retained: the controller owns its proxy and clears this when it goes.
    HSObjectController* controller() const noexcept { return controller_; }
    void setController(HSObjectController* controller) { controller_ = controller; }

    core::Value valueForUndefinedKey(std::string_view key) const override;
    void setValueForUndefinedKey(const core::Value& value, std::string_view key) override;

private:
    HSObjectController* controller_;
};
