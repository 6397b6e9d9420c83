/*
 * Builds the heading of a menu section from a frame, with its own label, or from the kit bundle's
 * interface file. Every path ends in configure, which clears the backgrounds and restyles whatever
 * title label is set, so a label made here, wired by the file or swapped in later gets the same
 * white section face.
 */
#include "news/screens/airmenu/BCMenuSectionHeaderView.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "platform/ui/nib/Nib.h"

CORE_DEFINE_CLASS(BCMenuSectionHeaderView, ui::View, [](core::ClassBuilder<BCMenuSectionHeaderView>& c) {
    c.property("titleLabel", &BCMenuSectionHeaderView::titleLabel, &BCMenuSectionHeaderView::setTitleLabel);
})

BCMenuSectionHeaderView::BCMenuSectionHeaderView() { configure(); }

BCMenuSectionHeaderView::BCMenuSectionHeaderView(const gfx::Rect& frame) : ui::View(frame) {
    // Inset 15 on the left and 30 narrower, so 15 on the right too: a 220-wide frame gives a label
    // 190 wide, from x 15 to 205.
    auto label = std::make_shared<ui::Label>(gfx::Rect{15, 0, frame.size.width - 30, frame.size.height});
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    label->setFont(bc_menuSectionFontWith(13));
    addSubview(label);
    titleLabel_ = label;
    configure();
}

core::Ref<BCMenuSectionHeaderView> BCMenuSectionHeaderView::sectionHeaderView() {
    if (auto nib = ui::Nib::nibWithNibName("BCMenuSectionHeaderView", brivoKitBundle())) {
        auto objects = nib->instantiateWithOwner(nullptr);
        if (!objects.empty())
            if (auto header = std::dynamic_pointer_cast<BCMenuSectionHeaderView>(objects.back())) return header;
    }
    // The fallback when the file is missing or its last object is not a header: 220 wide, the same
    // as the menu's width, and Height (30) tall.
    return std::make_shared<BCMenuSectionHeaderView>(gfx::Rect{0, 0, 220, Height});
}

void BCMenuSectionHeaderView::setTitleLabel(core::Ref<ui::Label> label) {
    titleLabel_ = std::move(label);
    configure();
}

void BCMenuSectionHeaderView::awakeFromNib() {
    ui::View::awakeFromNib();
    configure();
}

void BCMenuSectionHeaderView::configure() {
    setBackgroundColor(gfx::Color::clear());
    if (!titleLabel_) return;
    titleLabel_->setTextColor(gfx::Color::white());
    titleLabel_->setBackgroundColor(gfx::Color::clear());
    // Keeps the label's own point size, as set by the file or an earlier font, and uses 13 only
    // when it has no font.
    titleLabel_->setFont(bc_menuSectionFontWith(titleLabel_->font() ? titleLabel_->font()->pointSize() : 13));
}
