#pragma once
// BCInstanceMenuCellController: makes and fills the instance rows of the kit's left
// menu (BCInstanceMenuTableViewCell, from the kit bundle's interface file of
// this name). The row's title is bound to its object's name, upper-cased;
// selected, it shows the ambient colour of the instance (the
// application's colour when there is none).

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCInstanceMenuCellController : public DODCellController {
    UI_OBJECT(BCInstanceMenuCellController)
public:
    ~BCInstanceMenuCellController() override;

    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    UI_OUTLET(ui::Label, titleLabel)
    UI_OUTLET(ui::View, selectionIndicatorView)
};
