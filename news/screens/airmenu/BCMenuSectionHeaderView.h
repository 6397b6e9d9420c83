#pragma once
// BCMenuSectionHeaderView: the heading of a section of the kit's left menu:
// a white title in the menu's section face on a clear background. Made from
// a frame or from the kit bundle's interface file "BCMenuSectionHeaderView"
// (sectionHeaderView(), the file's last top-level object).

#include "platform/ui/core/View.h"
#include "platform/ui/text/Label.h"

class BCMenuSectionHeaderView : public ui::View {
    CORE_OBJECT(BCMenuSectionHeaderView)
public:
    static constexpr double Height = 30.0;

    BCMenuSectionHeaderView();
    explicit BCMenuSectionHeaderView(const gfx::Rect& frame);
    // A new header from the interface file (one from a frame when the file
    // is missing).
    static core::Ref<BCMenuSectionHeaderView> sectionHeaderView();

    core::Ref<ui::Label> titleLabel() const { return titleLabel_; }
    void setTitleLabel(core::Ref<ui::Label> label);
    void awakeFromNib() override;

private:
    void configure();
    core::Ref<ui::Label> titleLabel_;
};
