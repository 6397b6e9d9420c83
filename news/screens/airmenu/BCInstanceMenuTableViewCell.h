#pragma once
// BCInstanceMenuTableViewCell: one instance row of the kit's left menu; selected, the narrow
// indicator on its left takes selectedTitleColor (the instance's ambient
// colour), else it is clear. The title's colour stays the menu's grey.

#include "news/screens/airmenu/BCMenuTableViewCell.h"

class BCInstanceMenuTableViewCell : public BCMenuTableViewCell {
    CORE_OBJECT(BCInstanceMenuTableViewCell)
public:
    using BCMenuTableViewCell::BCMenuTableViewCell;

    core::Ref<ui::View> selectionIndicatorView() const { return selectionIndicatorView_; }
    void setSelectionIndicatorView(core::Ref<ui::View> view) { selectionIndicatorView_ = std::move(view); }

    void setSelected(bool selected, bool animated) override;

private:
    core::Ref<ui::View> selectionIndicatorView_;
};
