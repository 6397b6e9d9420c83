/*
 * Gives a menu section header its colours and adds, once, a 1-point line of the section colour
 * just above its top edge. configure runs from both constructors and again from awakeFromNib, once
 * the title outlet can be set. The colouring therefore repeats, while the configured_ flag keeps
 * the line to one.
 */
#include "radio/screens/shell/KRMenuSectionHeaderView.h"

#include "radio/screens/base/KRLook.h"

CORE_DEFINE_CLASS(KRMenuSectionHeaderView, ui::View, [](core::ClassBuilder<KRMenuSectionHeaderView>& c) {
    c.property("titleLabel", &KRMenuSectionHeaderView::titleLabel, &KRMenuSectionHeaderView::setTitleLabel);
})

KRMenuSectionHeaderView::KRMenuSectionHeaderView() { configure(); }

KRMenuSectionHeaderView::KRMenuSectionHeaderView(const gfx::Rect& frame) : ui::View(frame) { configure(); }

void KRMenuSectionHeaderView::awakeFromNib() {
    ui::View::awakeFromNib();
    configure();
}

void KRMenuSectionHeaderView::configure() {
    setBackgroundColor(kr_menuSectionBackgroundColor());
    if (auto label = titleLabel()) {
        label->setTextColor(kr_menuSectionTextColor());
        label->setBackgroundColor(backgroundColor());
        label->setOpaque(true);
    }
    if (configured_) return;
    configured_ = true;
    // A y of -1 puts the line just outside the top of the bounds. Flexible width keeps it as wide
    // as the header.
    auto line = std::make_shared<ui::View>(gfx::Rect{0, -1.0, bounds().size.width, 1.0});
    line->setBackgroundColor(kr_menuSectionBackgroundColor());
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    addSubview(line);
}
