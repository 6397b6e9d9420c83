#include "news/screens/airmenu/BCThemaMenuCellController.h"

#include "libs/bindings/HSBindings.h"
#include "news/screens/airmenu/BCThemaMenuTableViewCell.h"
#include "libs/tablekit/DODCellControllerRegistration.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"
#include "news/services/resources/BCColors.h"

CORE_DEFINE_CLASS(BCThemaMenuCellController, DODCellController, [](core::ClassBuilder<BCThemaMenuCellController>& c) {
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        return core::Value(
            core::Array{core::Value(DODCellControllerRegistration::make("BCThemaMenuCellController", "BCThema"))});
    });
})

BCThemaMenuCellController::~BCThemaMenuCellController() {
    // Bound as the cell loads, whose outlets are then all there; nothing
    // else runs before it loads.
    if (isCellLoaded()) HSBindings::unbind(*titleLabel_, "text");
}

std::shared_ptr<core::Bundle> BCThemaMenuCellController::classBundle() const { return brivoKitBundle(); }

void BCThemaMenuCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    auto row = std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell());
    if (!row) return;
    rasterizeCell();
    row->setAccessoryType(ui::TableViewCellAccessoryType::None);
    // The menu's backdrop shows through; a chosen row is told by its colours alone.
    row->setBackgroundColor(gfx::Color::clear());
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    row->setTitleLabel(titleLabel_);
    titleLabel_->setFont(bc_menuCellFontWith(titleLabel_->font() ? titleLabel_->font()->pointSize() : 15));
    titleLabel_->setTextColor(bc_menuCellTextColor());
    HSBindings::bind(*titleLabel_, "text", *objectController(), "content.name");
}

void BCThemaMenuCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    auto row = std::dynamic_pointer_cast<BCThemaMenuTableViewCell>(cell());
    auto thema = object.objectAs<BCThema>();
    auto instance = thema ? thema->instance() : nullptr;
    auto ambient = instance ? instance->systemAmbientColor() : std::nullopt;
    if (row) row->setSelectedTitleColor(ambient.value_or(bc_brivoAppColor().value_or(bc_backgroundColor())));
}
