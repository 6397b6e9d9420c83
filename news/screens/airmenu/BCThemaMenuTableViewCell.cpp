/*
 * Repaints the title on each selection change: the stored selected colour when chosen, else the
 * menu's grey.
 */
#include "news/screens/airmenu/BCThemaMenuTableViewCell.h"

#include "news/services/resources/BCColors.h"

CORE_DEFINE_CLASS(BCThemaMenuTableViewCell, BCMenuTableViewCell)

void BCThemaMenuTableViewCell::setSelected(bool selected, bool animated) {
    BCMenuTableViewCell::setSelected(selected, animated);
    if (auto title = titleLabel()) title->setTextColor(selected ? selectedTitleColor() : bc_menuCellTextColor());
}
