#include "news/screens/airmenu/BCMenuCellController.h"

#include "libs/bindings/HSBindings.h"
#include "news/screens/airmenu/BCMenuTableViewCell.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/model/BCInstance.h"
#include "news/services/resources/BCColors.h"

CORE_DEFINE_CLASS(BCMenuCellController, DODCellController)

BCMenuCellController::~BCMenuCellController() {
    // Bound as the cell loads, whose outlets are then all there; nothing
    // else runs before it loads.
    if (isCellLoaded()) HSBindings::unbind(*titleLabel_, "text");
}

std::shared_ptr<core::Bundle> BCMenuCellController::classBundle() const { return brivoKitBundle(); }

core::Ref<BCInstance> BCMenuCellController::ambientInstance(const core::Value&) const { return nullptr; }

void BCMenuCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    auto row = std::dynamic_pointer_cast<BCMenuTableViewCell>(loadedCell());
    if (!row) return;
    // The menu's backdrop shows through; a chosen row is told by its colours alone.
    styleLoadedCell(ui::TableViewCellSelectionStyle::None, gfx::Color::clear());
    row->setTitleLabel(titleLabel_);
    titleLabel_->setFont(bc_menuCellFontWith(titleLabel_->font() ? titleLabel_->font()->pointSize() : 15));
    titleLabel_->setTextColor(bc_menuCellTextColor());
    HSBindings::bind(*titleLabel_, "text", *objectController(), "content.name", titleBindingOptions());
}

void BCMenuCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    auto row = std::dynamic_pointer_cast<BCMenuTableViewCell>(cell());
    auto instance = ambientInstance(object);
    auto ambient = instance ? instance->systemAmbientColor() : std::nullopt;
    // The colour made readable on the menu's dark backdrop whatever the
    // instance chose (a dark blue would be lost on it).
    if (row)
        row->setSelectedTitleColor(
            bc_menuChosenColor(ambient.value_or(bc_brivoAppColor().value_or(bc_backgroundColor()))));
}
