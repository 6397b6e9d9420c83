/*
 * Builds the form text cell from an interface file on demand. It registers the "dismiss:" action
 * that its keyboard accessory sends, so that a tap on the accessory's button makes the text field
 * give up the keyboard.
 */
#include "libs/formsui/HSTextFieldCell.h"

#include "libs/formsui/HSFormsNibCache.h"
#include "libs/formsui/HSInputAccessoryView.h"
#include "platform/ui/core/Screen.h"
#include "libs/tablekit/DODCellController.h"
#include "platform/core/objects/Class.h"
#include "platform/ui/core/Action.h"

CORE_DEFINE_CLASS(HSTextFieldCell, ui::TableViewCell, [](core::ClassBuilder<HSTextFieldCell>& c) {
    ui::registerAction(c, "dismiss:", &HSTextFieldCell::dismiss);
});

HSTextFieldCell::HSTextFieldCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

void HSTextFieldCell::loadContents() {
    // Returns early once loaded, so repeated calls add no second data view.
    if (dataView_) return;
    core::Ref<ui::Nib> nib;
    // The first search bundle that yields the nib wins.
    for (const auto& bundle : DODCellController::searchBundles()) {
        if ((nib = HSFormsNibCache::sharedCache()->nibWithNibName("HSTextFieldCell", bundle))) break;
    }
    if (!nib) return;
    // Instantiation fills the outlets used below, and the top-level objects are kept for as long
    // as the cell holds them.
    nibTopLevelObjects_ = nib->instantiateWithOwner(this);
    dataView_->setFrame(bounds());
    dataView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    contentView()->addSubview(dataView_);
    // On a phone (or a device that cannot tell) the keyboard gets a button
    // that dismisses it; a tablet's keyboard has its own.
    auto screen = ui::Screen::mainScreen();
    bool tablet = screen && screen->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    if (!tablet)
        formTextField_->setInputAccessoryView(HSInputAccessoryView::inputAccessoryViewWithTarget(ref(), "dismiss:"));
}

void HSTextFieldCell::dismiss(core::Object*) { formTextField_->resignFirstResponder(); }
