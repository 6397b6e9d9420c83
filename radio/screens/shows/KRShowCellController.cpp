/*
 * Drives one row of the shows list. The registration maps KRShow objects to this cell controller.
 * Once the row loads, its name label and remote picture are bound to a lazily made object
 * controller. configureForObject then only swaps that controller's content, and the bindings
 * update the views. bound_ records that binding happened so the destructor unbinds only what was
 * bound.
 */
#include "radio/screens/shows/KRShowCellController.h"

#include "libs/bindings/HSBindingOptions.h"
#include "libs/bindings/HSBindings.h"
#include "libs/bindings/HSBlocksValueTransformer.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellControllerRegistration.h"
#include "platform/core/formats/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/text/Label.h"
#include "radio/screens/base/KRLook.h"

// The table kit reads this class function to learn that KRShow objects get rows from this
// controller class.
CORE_DEFINE_CLASS(KRShowCellController, DODCellController, [](core::ClassBuilder<KRShowCellController>& c) {
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        auto registration = DODCellControllerRegistration::registration();
        registration->setObjectClassName("KRShow");
        registration->setCellControllerClassName("KRShowCellController");
        return core::Value(core::Array{core::Value(registration)});
    });
})

KRShowCellController::~KRShowCellController() {
    // Bound once the cell has loaded: its outlets are all there. Nothing
    // else runs before the cell loads.
    if (!bound_) return;
    HSBindings::unbind(*nameLabel_, "text");
    HSBindings::unbind(*remoteImageController_, "url");
}

const core::Ref<HSObjectController>& KRShowCellController::objectController() {
    // Made on first call; cellDidLoad and configureForObject both go through here, so either order
    // finds the same controller.
    if (!objectController_) objectController_ = std::make_shared<HSObjectController>();
    return objectController_;
}

void KRShowCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    const auto& row = cell();
    // With no cell nothing is bound and bound_ stays false, so the destructor skips the unbind.
    if (!row) return;
    if (auto screen = ui::Screen::mainScreen()) {
        row->layer()->setRasterizationScale(screen->scale());
        row->layer()->setShouldRasterize(true);
    }
    row->setBackgroundColor(gfx::Color::colorWithWhite(2.0 / 3.0));  // light grey
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::Blue);
    row->setAccessoryType(ui::TableViewCellAccessoryType::None);
    auto selected = std::make_shared<ui::View>(row->bounds());
    selected->setBackgroundColor(kr_menuItemSelectedBackgroundColor());
    row->setSelectedBackgroundView(selected);

    auto& content = *objectController();
    // The name reaches the label through the uppercasing transformer, so the row shows the show's
    // name in capitals.
    auto upper = HSBlocksValueTransformer::valueTransformerWithBlock(&core::uppercasedValue);
    HSBindings::bind(*nameLabel_, "text", content, "content.name",
                     core::Dictionary{{HSValueTransformerBindingOption, core::Value(upper)}});
    // Keeps the point size from the interface file and changes only the face; 18 is used when the
    // label has no font.
    nameLabel_->setFont(kr_showListCellNameFontWith(nameLabel_->font() ? nameLabel_->font()->pointSize() : 18));
    HSBindings::bind(*remoteImageController_, "url", content, "content.media.media320x213URL");
    // Set only after both bindings exist, to match the two unbinds in the destructor.
    bound_ = true;
}

void KRShowCellController::configureForObject(const core::Value& object) {
    DODCellController::configureForObject(object);
    // Changing the content is enough: the bound name and picture URL follow from content.name and
    // content.media.
    objectController()->setContent(object);
}

void KRShowCellController::prepareForReuse() {
    DODCellController::prepareForReuse();
    // Clears the picture so a reused row does not keep the previous show's image while the new URL
    // is bound.
    if (remoteImageController_->imageView()) remoteImageController_->imageView()->setImage(nullptr);
}
