#pragma once
// BCThemaMenuTableViewCell: one thema row of the kit's left menu; selected, its title takes
// selectedTitleColor (its instance's ambient colour), else the menu's grey.

#include "news/screens/airmenu/BCMenuTableViewCell.h"

class BCThemaMenuTableViewCell : public BCMenuTableViewCell {
    CORE_OBJECT(BCThemaMenuTableViewCell)
public:
    using BCMenuTableViewCell::BCMenuTableViewCell;

    void setSelected(bool selected, bool animated) override;
};
