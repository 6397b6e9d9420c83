#pragma once
// BCPictureCellController: what the kit's rows with a picture and a title
// share (the article, comment and followed-dossier rows): their cell comes
// from the kit bundle's interface file named after the row's class, whose
// picture loads through remoteImageController and whose title is
// titleLabel. A loaded row about to be reused shows the placeholder, and
// showPicture gives a row its object's picture, or the placeholder when it
// has none (also in a row that showed another object's picture, which the
// loader clears when given no URL).
//
// Before its cell loads only configureForObject (a row the kit measures),
// prepareForReuse and the destructor may run, and they check that once;
// every other member runs with its outlets there.

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/text/Label.h"

class BCPictureCellController : public DODCellController {
    UI_OBJECT(BCPictureCellController)
public:
    std::shared_ptr<core::Bundle> classBundle() const override;
    void prepareForReuse() override;

    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(ui::Label, titleLabel)

protected:
    // The picture at `url`, or the placeholder without one. A loaded row only.
    void showPicture(const std::optional<core::URL>& url);
};
