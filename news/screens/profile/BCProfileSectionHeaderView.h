#pragma once
// The title view of the profile's section: a light band with the title in
// the application's colour, loaded from the kit bundle's interface file
// "BCProfileSectionHeaderView" (its last top-level object).

#include "platform/ui/core/View.h"
#include "platform/ui/text/Label.h"

class BCProfileSectionHeaderView : public ui::View {
    CORE_OBJECT(BCProfileSectionHeaderView)
public:
    BCProfileSectionHeaderView();
    explicit BCProfileSectionHeaderView(const gfx::Rect& frame);

    // The view of the interface file, or null when it cannot be loaded.
    static core::Ref<BCProfileSectionHeaderView> loadFromKitBundle();

    core::Ref<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    void setTitleLabel(core::Ref<ui::Label> label) { titleLabel_ = label; }

    void awakeFromNib() override;

private:
    // The band's colour, the title's colour and face.
    void configure();

    std::weak_ptr<ui::Label> titleLabel_;
};
