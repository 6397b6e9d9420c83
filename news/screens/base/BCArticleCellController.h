#pragma once
// One article row of the article list: the article's picture (100 points
// wide, the placeholder while it loads or when there is none), its title in
// the kit's bold face and the relative date of its publication, with a light
// line under it. The cell is the kit bundle's "BCArticleCellController"
// interface file (outlets of BCPictureCellController and its own).

#include "news/screens/base/BCPictureCellController.h"
#include "platform/ui/core/View.h"

class BCArticleCellController : public BCPictureCellController {
    UI_OBJECT(BCArticleCellController)
public:
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    UI_OUTLET(ui::Label, dateLabel)
    UI_OUTLET(ui::View, separatorView)
};
