/*
 * Registers this controller for BCInstance objects through the class function the table kit reads,
 * and adapts the shared menu cell controller to instance rows: it passes the selection indicator
 * outlet to the cell, upper-cases the bound title and takes the row's object as its own ambient
 * instance.
 */
#include "news/screens/airmenu/BCInstanceMenuCellController.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/tablekit/DODCellControllerRegistration.h"
#include "news/screens/airmenu/BCInstanceMenuTableViewCell.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/formats/Text.h"

CORE_DEFINE_CLASS(BCInstanceMenuCellController, BCMenuCellController,
                  [](core::ClassBuilder<BCInstanceMenuCellController>& c) {
                      c.classFunction("preferedMappedObjects", [](const core::Value&) {
                          return core::Value(core::Array{core::Value(
                              DODCellControllerRegistration::make("BCInstanceMenuCellController", "BCInstance"))});
                      });
                  })

void BCInstanceMenuCellController::cellDidLoad() {
    BCMenuCellController::cellDidLoad();
    // The outlet lives on this controller; handing it to the cell lets the cell's setSelected
    // colour it. A cell of another class gets nothing.
    if (auto row = std::dynamic_pointer_cast<BCInstanceMenuTableViewCell>(loadedCell()))
        row->setSelectionIndicatorView(selectionIndicatorView_);
}

core::Dictionary BCInstanceMenuCellController::titleBindingOptions() const {
    // The instances' names are shown upper-cased.
    auto transformer = HSBlocksValueTransformer::valueTransformerWithBlock(&core::uppercasedValue);
    return core::Dictionary{{HSValueTransformerBindingOption, core::Value(transformer)}};
}

core::Ref<BCInstance> BCInstanceMenuCellController::ambientInstance(const core::Value& object) const {
    return object.objectAs<BCInstance>();
}
