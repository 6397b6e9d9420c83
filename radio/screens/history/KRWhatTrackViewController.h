#pragma once
// KRWhatTrackViewController: the tracks a radio played in the last hour,
// newest first (rows by KRTrackCellController), under a "TODAY" header; a
// radio picker at the top chooses whose history is shown without changing
// what plays, and the footer player sits at the bottom. Each appearance
// starts from the playing radio; the history is listed again only when the
// radio shown changes.
//
//   auto screen = KRWhatTrackViewController::create();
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
#include "radio/screens/picker/KRRadioPickerViewController.h"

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
    CORE_OBJECT(KRWhatTrackViewController)
public:
    static constexpr double RowHeight = 82.0;
    static constexpr double HeaderHeight = 70.0;

    static core::Ref<KRWhatTrackViewController> create();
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
    const core::Ref<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(core::Ref<ui::TableView> v) { tableView_ = std::move(v); }
    const core::Ref<ui::View>& headerView() const { return headerView_; }
    void setHeaderView(core::Ref<ui::View> v) { headerView_ = std::move(v); }
    const core::Ref<ui::View>& footerContainerView() const { return footerContainerView_; }
    void setFooterContainerView(core::Ref<ui::View> v) { footerContainerView_ = std::move(v); }
    const core::Ref<ui::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    void setActivityIndicator(core::Ref<ui::ActivityIndicatorView> v) { activityIndicator_ = std::move(v); }
    const core::Ref<ui::View>& noDataView() const { return noDataView_; }
    void setNoDataView(core::Ref<ui::View> v) { noDataView_ = std::move(v); }
    const core::Ref<ui::Label>& noDataViewLabel() const { return noDataViewLabel_; }
    void setNoDataViewLabel(core::Ref<ui::Label> v) { noDataViewLabel_ = std::move(v); }

    // ---- table and picker --------------------------------------------------
    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    core::Ref<ui::View> viewForHeaderInSection(DODTableViewController& controller, long section) override;
    bool answersDidPickRadio() const override { return true; }
    void didPickRadio(KRRadioPickerViewController& picker, const core::Ref<KRRadio>& radio) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void showNoData(bool shown);

    core::Ref<KRRadio> radio_;
    core::Ref<KRTrackHistoryRemoteArrayController> trackHistoryRemoteArrayController_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    core::Ref<KRRadioPickerViewController> radioPickerViewController_;
    // Counts the listings, so that the answer of one overtaken by a newer
    // one (another radio picked meanwhile) does not touch the screen.
    unsigned listing_ = 0;

    core::Ref<ui::TableView> tableView_;
    core::Ref<ui::View> headerView_;
    core::Ref<ui::View> footerContainerView_;
    core::Ref<ui::ActivityIndicatorView> activityIndicator_;
    core::Ref<ui::View> noDataView_;
    core::Ref<ui::Label> noDataViewLabel_;
};
