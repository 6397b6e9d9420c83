#include "news/screens/airmenu/BCThemaMenuTableViewCell.h"

#include "news/services/resources/BCColors.h"

CORE_DEFINE_CLASS(BCThemaMenuTableViewCell, ui::TableViewCell)

void BCThemaMenuTableViewCell::setSelectedTitleColor(gfx::Color color) {
    if (color == selectedTitleColor_) return;
    selectedTitleColor_ = color;
    if (isSelected() && titleLabel_) titleLabel_->setTextColor(color);
}

void BCThemaMenuTableViewCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    if (titleLabel_) titleLabel_->setTextColor(selected ? selectedTitleColor_ : bc_menuCellTextColor());
}
