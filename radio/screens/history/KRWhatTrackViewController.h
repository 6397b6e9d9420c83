#pragma once
// KRWhatTrackViewController: the tracks a radio played in the last hour,
// newest first (rows by KRTrackCellController), under a "TODAY" header; a
// radio picker at the top chooses whose history is shown without changing
// what plays, and the footer player sits at the bottom. Each appearance
// starts from the playing radio; the history is listed again only when the
// radio shown changes.
//
//   auto screen = KRWhatTrackViewController::create(dependencies_);
//   navigationController->setViewControllers({screen});
//
// The spinner turns while a listing runs and always stops: a listing that
// cannot start (no radio, or a radio without identifier) or that fails with
// nothing to show puts the no-data view over the list ("Aucun titre
// disponible"); a successful listing with no track shows the header over an
// empty list. Main thread only.

#include <string>

#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "radio/screens/picker/KRRadioPickerViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/core/View.h"

class KRRadio;
class KRRadioPlayerViewController;
class KRTrackHistoryRemoteArrayController;
namespace ui {
class ActivityIndicatorView;
class Label;
class TableView;
class View;
}  // namespace ui

class KRWhatTrackViewController : public KRBaseViewController,
                                  public DODTableViewControllerDataSource,
                                  public KRRadioPickerViewControllerDelegate {
    UI_OBJECT(KRWhatTrackViewController)
public:
    static constexpr double RowHeight = 82.0;
    static constexpr double HeaderHeight = 70.0;

    // The screen over the player controller handed (the radio it starts
    // from, its footer) and the client the history is read through (the
    // environment's host when empty).
    static core::Ref<KRWhatTrackViewController> create(const KRScreenDependencies& dependencies);
    KRWhatTrackViewController();

    const core::Ref<KRRadio>& radio() const { return radio_; }
    // The same radio does nothing; another is shown in the picker and its
    // history listed.
    void setRadio(core::Ref<KRRadio> radio);
    const core::Ref<KRTrackHistoryRemoteArrayController>& trackHistoryRemoteArrayController() const {
        return trackHistoryRemoteArrayController_;
    }
    const core::Ref<DODTableViewController>& tableController();
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const {
        return trackPlayerViewController_;
    }
    const core::Ref<KRRadioPickerViewController>& radioPickerViewController() const {
        return radioPickerViewController_;
    }

    // ---- outlets -----------------------------------------------------------
    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::View, headerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::ActivityIndicatorView, activityIndicator)
    UI_OUTLET(ui::View, noDataView)
    UI_OUTLET(ui::Label, noDataViewLabel)

    // ---- table and picker --------------------------------------------------
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    core::Ref<ui::View> viewForHeaderInSection(DODTableViewController& controller, long section) override;
    bool answersDidPickRadio() const override { return true; }
    void didPickRadio(KRRadioPickerViewController& picker, const core::Ref<KRRadio>& radio) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // The no-data view, saying "Aucun titre disponible", or the failure's
    // sentence when a listing failed.
    void showNoData(bool shown, const core::ErrorPtr& error = nullptr);
    void showSpinner(bool shown);

    core::Ref<KRRadio> radio_;
    core::Ref<KRTrackHistoryRemoteArrayController> trackHistoryRemoteArrayController_;
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    core::Ref<KRRadioPickerViewController> radioPickerViewController_;
    // Counts the listings, so that the answer of one overtaken by a newer
    // one (another radio picked meanwhile) does not touch the screen.
    unsigned listing_ = 0;
};
