/*
 * Drives one followed-dossier row. When the cell loads, it styles the name, sets the remove
 * button's titles, image and colours for each state, and shows a placeholder picture. Each
 * configureForObject stores the dossier in the object controller and fills in the name, badge,
 * button and picture URL. The badge and button take the instance's ambient colour when the row
 * belongs to a profile section that carries an instance. prepareForReuse puts the placeholder
 * back, so a recycled row does not keep the previous dossier's picture while the new one loads.
 */
#include "news/screens/profile/BCProfileDossierCellController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/profile/BCProfileArrayControllerSectionDescription.h"
#include "news/services/model/BCDossier.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Layer.h"

CORE_DEFINE_CLASS(BCProfileDossierCellController, DODCellController,
                  [](core::ClassBuilder<BCProfileDossierCellController>& c) {
                      using C = BCProfileDossierCellController;
                      c.property("remoteImageController", &C::remoteImageController, &C::setRemoteImageController);
                      c.property("nameLabel", &C::nameLabel, &C::setNameLabel);
                      c.property("badgeView", &C::badgeView, &C::setBadgeView);
                      c.property("removeButton", &C::removeButton, &C::setRemoveButton);
                  })

std::shared_ptr<core::Bundle> BCProfileDossierCellController::classBundle() const { return brivoKitBundle(); }

const core::Ref<HSObjectController>& BCProfileDossierCellController::objectController() {
    // Created lazily: the first call makes it, and every later call returns that same controller.
    if (!objectController_) objectController_ = std::make_shared<HSObjectController>();
    return objectController_;
}

void BCProfileDossierCellController::showPlaceholder() {
    // Both the remote controller and its image view are needed. The placeholder comes from the
    // main bundle, unlike the button's cross, which comes from the kit bundle.
    if (remoteImageController_ && remoteImageController_->imageView())
        remoteImageController_->imageView()->setImage(
            BCImageNamed(core::Bundle::mainBundle(), "placeholder-152x152.png"));
}

void BCProfileDossierCellController::cellDidLoad() {
    DODCellController::cellDidLoad();
    auto& row = cell();
    if (!row) return;
    row->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    row->setBackgroundColor(gfx::Color::white());
    if (nameLabel_) {
        // Keeps the interface file's point size and only changes the face; the size falls back to
        // 16 when the label has no font.
        nameLabel_->setFont(bc_boldFontWith(nameLabel_->font() ? nameLabel_->font()->pointSize() : 16));
        nameLabel_->setTextColor(bc_brivoGrayColor());
    }
    if (removeButton_) {
        removeButton_->setTitle(BCKitLocalizedString("SUPPRIMER"), ui::ControlStateNormal);
        removeButton_->setTitle(BCKitLocalizedString("EN COURS ..."), ui::ControlStateSelected);
        removeButton_->setImage(BCKitImageNamed("img_cross.png"), ui::ControlStateNormal);
        removeButton_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
        removeButton_->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
        // Same rule as the name label, with a fallback size of 12.
        removeButton_->setFont(bc_boldFontWith(removeButton_->font() ? removeButton_->font()->pointSize() : 12));
        removeButton_->layer()->setCornerRadius(1.5);
    }
    showPlaceholder();
}

void BCProfileDossierCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    auto dossier = object.objectAs<BCDossier>();
    // The colour is chosen in this order: the instance's ambient colour, when the section is a
    // profile section with an instance that has one; otherwise the app colour; otherwise black.
    gfx::Color color = bc_brivoAppColor().value_or(gfx::Color::black());
    if (auto section = std::dynamic_pointer_cast<BCProfileArrayControllerSectionDescription>(sectionDescription()))
        if (section->instance())
            if (auto ambient = section->instance()->systemAmbientColor()) color = *ambient;
    if (nameLabel_) nameLabel_->setText(dossier ? dossier->name() : "");
    if (badgeView_) {
        core::Value count = dossier ? dossier->notificationCount() : core::Value();
        // A missing or non-numeric count counts as 0. For example, a count of 3 shows "3", while 0
        // or a negative number hides the badge.
        long number = count.isNumber() ? static_cast<long>(count.integerValue()) : 0;
        badgeView_->setBadgeColor(color);
        badgeView_->setText(std::to_string(number));
        badgeView_->setHidden(number <= 0);
    }
    if (removeButton_) {
        removeButton_->setBackgroundColor(color);
        // Reset on every configure, so a reused row whose unfollow was still running (selected,
        // ignoring touches) comes back tappable.
        removeButton_->setSelected(false);
        removeButton_->setUserInteractionEnabled(true);
    }
    // A null dossier clears the URL.
    if (remoteImageController_) remoteImageController_->setUrl(dossier ? dossier->media320x213URL() : std::nullopt);
}

void BCProfileDossierCellController::prepareForReuse() {
    DODCellController::prepareForReuse();
    showPlaceholder();
}
