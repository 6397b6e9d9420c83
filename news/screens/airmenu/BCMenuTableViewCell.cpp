/*
 * Keeps the selected title colour and repaints the title at once only while the row is selected;
 * an equal colour changes nothing.
 */
#include "news/screens/airmenu/BCMenuTableViewCell.h"

CORE_DEFINE_CLASS(BCMenuTableViewCell, ui::TableViewCell)

void BCMenuTableViewCell::setSelectedTitleColor(gfx::Color color) {
    if (color == selectedTitleColor_) return;
    selectedTitleColor_ = color;
    if (isSelected() && titleLabel_) titleLabel_->setTextColor(color);
}
