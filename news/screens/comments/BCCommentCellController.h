#pragma once
// One comment row: the author's login in the kit's bold face, the comment's
// text, the relative date of its publication and the author's picture in a
// circle (the placeholder while it loads or when there is none), with a
// light line under it. The cell is the kit bundle's "BCCommentCellController"
// interface file; every BCComment row of a table-kit table is drawn by it
// (preferedMappedObjects). The row's height follows the text
// (BCCommentArrayControllerSectionDescription). The outlets are
// BCPictureCellController's and its own.

#include "news/screens/base/BCPictureCellController.h"
#include "platform/ui/core/View.h"

class BCCommentCellController : public BCPictureCellController {
    UI_OBJECT(BCCommentCellController)
public:
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    UI_OUTLET(ui::Label, contentLabel)
    UI_OUTLET(ui::Label, dateLabel)
    UI_OUTLET(ui::View, separatorView)
};
