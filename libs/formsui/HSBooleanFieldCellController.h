#pragma once
// Edits a boolean field with a switch (the cell's accessory view); its value
// is always a boolean, false while the switch is off.
#include "platform/core/objects/Class.h"
#include "libs/formsui/HSFieldCellController.h"
#include "platform/ui/controls/Switch.h"

class HSBooleanFieldCellController : public HSFieldCellController {
    CORE_OBJECT(HSBooleanFieldCellController)

public:
    void loadView() override;
    void configureForValue(const core::Value& value) override;
    core::Value value() const override;
    void switchValueChanged(core::Object* sender);
    ui::Switch& formSwitch() { return static_cast<ui::Switch&>(*view()->accessoryView()); }
};
