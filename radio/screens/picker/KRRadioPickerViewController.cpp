/*
 * Shows the store's radios as a horizontal strip of KRRadioCollectionViewCell items, acting as the
 * collection view's data source and delegate. The radios come from the remote array controller,
 * which fetches over several turns. Each fetch takes a ticket from a counter, so only the latest
 * one reloads the strip and marks the selected radio again. A tap or a Left/Right key goes through
 * didSelectItemAtIndexPath into setSelectedRadio, which fetches again, and then to the delegate.
 * The radios-changed notification starts the same fetch, and every callback holds the picker
 * weakly.
 */
#include "radio/screens/picker/KRRadioPickerViewController.h"

#include <algorithm>

#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/picker/KRRadioCollectionViewCell.h"

// The factory goes through create(), so an instance made by class name is set up as well.
CORE_DEFINE_CLASS(KRRadioPickerViewController, KRBaseViewController,
                  [](core::ClassBuilder<KRRadioPickerViewController>& c) {
                      using P = KRRadioPickerViewController;
                      c.factory([] { return std::static_pointer_cast<core::Object>(P::create()); });
                      c.property("selectedRadio", &P::selectedRadio, &P::setSelectedRadio);
                      c.property("centerCellsInSection", &P::centerCellsInSection, &P::setCenterCellsInSection);
                  })

core::Ref<KRRadioPickerViewController> KRRadioPickerViewController::create() {
    // setUp needs shared_from_this, which cannot be used inside the constructor; hence
    // construction and setup are two steps.
    auto picker = std::make_shared<KRRadioPickerViewController>();
    picker->setUp();
    return picker;
}

KRRadioPickerViewController::KRRadioPickerViewController() = default;

KRRadioPickerViewController::~KRRadioPickerViewController() {
    // Removes the notification observer; a pending fetch callback holds only a weak pointer, so it
    // does nothing once the picker is gone.
    core::NotificationCenter::defaultCenter().removeObserver(radiosToken_);
}

void KRRadioPickerViewController::setUp() {
    radioRemoteArrayController_ = KRRadioRemoteArrayController::create();
    std::weak_ptr<KRRadioPickerViewController> weak =
        std::static_pointer_cast<KRRadioPickerViewController>(shared_from_this());
    // The first fetch takes a ticket too, so a reload asked for before it ends supersedes it.
    std::uint64_t reload = ++reloads_;
    radioRemoteArrayController_->fetchOverTurns([weak, reload] {
        if (auto self = weak.lock(); self && self->reloads_ == reload) self->showRadios();
    });
    radiosToken_ = core::NotificationCenter::defaultCenter().addObserver(
        KRRadiosDidChangeSignificantlyNotification, nullptr, [weak](const core::Notification& notification) {
            if (auto self = weak.lock()) self->radiosDidChangeSignificantly(notification);
        });
}

void KRRadioPickerViewController::viewDidLoad() {
    KRBaseViewController::viewDidLoad();
    // White at 60% opacity.
    view()->setBackgroundColor(gfx::Color(1.0, 1.0, 1.0, 0.6));
    collectionView_->registerClass(&KRRadioCollectionViewCell::staticClass(), KRRadioCellIdentifier);
    collectionView_->setAllowsSelection(true);
    // One line of logos from left to right, side by side: the centring
    // counts the cells' widths only.
    auto& layout = collectionView_->collectionViewLayout();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    // A radio chosen before the view existed is marked now.
    reloadData();
}

void KRRadioPickerViewController::radiosDidChangeSignificantly(const core::Notification&) { reloadData(); }

void KRRadioPickerViewController::setSelectedRadio(core::Ref<KRRadio> radio) {
    // Compares object identity, so tapping the radio that is already selected does not fetch
    // again. setProperty stores the new radio and notifies the observers of selectedRadio.
    if (radio == selectedRadio_) return;
    setProperty("selectedRadio", selectedRadio_, std::move(radio));
    reloadData();
}

gfx::Size KRRadioPickerViewController::cellSize() {
    // Only a size of zero in both dimensions counts as unset; reading it then stores 35 by 35
    // through setCellSize, which also reloads the collection view when the view is loaded.
    if (cellSize_.width == 0 && cellSize_.height == 0) setCellSize({DefaultCellSide, DefaultCellSide});
    return cellSize_;
}

void KRRadioPickerViewController::setCellSize(gfx::Size size) {
    // Both dimensions are compared, so an unchanged size causes no reload.
    if (size.width == cellSize_.width && size.height == cellSize_.height) return;
    cellSize_ = size;
    // Before the view loads, only the value is kept; sizeForItemAtIndexPath reads it when the
    // collection view first lays out.
    if (!isViewLoaded()) return;
    collectionView_->reloadData();
    // The collection view's reload forgets its selection: the mark stays.
    markSelectedRadio();
}

core::Ref<KRRadio> KRRadioPickerViewController::radioAtIndex(long index) const {
    const auto& radios = radioRemoteArrayController_->arrangedObjects();
    // An out-of-range row gives null, which configureForObject turns into a cell with no radio.
    if (index < 0 || index >= static_cast<long>(radios.size())) return nullptr;
    return radios[static_cast<std::size_t>(index)].objectAs<KRRadio>();
}

void KRRadioPickerViewController::reloadData() {
    // A large store is read over several turns: the strip shows the radios
    // it has until then.
    std::weak_ptr<KRRadioPickerViewController> weak =
        std::static_pointer_cast<KRRadioPickerViewController>(shared_from_this());
    // Only the last reload asked for shows (they all end together).
    std::uint64_t reload = ++reloads_;
    // Example: two reloads in a row take tickets 3 and 4; when the callbacks run, the one holding
    // 3 finds reloads_ == 4 and returns, and only ticket 4 shows the radios.
    radioRemoteArrayController_->fetchOverTurns([weak, reload] {
        if (auto self = weak.lock(); self && self->reloads_ == reload) self->showRadios();
    });
}

void KRRadioPickerViewController::showRadios() {
    // Before the view loads there is nothing to reload; viewDidLoad calls reloadData itself.
    if (!isViewLoaded()) return;
    collectionView_->reloadData();
    markSelectedRadio();
}

void KRRadioPickerViewController::markSelectedRadio() {
    // Searches the arranged order by object identity, so the row found is the one
    // numberOfItemsInSection and cellForItemAtIndexPath use.
    if (!isViewLoaded() || !selectedRadio_) return;
    const auto& radios = radioRemoteArrayController_->arrangedObjects();
    auto found = std::find_if(radios.begin(), radios.end(),
                              [&](const core::Value& v) { return v.objectAs<KRRadio>() == selectedRadio_; });
    if (found == radios.end()) return;
    ui::IndexPath path{0, static_cast<long>(found - radios.begin())};
    // Skips a row that the collection view has not counted yet, since the arranged list can be
    // longer than what it last read.
    if (path.row < collectionView_->numberOfItemsInSection(0))
        collectionView_->selectItemAtIndexPath(path, isViewLoaded(),
                                               ui::CollectionViewScrollPositionCenteredVertically);
}

long KRRadioPickerViewController::numberOfItemsInSection(ui::CollectionView&, long) {
    // The section is ignored: the strip has a single section.
    return static_cast<long>(radioRemoteArrayController_->arrangedObjects().size());
}

core::Ref<ui::CollectionViewCell> KRRadioPickerViewController::cellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(KRRadioCellIdentifier, indexPath);
    if (auto radioCell = std::dynamic_pointer_cast<KRRadioCollectionViewCell>(cell)) {
        // Set on every dequeue, so a reused cell takes the picker's current colour.
        radioCell->verticalSeparatorView()->setBackgroundColor(separatorColor_);
        radioCell->configureForObject(radioAtIndex(indexPath.row));
    }
    return cell;
}

std::optional<gfx::Size> KRRadioPickerViewController::sizeForItemAtIndexPath(ui::CollectionView&,
                                                                             const ui::IndexPath&) {
    return cellSize();
}

std::optional<gfx::EdgeInsets> KRRadioPickerViewController::insetForSectionAtIndex(ui::CollectionView&, long) {
    // Without centring there is no inset, and the strip starts at the left edge.
    if (!centerCellsInSection_) return gfx::EdgeInsets{};
    double count = static_cast<double>(radioRemoteArrayController_->arrangedObjects().size());
    double width = isViewLoaded() ? view()->bounds().size.width : 0;
    // More radios than fit would give a negative inset and push the first
    // logos out of reach: the strip then starts at the left edge.
    double left = std::max(0.0, (width - CenteredCellWidth * count) * 0.5);
    // Example: a 320-point view with 5 radios gives (320 − 200) / 2 = 60 points on the left; 10
    // radios give (320 − 400) / 2 = −40, clamped to 0. Each radio counts 40 points whatever
    // cellSize is.
    return gfx::EdgeInsets{0, left, 0, 0};
}

// A press that is not offered, has modifiers, is not Left or Right, or comes with no loaded view
// goes to the base class.
bool KRRadioPickerViewController::pressKey(const ui::KeyPress& press) {
    if (!press.offered || press.modifiers != ui::KeyModifierNone ||
        (press.key != ui::Key::Left && press.key != ui::Key::Right) || !isViewLoaded() || !collectionView_)
        return KRBaseViewController::pressKey(press);
    long count = numberOfItemsInSection(*collectionView_, 0);
    // An empty strip does not consume the key: returning false lets it go elsewhere.
    if (count == 0) return false;
    long at = -1;
    // With no selected radio, or one that is not listed, at stays −1: Right then picks the first
    // row and Left the last.
    for (long i = 0; i < count && selectedRadio_; ++i)
        if (radioAtIndex(i) == selectedRadio_) at = i;
    long step = press.key == ui::Key::Right ? 1 : -1;
    // Example: with 5 radios and row 4 selected, Right clamps to 4, so to == at and nothing
    // changes, but the key is still consumed.
    long to = at < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(at + step, 0L, count - 1);
    if (to != at) {
        // Keeps the picker alive through the selection and the delegate call below, whatever the
        // delegate does with it.
        auto keep = ref();
        ui::IndexPath path(0, to);
        // Keys bypass the collection view's own selection, so the row is scrolled into view and
        // the tap's handler is called directly.
        collectionView_->scrollToItemAtIndexPath(path, 0, true);
        didSelectItemAtIndexPath(*collectionView_, path);
    }
    return true;
}

void KRRadioPickerViewController::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    // The selection is stored, and the strip fetched again, before the delegate hears of it, so
    // the delegate reads the new selectedRadio.
    setSelectedRadio(radioAtIndex(indexPath.row));
    auto d = delegate();
    // Sent only to a delegate that is still alive and opts in through answersDidPickRadio.
    if (d && d->answersDidPickRadio()) d->didPickRadio(*this, selectedRadio_);
}
