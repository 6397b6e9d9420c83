#include "news/screens/airmenu/BCInstanceMenuCellController.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "news/screens/airmenu/BCInstanceMenuTableViewCell.h"
#include "libs/tablekit/DODCellControllerRegistration.h"
#include "platform/core/formats/Text.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/model/BCInstance.h"
#include "news/services/resources/BCColors.h"

CORE_DEFINE_CLASS(BCInstanceMenuCellController, DODCellController,
                  [](core::ClassBuilder<BCInstanceMenuCellController>& c) {
                      c.classFunction("preferedMappedObjects", [](const core::Value&) {
                          return core::Value(core::Array{core::Value(
                              DODCellControllerRegistration::make("BCInstanceMenuCellController", "BCInstance"))});
                      });
                  })

BCInstanceMenuCellController::~BCInstanceMenuCellController() {
    // Bound as the cell loads, whose outlets are then all there; nothing
    // else runs before it loads.
    if (isCellLoaded()) HSBindings::unbind(*titleLabel_, "text");
}

std::shared_ptr<core::Bundle> BCInstanceMenuCellController::classBundle() const { return brivoKitBundle(); }

void BCInstanceMenuCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    auto row = std::dynamic_pointer_cast<BCInstanceMenuTableViewCell>(cell());
    if (!row) return;
    rasterizeCell();
    row->setAccessoryType(ui::TableViewCellAccessoryType::None);
    // The menu's backdrop shows through; a chosen row is told by its colours alone.
    row->setBackgroundColor(gfx::Color::clear());
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    row->setTitleLabel(titleLabel_);
    row->setSelectionIndicatorView(selectionIndicatorView_);
    titleLabel_->setFont(bc_menuCellFontWith(titleLabel_->font() ? titleLabel_->font()->pointSize() : 15));
    titleLabel_->setTextColor(bc_menuCellTextColor());
    auto transformer = HSBlocksValueTransformer::valueTransformerWithBlock(&core::uppercasedValue);
    HSBindings::bind(*titleLabel_, "text", *objectController(), "content.name",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(transformer)}});
}

void BCInstanceMenuCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    auto row = std::dynamic_pointer_cast<BCInstanceMenuTableViewCell>(cell());
    auto instance = object.objectAs<BCInstance>();
    auto ambient = instance ? instance->systemAmbientColor() : std::nullopt;
    if (row) row->setSelectedTitleColor(ambient.value_or(bc_brivoAppColor().value_or(bc_backgroundColor())));
}
