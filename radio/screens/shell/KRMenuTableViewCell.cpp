/*
 * A menu row cell whose title switches to the selected text colour while selected and back to the
 * normal colour otherwise, after the base class applies the selection.
 */
#include "radio/screens/shell/KRMenuTableViewCell.h"

#include "radio/screens/base/KRLook.h"

CORE_DEFINE_CLASS(KRMenuTableViewCell, ui::TableViewCell, [](core::ClassBuilder<KRMenuTableViewCell>& c) {
    c.property("titleLabel", &KRMenuTableViewCell::titleLabel, &KRMenuTableViewCell::setTitleLabel);
})

void KRMenuTableViewCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    if (auto label = titleLabel())
        label->setTextColor(selected ? kr_menuItemSelectedTextColor() : kr_menuItemTextColor());
}
