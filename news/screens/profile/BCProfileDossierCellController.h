#pragma once
// One followed dossier in the profile's list, 80 points high: the dossier's
// picture, its name, its unread count in a badge and the remove button.
// The button sends "subscribeToDossierToggle:" up the responder chain with
// itself as the sender, where the profile screen answers it; while the
// unfollow runs it is selected ("EN COURS ...") and takes no touch. In the
// profile's section the badge and the button take the instance's colour.
// The cell is the kit bundle's "BCProfileDossierCellController" interface file.

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/controls/BadgeView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/text/Label.h"

class BCProfileDossierCellController : public DODCellController {
    CORE_OBJECT(BCProfileDossierCellController)
public:
    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    // Holds the row's dossier as its content.
    const core::Ref<HSObjectController>& objectController();

#define BC_OUTLET(Type, name, Name)                  \
    core::Ref<Type> name() const { return name##_; } \
    void set##Name(core::Ref<Type> value) { name##_ = std::move(value); }
    BC_OUTLET(RIRemoteController, remoteImageController, RemoteImageController)
    BC_OUTLET(ui::Label, nameLabel, NameLabel)
    BC_OUTLET(ui::BadgeView, badgeView, BadgeView)
    BC_OUTLET(ui::Button, removeButton, RemoveButton)
#undef BC_OUTLET

private:
    void showPlaceholder();

    core::Ref<HSObjectController> objectController_;
    core::Ref<RIRemoteController> remoteImageController_;
    core::Ref<ui::Label> nameLabel_;
    core::Ref<ui::BadgeView> badgeView_;
    core::Ref<ui::Button> removeButton_;
};
