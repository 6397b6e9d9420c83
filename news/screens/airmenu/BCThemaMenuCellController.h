#pragma once
// BCThemaMenuCellController: makes and fills the thema rows of the kit's left
// menu (BCThemaMenuTableViewCell, from the kit bundle's interface file of
// this name). The row's title is bound to its object's name;
// selected, it shows the ambient colour of the thema's instance (the
// application's colour when there is none).

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"

class BCThemaMenuCellController : public DODCellController {
    UI_OBJECT(BCThemaMenuCellController)
public:
    ~BCThemaMenuCellController() override;

    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    UI_OUTLET(ui::Label, titleLabel)
};
