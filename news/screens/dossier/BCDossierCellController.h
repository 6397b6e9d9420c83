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
//
// The outlets are BCPictureCellController's and its own.

#include "news/screens/base/BCPictureCellController.h"
#include "platform/ui/controls/BadgeView.h"
#include "platform/ui/controls/Button.h"

class BCDossierCellController : public BCPictureCellController {
    UI_OBJECT(BCDossierCellController)
public:
    ~BCDossierCellController() override;

    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    UI_OUTLET(ui::Button, subscribeButton)
    UI_OUTLET(ui::BadgeView, badgeView)

private:
    void teardownBindings();

    bool bound_ = false;
};
