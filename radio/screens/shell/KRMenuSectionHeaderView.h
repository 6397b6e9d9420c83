#pragma once
// KRMenuSectionHeaderView: the header of a side-menu section (interface file
// "KRMenuSectionHeaderView"): its title in the section colours over the
// section background, with a line of that colour just above it.

#include "platform/ui/core/View.h"
#include "platform/ui/text/Label.h"

class KRMenuSectionHeaderView : public ui::View {
    CORE_OBJECT(KRMenuSectionHeaderView)
public:
    KRMenuSectionHeaderView();
    explicit KRMenuSectionHeaderView(const gfx::Rect& frame);
    void awakeFromNib() override;
    void configure();

    core::Ref<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = label; }

private:
    core::WeakRef<ui::Label> titleLabel_;
    bool configured_ = false;
};
