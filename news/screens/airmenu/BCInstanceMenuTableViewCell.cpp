/*
 * Colours the row's indicator each time selection changes, after the base cell has applied its own
 * selection state.
 */
#include "news/screens/airmenu/BCInstanceMenuTableViewCell.h"

CORE_DEFINE_CLASS(BCInstanceMenuTableViewCell, BCMenuTableViewCell)

void BCInstanceMenuTableViewCell::setSelected(bool selected, bool animated) {
    BCMenuTableViewCell::setSelected(selected, animated);
    // Without an indicator, nothing is coloured.
    if (selectionIndicatorView_)
        selectionIndicatorView_->setBackgroundColor(selected ? std::optional<gfx::Color>(selectedTitleColor())
                                                             : std::optional<gfx::Color>(gfx::Color::clear()));
}
