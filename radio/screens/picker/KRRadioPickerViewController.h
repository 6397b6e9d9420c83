#pragma once
// KRRadioPickerViewController: a strip of radio logos, one cell per enabled
// radio of the store (identifier ascending), with a mark on the selected
// one. A tap selects the radio and tells the delegate. The home screen and
// the track-history screen embed it as a child view controller.
//
//   auto picker = KRRadioPickerViewController::create();
//   picker->setDelegate(weakSelf);              // KRRadioPickerViewControllerDelegate
//   picker->setCellSize({40, 40});
//   picker->setCenterCellsInSection(true);
//   picker->setSelectedRadio(radio);            // reloads and marks it
//
// The radios come from the store only (the web listing runs at start-up);
// the picker reloads on the radios-changed notification. Many stored
// radios are read over several turns of the main loop, the strip filled
// once they are there. With centred cells
// the left inset is half the room the cells leave (each counted 40 points
// wide), never below 0, so the first logos stay reachable when more radios
// than fit are listed. Main thread only.
//
// Before its view loads its host may set the cell size and the selected
// radio, and the radios-changed notification may reload it: these check
// isViewLoaded() once and touch the collection view only once it is there.

#include <cstdint>
#include <memory>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/lists/CollectionView.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "radio/screens/picker/KRRadioPickerViewControllerDelegate.h"

class KRRadio;
class KRRadioPickerViewController;
class KRRadioRemoteArrayController;

// Posted on the main thread by the bootstrap controller when the listed
// radios changed (count or order); the picker reloads on it, from any sender.
inline constexpr const char* KRRadiosDidChangeSignificantlyNotification =
    "diz.tenvora.kKRRadiosDidChangeSignificantlyNotification";

// The reuse identifier of the picker's cells.
inline constexpr const char* KRRadioCellIdentifier = "diz.tenvora.kKRRadioCellIdentifier";

class KRRadioPickerViewController : public KRBaseViewController,
                                    public ui::CollectionViewDataSource,
                                    public ui::CollectionViewDelegate {
    UI_OBJECT(KRRadioPickerViewController)
public:
    // The width each radio counts for when the cells are centred.
    static constexpr double CenteredCellWidth = 40.0;
    // The cell size read before any was set.
    static constexpr double DefaultCellSide = 35.0;

    // Made, then set up (the notification observer holds the picker weakly).
    static core::Ref<KRRadioPickerViewController> create();
    KRRadioPickerViewController();
    ~KRRadioPickerViewController() override;

    UI_OUTLET(ui::CollectionView, collectionView)
    const core::Ref<KRRadioRemoteArrayController>& radioRemoteArrayController() const {
        return radioRemoteArrayController_;
    }
    const core::Ref<KRRadio>& selectedRadio() const { return selectedRadio_; }
    // Another radio object: stores it and reloads (which marks it). The same
    // object does nothing.
    void setSelectedRadio(core::Ref<KRRadio> radio);
    std::shared_ptr<KRRadioPickerViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KRRadioPickerViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // 35 by 35 when read before any size was set.
    gfx::Size cellSize();
    // Another size: stores it and reloads the collection view (not the
    // list); the selected radio stays marked.
    void setCellSize(gfx::Size size);
    bool centerCellsInSection() const { return centerCellsInSection_; }
    void setCenterCellsInSection(bool center) { centerCellsInSection_ = center; }
    const std::optional<gfx::Color>& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<gfx::Color> color) { separatorColor_ = std::move(color); }

    // Fetches the radios from the store again, reloads the strip and marks
    // the selected radio when it is listed. A store of many radios is read
    // over several turns of the main loop (HSArrayController::fetchOverTurns):
    // the strip reloads and marks once they are there.
    void reloadData();
    void radiosDidChangeSignificantly(const core::Notification& notification);

    void viewDidLoad() override;
    // Left and Right pick the radio before or after the picked one, as a
    // tap on it does (the focus elsewhere: a focused cell's arrows move the
    // focus along the strip, Return picks).
    bool pressKey(const ui::KeyPress& press) override;

    // ---- the collection view's questions ------------------------------------
    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    core::Ref<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                             const ui::IndexPath& indexPath) override;
    std::optional<gfx::Size> sizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                    const ui::IndexPath& indexPath) override;
    std::optional<gfx::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& collectionView, long section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

private:
    void setUp();
    // Reloads the strip from the fetched radios and marks the selected one.
    void showRadios();
    core::Ref<KRRadio> radioAtIndex(long index) const;
    // Selects the selected radio's item when it is listed.
    void markSelectedRadio();

    core::Ref<KRRadioRemoteArrayController> radioRemoteArrayController_;
    core::Ref<KRRadio> selectedRadio_;
    std::weak_ptr<KRRadioPickerViewControllerDelegate> delegate_;
    gfx::Size cellSize_{0, 0};
    bool centerCellsInSection_ = false;
    std::optional<gfx::Color> separatorColor_;
    core::NotificationCenter::Token radiosToken_{};
    std::uint64_t reloads_ = 0;  // the reloads asked for: only the last one shows
};
