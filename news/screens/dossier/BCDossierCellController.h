#pragma once
// One followed dossier's row (the profile's list): the dossier's picture
// (the placeholder while it loads or when there is none), its name in the
// kit's bold face, a badge with its count of unread articles and the remove
// button. The name and the picture follow the dossier through bindings to
// the row's object controller. The remove button sends
// "subscribeToDossierToggle:" along the responder chain (the screen that
// lists the dossiers answers it), the button as sender. The cell is the kit
// bundle's "BCDossierCellController" interface file; the table kit picks
// this controller for every "BCDossier" object.
//
// A section that carries an instance (answers the key "instance" with a
// BCInstance, as the profile's does) colours the badge and the button with
// that instance's ambient colour; otherwise the application's colour.

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/controls/BadgeView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Label.h"

class BCDossierCellController : public DODCellController {
    CORE_OBJECT(BCDossierCellController)
public:
    ~BCDossierCellController() override;

    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    // Holds the row's dossier as its content; the labels bind to it.
    const core::Ref<HSObjectController>& objectController();

    core::Ref<RIRemoteController> remoteImageController() const { return remoteImageController_; }
    void setRemoteImageController(core::Ref<RIRemoteController> controller) {
        remoteImageController_ = std::move(controller);
    }
    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }
    core::Ref<ui::Button> subscribeButton() const { return subscribeButton_; }
    void setSubscribeButton(core::Ref<ui::Button> button) { subscribeButton_ = std::move(button); }
    core::Ref<ui::BadgeView> badgeView() const { return badgeView_; }
    void setBadgeView(core::Ref<ui::BadgeView> view) { badgeView_ = std::move(view); }

private:
    void showPlaceholder();
    void teardownBindings();

    core::Ref<HSObjectController> objectController_;
    core::Ref<RIRemoteController> remoteImageController_;
    core::Ref<ui::Label> titleLabel_;
    core::Ref<ui::Button> subscribeButton_;
    core::Ref<ui::BadgeView> badgeView_;
    bool bound_ = false;
};
