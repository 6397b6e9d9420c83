#pragma once
// BCThemaMenuCellController: makes and fills the thema rows of the kit's left
// menu (BCThemaMenuTableViewCell, from the kit bundle's interface file of
// this name). The row's title is bound to its object's name;
// selected, it shows the ambient colour of the thema's instance (the
// application's colour when there is none), made readable on the menu.

#include "news/screens/airmenu/BCMenuCellController.h"

class BCThemaMenuCellController : public BCMenuCellController {
    CORE_OBJECT(BCThemaMenuCellController)

protected:
    core::Ref<BCInstance> ambientInstance(const core::Value& object) const override;
};
