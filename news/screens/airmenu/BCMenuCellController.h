#pragma once
// BCMenuCellController: what the kit's left menu rows share (a
// BCMenuTableViewCell from the kit bundle's interface file named after the
// row's class). As the cell loads: no accessory, no selection highlight, a
// clear background, the title in the menu's face and grey, its text bound to
// the object's name (through titleBindingOptions). Each object gives the row
// the ambient colour of ambientInstance(object) as its selected colour (the
// application's colour when there is none), lightened when need be to read
// on the menu's backdrop (bc_menuChosenColor). The binding ends with the row.

#include "libs/controllers/HSObjectController.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/text/Label.h"

class BCInstance;

class BCMenuCellController : public DODCellController {
    UI_OBJECT(BCMenuCellController)
public:
    ~BCMenuCellController() override;

    std::shared_ptr<core::Bundle> classBundle() const override;
    void cellDidLoad() override;
    void configureForObject(const core::Value& object) override;

    UI_OUTLET(ui::Label, titleLabel)

protected:
    // The options of the title's binding to "content.name": none here.
    virtual core::Dictionary titleBindingOptions() const { return {}; }
    // The instance whose ambient colour the row shows selected: none here.
    virtual core::Ref<BCInstance> ambientInstance(const core::Value& object) const;
};
