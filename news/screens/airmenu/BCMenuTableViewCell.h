#pragma once
// BCMenuTableViewCell: what the kit's left menu rows share: the title label
// and selectedTitleColor, the colour the row shows when selected (a new one
// goes to the title at once while the row is selected). Each row says in
// setSelected where the colour shows (BCThemaMenuTableViewCell,
// BCInstanceMenuTableViewCell).

#include "platform/gfx/Color.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"

class BCMenuTableViewCell : public ui::TableViewCell {
    CORE_OBJECT(BCMenuTableViewCell)
public:
    using ui::TableViewCell::TableViewCell;

    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = std::move(label); }
    gfx::Color selectedTitleColor() const { return selectedTitleColor_; }
    void setSelectedTitleColor(gfx::Color color);

private:
    core::Ref<ui::Label> titleLabel_;
    gfx::Color selectedTitleColor_ = gfx::Color::white();
};
