#pragma once
// BCInstanceMenuTableViewCell: one instance row of the kit's left menu; selected, the narrow
// indicator on its left takes selectedTitleColor (the instance's ambient
// colour), else it is clear. The title's colour stays the menu's grey.

#include "platform/gfx/Color.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"

class BCInstanceMenuTableViewCell : public ui::TableViewCell {
    CORE_OBJECT(BCInstanceMenuTableViewCell)
public:
    using ui::TableViewCell::TableViewCell;

    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }
    core::Ref<ui::View> selectionIndicatorView() const { return selectionIndicatorView_; }
    void setSelectionIndicatorView(core::Ref<ui::View> view) { selectionIndicatorView_ = std::move(view); }
    gfx::Color selectedTitleColor() const { return selectedTitleColor_; }
    void setSelectedTitleColor(gfx::Color color);

    void setSelected(bool selected, bool animated) override;

private:
    core::Ref<ui::Label> titleLabel_;
    core::Ref<ui::View> selectionIndicatorView_;
    gfx::Color selectedTitleColor_ = gfx::Color::white();
};
