/*
 * Holds a field and lazily loads its table cell, delegating the choice of controller class to the
 * shared registry.
 */
#include "libs/formsui/HSFieldCellController.h"

#include "libs/formsui/HSFieldCellControllerRegistry.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"

CORE_DEFINE_CLASS(HSFieldCellController, core::Object)

core::Ref<HSFieldCellController> HSFieldCellController::fieldCellControllerForField(core::Ref<HSField> field) {
    // A null field stops here instead of reaching the registry.
    CORE_ASSERT(field != nullptr, "please give me a non nil field");
    return HSFieldCellControllerRegistry::sharedRegistry()->controllerForField(field);
}

void HSFieldCellController::initWithField(core::Ref<HSField> field) {
    CORE_ASSERT(field != nullptr, "please give me a non nil field");
    field_ = std::move(field);
}

const core::Ref<ui::TableViewCell>& HSFieldCellController::view() {
    // The cell loads once, on first access; loadView must set view_, through setView in a
    // subclass.
    if (!view_) {
        loadView();
        cellViewDidLoad();
    }
    return view_;
}

// The default cell is a plain default-style cell with an empty reuse identifier.
void HSFieldCellController::loadView() {
    view_ = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
}
