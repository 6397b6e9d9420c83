/*
 * Builds a collection item as a content view that fills the cell, an optional background view kept
 * at the back, and a selected-background view that sits just below the content view only while the
 * cell is selected or highlighted. Each setter goes through setProperty, so changes can be
 * observed, and each state change reruns updateBackground. Clearing both states in prepareForReuse
 * therefore also takes the selected background out. The registration at the end maps the
 * "collectionViewCell" interface element to this class and exposes its reuse identifier, content
 * view and states as properties.
 */
#include "platform/ui/lists/CollectionViewCell.h"

#include "platform/ui/core/Accessibility.h"

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/nib/Nib.h"

namespace ui {

CollectionViewCell::CollectionViewCell() : CollectionViewCell(gfx::Rect{0, 0, 50, 50}) {}

CollectionViewCell::CollectionViewCell(const gfx::Rect& frame) : View(frame) {
    // The content view starts at the cell's bounds and flexes with them, so views placed in it
    // follow the cell's size.
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(core::Ref<View> view) {
    // The old view leaves the hierarchy first; a null view only removes it.
    if (backgroundView_) backgroundView_->removeFromSuperview();
    setProperty("backgroundView", backgroundView_, std::move(view));
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 keeps the background behind the content view and any selected background.
        insertSubview(backgroundView_, 0);
    }
}

void CollectionViewCell::setSelectedBackgroundView(core::Ref<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    setProperty("selectedBackgroundView", selectedBackgroundView_, std::move(view));
    updateBackground();
}

void CollectionViewCell::setSelected(bool selected) {
    // An unchanged state returns early, so no property change is announced and the background is
    // not reshuffled.
    if (selected == selected_) return;
    setProperty("selected", selected_, selected);
    updateBackground();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    setProperty("highlighted", highlighted_, highlighted);
    updateBackground();
}

void CollectionViewCell::updateBackground() {
    // With no selected-background view, the states have nothing to show.
    if (!selectedBackgroundView_) return;
    if (selected_ || highlighted_) {
        selectedBackgroundView_->setFrame(bounds());
        // The superview check stops a second insertion when one of the two states turns on while
        // the other is already on.
        if (selectedBackgroundView_->superview() != this)
            insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    } else {
        selectedBackgroundView_->removeFromSuperview();
    }
}

void CollectionViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    contentView_->setFrame(bounds());
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(bounds());
}

void CollectionViewCell::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::ListItem;
    node.name = accessibilityTexts(*this);
    node.states |= AccessibilityStateFocusable;
    if (isSelected()) node.states |= AccessibilityStateSelected;
}

bool CollectionViewCell::canBecomeFocused() const {
    // A cell is focusable only while its superview is a collection view and it is shown in a
    // window.
    return dynamic_cast<const CollectionView*>(superview()) != nullptr && isShownInWindow();
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::CollectionViewCell, ui::View, [](core::ClassBuilder<ui::CollectionViewCell>& c) {
    using ui::CollectionViewCell;
    ui::Nib::registerElement("collectionViewCell", "ui::CollectionViewCell");
    c.property("reuseIdentifier", &CollectionViewCell::reuseIdentifier, &CollectionViewCell::setReuseIdentifier);
    c.property("contentView", &CollectionViewCell::contentView);
    c.property("selected", &CollectionViewCell::isSelected, &CollectionViewCell::setSelected);
    c.property("highlighted", &CollectionViewCell::isHighlighted, &CollectionViewCell::setHighlighted);
})
