#pragma once
// One article row of the article list: the article's picture (100 points
// wide, the placeholder while it loads or when there is none), its title in
// the kit's bold face and the relative date of its publication, with a light
// line under it. The cell is the kit bundle's "BCArticleCellController"
// interface file.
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

class BCArticleCellController : public DODCellController {
    UI_OBJECT(BCArticleCellController)
public:
    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;
    void prepareForReuse() override;

    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(ui::Label, titleLabel)
    UI_OUTLET(ui::Label, dateLabel)
    UI_OUTLET(ui::View, separatorView)
};
