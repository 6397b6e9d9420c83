/*
 * Cell controller for BCDossier rows; its class function preferedMappedObjects maps the BCDossier
 * model to this controller. cellDidLoad styles the row, badge and subscribe button, and binds the
 * title text and picture URL to the object controller's content. configureForObject sets that
 * content, then colours the badge and button from the section's instance and writes the dossier's
 * notification count. prepareForReuse empties the content so the bindings clear the row. The
 * destructor undoes the bindings through teardownBindings, and only when cellDidLoad made them.
 */
#include "news/screens/dossier/BCDossierCellController.h"

#include <cstdio>

#include "libs/bindings/HSBindings.h"
#include "libs/tablekit/DODCellControllerRegistration.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/screens/base/BCPlaceholder.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCInstance.h"
#include "news/services/resources/BCColors.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Layer.h"

CORE_DEFINE_CLASS(BCDossierCellController, BCPictureCellController, [](core::ClassBuilder<BCDossierCellController>& c) {
    // Returns an array with one registration that pairs this controller's class name with
    // "BCDossier".
    c.classFunction("preferedMappedObjects", [](const core::Value&) {
        return core::Value(core::Array{core::Value(std::static_pointer_cast<core::Object>(
            DODCellControllerRegistration::make("BCDossierCellController", "BCDossier")))});
    });
})

namespace {

// The kit's app colour, or black when none is defined.
gfx::Color appColor() { return bc_brivoAppColor().value_or(gfx::Color::black()); }

}  // namespace

BCDossierCellController::~BCDossierCellController() { teardownBindings(); }

void BCDossierCellController::cellDidLoad() {
    BCPictureCellController::cellDidLoad();
    const auto& row = styleLoadedCell(ui::TableViewCellSelectionStyle::Gray);
    // With no row, nothing is styled or bound and bound_ stays false, so teardownBindings skips
    // unbinding.
    if (!row) return;
    // A white background that stretches with the row in both directions.
    auto background = std::make_shared<ui::View>(row->bounds());
    background->setBackgroundColor(gfx::Color::white());
    background->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    row->setBackgroundView(background);

    auto& content = objectController();
    titleLabel()->setFont(bc_boldFontWith(titleLabel()->font() ? titleLabel()->font()->pointSize() : 15));
    HSBindings::bind(*titleLabel(), "text", *content, "content.name");
    // Bound by key path, so the title and the picture URL follow whatever content
    // configureForObject sets.
    HSBindings::bind(*remoteImageController(), "url", *content, "content.media152x177URL");
    // Records that the bindings exist, so the destructor undoes them.
    bound_ = true;
    // The badge shows "0" until configureForObject writes the real count.
    badgeView_->setText("0");
    badgeView_->setBadgeColor(appColor());
    badgeView_->setOutlineColor(gfx::Color::white());
    badgeView_->setOutlineWidth(1.0);
    badgeView_->setFont(bc_mediumFontWith(11));
    badgeView_->setMinimumWidth(0);
    badgeView_->setCentersHorizontally(true);
    badgeView_->setShowsOutline(true);
    subscribeButton_->setBackgroundColor(appColor());
    subscribeButton_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    subscribeButton_->setTitleColor(gfx::Color::white(), ui::ControlStateSelected);
    if (auto label = subscribeButton_->titleLabel())
        label->setFont(bc_boldFontWith(label->font() ? label->font()->pointSize() : 13));
    subscribeButton_->setTitle(BCKitLocalizedString("SUPPRIMER"), ui::ControlStateNormal);
    subscribeButton_->setTitle(BCKitLocalizedString("EN COURS ..."), ui::ControlStateSelected);
    subscribeButton_->layer()->setCornerRadius(1.5);
    BCShowPlaceholder(*remoteImageController());
}

void BCDossierCellController::configureForObject(const core::Value& object) {
    objectController()->setContent(object);
    // A row measured before its cell loads needs its content only.
    if (!isCellLoaded()) return;
    // A section that carries an instance gives the row that instance's colour.
    gfx::Color color = appColor();
    // The row keeps the app colour unless the section carries a BCInstance under "instance" and
    // that instance has an ambient colour.
    if (const auto& section = sectionDescription())
        if (auto carried = section->valueForKeyIfDefined("instance"))
            if (auto instance = carried->objectAs<BCInstance>())
                if (auto ambient = instance->systemAmbientColor()) color = *ambient;
    badgeView_->setBadgeColor(color);
    subscribeButton_->setBackgroundColor(color);
    auto dossier = object.objectAs<BCDossier>();
    core::Value count = dossier ? dossier->notificationCount() : core::Value();
    // A missing dossier or a count that is not a number gives 0; a count of 7 shows "7".
    long n = count.isNumber() ? static_cast<long>(count.integerValue()) : 0;
    // 32 bytes hold any long as text: at most 20 characters with its sign, plus the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%ld", n);
    badgeView_->setText(text);
}

void BCDossierCellController::prepareForReuse() {
    // The picture's URL is bound to the dossier's (read-only) address: it is
    // cleared by emptying the row's content, which the binding carries to
    // the URL (setting the URL itself would be written back to the dossier),
    // before the placeholder shows. Nothing is shown before the cell loads.
    if (isCellLoaded()) objectController()->setContent(core::Value());
    // The base class runs only after the content is emptied.
    BCPictureCellController::prepareForReuse();
}

void BCDossierCellController::teardownBindings() {
    // Guards against unbinding twice, and against unbinding when cellDidLoad never bound.
    if (!bound_) return;
    bound_ = false;
    HSBindings::unbind(*titleLabel(), "text");
    HSBindings::unbind(*remoteImageController(), "url");
}
