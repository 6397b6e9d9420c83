#pragma once
// BCInstanceMenuCellController: makes and fills the instance rows of the kit's left
// menu (BCInstanceMenuTableViewCell, from the kit bundle's interface file of
// this name). The row's title is bound to its object's name, upper-cased;
// selected, it shows the ambient colour of the instance (the
// application's colour when there is none), made readable on the menu.

#include "news/screens/airmenu/BCMenuCellController.h"
#include "platform/ui/core/View.h"

class BCInstanceMenuCellController : public BCMenuCellController {
    UI_OBJECT(BCInstanceMenuCellController)
public:
    void cellDidLoad() override;

    UI_OUTLET(ui::View, selectionIndicatorView)

protected:
    core::Dictionary titleBindingOptions() const override;
    core::Ref<BCInstance> ambientInstance(const core::Value& object) const override;
};
