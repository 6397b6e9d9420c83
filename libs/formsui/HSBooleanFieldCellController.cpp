/*
 * Shows a boolean field as a switch in the cell's accessory view and reports each toggle to the
 * delegate as a boolean value. loadView builds the cell and switch and wires the switch's change
 * event to switchValueChanged; configureForValue sets the switch from a given value or the field's
 * initial value; value reads the switch back.
 */
#include "libs/formsui/HSBooleanFieldCellController.h"

#include "libs/formsui/HSFieldCellControllerDescription.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSBooleanFieldCellController, HSFieldCellController,
                  [](core::ClassBuilder<HSBooleanFieldCellController>& c) {
                      // Tells the registry that this controller edits HSBooleanField.
                      c.classFunction("supportedFieldsDescription", [](const core::Value&) {
                          return core::Value(
                              core::Array{core::Value(HSFieldCellControllerDescription::descriptionForController(
                                  "HSBooleanFieldCellController", "HSBooleanField"))});
                      });
                  });

void HSBooleanFieldCellController::loadView() {
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    auto toggle = std::make_shared<ui::Switch>();
    // The handler holds the controller weakly: the controller owns the cell, which owns the switch
    // and its handler, so a strong reference would keep the controller alive through its own view.
    std::weak_ptr<HSBooleanFieldCellController> weak = std::static_pointer_cast<HSBooleanFieldCellController>(ref());
    toggle->addHandler(ui::ControlEventValueChanged, [weak](ui::Control& sender) {
        // A toggle after the controller is gone does nothing.
        if (auto controller = weak.lock()) controller->switchValueChanged(&sender);
    });
    cell->setAccessoryView(toggle);
    setView(cell);
}

void HSBooleanFieldCellController::configureForValue(const core::Value& value) {
    view()->textLabel()->setText(field()->label());
    if (!value.isNilOrNull()) {
        // Only a true value changes the switch here; any other non-empty value returns without
        // consulting the initial value.
        if (value == core::Value(true)) formSwitch().setOn(true);
        return;
    }
    // With no value, the field's initial value decides, and an empty initial value turns the
    // switch off.
    const core::Value& initial = field()->initialValue();
    if (initial.isNilOrNull())
        formSwitch().setOn(false);
    else if (initial == core::Value(true))
        formSwitch().setOn(true);
}

core::Value HSBooleanFieldCellController::value() const {
    // formSwitch goes through the non-const view(), which may load the cell, so the const method
    // casts away const.
    auto& self = const_cast<HSBooleanFieldCellController&>(*this);
    return core::Value(self.formSwitch().isOn());
}

// The delegate, when still alive, gets the switch's current state rather than anything from the
// sender.
void HSBooleanFieldCellController::switchValueChanged(core::Object*) {
    if (auto delegate = this->delegate())
        delegate->fieldCellControllerDidChangeValue(*this, core::Value(formSwitch().isOn()));
}
