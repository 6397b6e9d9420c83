#include "news/screens/airmenu/BCInstanceMenuTableViewCell.h"

CORE_DEFINE_CLASS(BCInstanceMenuTableViewCell, ui::TableViewCell)

void BCInstanceMenuTableViewCell::setSelectedTitleColor(gfx::Color color) {
    if (color == selectedTitleColor_) return;
    selectedTitleColor_ = color;
    if (isSelected() && titleLabel_) titleLabel_->setTextColor(color);
}

void BCInstanceMenuTableViewCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    if (selectionIndicatorView_)
        selectionIndicatorView_->setBackgroundColor(selected ? std::optional<gfx::Color>(selectedTitleColor_)
                                                             : std::optional<gfx::Color>(gfx::Color::clear()));
}
