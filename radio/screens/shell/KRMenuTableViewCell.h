#pragma once
// KRMenuTableViewCell: the side menu's row, made from the interface file
// "KRMenuItemCellController" (its title label an outlet there); the title
// turns white while the row is selected.

#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"

class KRMenuTableViewCell : public ui::TableViewCell {
    CORE_OBJECT(KRMenuTableViewCell)
public:
    using ui::TableViewCell::TableViewCell;
    void setSelected(bool selected, bool animated) override;
    core::Ref<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = label; }

private:
    core::WeakRef<ui::Label> titleLabel_;
};
