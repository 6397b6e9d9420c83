#pragma once
// One comment row: the author's login in the kit's bold face, the comment's
// text, the relative date of its publication and the author's picture in a
// circle (the placeholder while it loads or when there is none), with a
// light line under it. The cell is the kit bundle's "BCCommentCellController"
// interface file; every BCComment row of a table-kit table is drawn by it
// (preferedMappedObjects). The row's height follows the text
// (BCCommentArrayControllerSectionDescription).
//
// Before its cell loads only configureForObject (a row the kit measures)
// and prepareForReuse may run, and they check that once; every other
// member runs with its outlets there.

#include "libs/controllers/HSObjectController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCCommentCellController : public DODCellController {
    UI_OBJECT(BCCommentCellController)
public:
    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(ui::Label, titleLabel)
    UI_OUTLET(ui::Label, contentLabel)
    UI_OUTLET(ui::Label, dateLabel)
    UI_OUTLET(ui::View, separatorView)
};
