#pragma once
// BCThemaMenuTableViewCell: one thema row of the kit's left menu; selected, its title takes
// selectedTitleColor (its instance's ambient colour), else the menu's grey.

#include "platform/gfx/Color.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"

class BCThemaMenuTableViewCell : public ui::TableViewCell {
    CORE_OBJECT(BCThemaMenuTableViewCell)
public:
    using ui::TableViewCell::TableViewCell;

    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }

    gfx::Color selectedTitleColor() const { return selectedTitleColor_; }
    void setSelectedTitleColor(gfx::Color color);

    void setSelected(bool selected, bool animated) override;

private:
    core::Ref<ui::Label> titleLabel_;

    gfx::Color selectedTitleColor_ = gfx::Color::white();
};
