#pragma once
// KRShowDetailsViewController: one show's page: its picture in the table's
// header, a segmented control "Les podcasts" / "A propos", and below either
// the show's podcasts (newest first; a row opens the podcast player) or the
// show's description. A share button shares the show; the footer player
// sits at the bottom.
//
//   auto page = KRShowDetailsViewController::initWithShow(show);
//   navigationController->pushViewController(page, true);
//
// States (what the table shows): 0 no data (the no-podcast footer), 1
// loading (the loading footer), 2 the podcasts' rows, 3 the description
// footer. The stored podcasts show at once; the web service is asked once
// when the view loads. A listing that ends without podcasts selects "A
// propos" and disables the control. A listing that failed is asked again at
// the next appearance, so one network failure does not keep the podcasts
// away for the page's life; podcasts that arrive then enable the control
// again. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/lists/TableView.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/View.h"

class KRClient;
class KRPodcast;
class KRPodcastCell;
class KRPodcastRemoteArrayController;
class KRRadioPlayerController;
class KRRadioPlayerViewController;
class KRShow;
class RIRemoteController;
namespace ui {
class Label;
class SegmentedControl;
}  // namespace ui

// What the page's table shows under its header: nothing listed
// (ui::ContentStateNoData), the podcasts being listed
// (ui::ContentStateLoading), the podcasts, or the show's description.
enum KRShowDetailsState : long {
    KRShowDetailsStatePodcasts = ui::ContentStateData,
    KRShowDetailsStateInfos = ui::ContentStateError + 1,
};

class KRShowDetailsViewController : public KRBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
    UI_OBJECT(KRShowDetailsViewController)
public:
    static constexpr const char* PodcastCellIdentifier = "PODCAST_CELL";
    static constexpr double EstimatedRowHeight = 44.0;
    static constexpr double MinimumRowHeight = 44.0;

    // The page of `show`; its podcasts are read through the client handed
    // (the environment's host when none), its footer plays through the
    // player controller handed; the podcast players it opens get the same.
    static core::Ref<KRShowDetailsViewController> initWithShow(core::Ref<KRShow> show,
                                                               const KRScreenDependencies& dependencies);
    KRShowDetailsViewController();
    ~KRShowDetailsViewController() override;

    const core::Ref<KRShow>& show() const { return show_; }
    const core::Ref<KRPodcastRemoteArrayController>& podcastsRemoteArrayController() const {
        return podcastsRemoteArrayController_;
    }
    long state() const { return state_; }
    // Nothing for the same state; else the state's footer and a reload. The
    // flag is not used.
    void setState(long state, bool animated = false);
    const core::Ref<KRPodcastCell>& tempPodcastCell() const { return tempPodcastCell_; }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const {
        return trackPlayerViewController_;
    }
    // How many listings of the podcasts were asked.
    int listings() const { return listings_; }

    // ---- outlets ------------------------------------------------------------------
    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::View, headerView)
    UI_OUTLET(RIRemoteController, remoteImageController)
    UI_OUTLET(ui::SegmentedControl, modeSegmentedControl)
    UI_OUTLET(ui::View, infosFooterView)
    UI_OUTLET(ui::Label, infosContentLabel)
    UI_OUTLET(ui::View, noDataFooterView)
    UI_OUTLET(ui::Label, noPodcastLabel)
    UI_OUTLET(ui::View, loadingFooterView)
    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::View, footerContainerView)

    // ---- actions --------------------------------------------------------------------
    void changeMode(core::Object* sender);
    void share(core::Object* sender);

    // ---- life cycle -------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // ---- the table ----------------------------------------------------------------------
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    core::Ref<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                       const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The row's height for `podcast`, measured on the template row.
    double heightForPodcast(const core::Ref<KRPodcast>& podcast);
    void _didEndListingPodcasts();

private:
    core::Ref<KRPodcast> podcastAtIndex(long index) const;
    void configureCell(KRPodcastCell& cell, long row);
    void listPodcasts();
    void setupBindings();
    void tearDownBindings();

    core::Ref<KRShow> show_;
    core::Ref<KRPodcastRemoteArrayController> podcastsRemoteArrayController_;
    long state_ = ui::ContentStateNoData;
    core::Ref<KRPodcastCell> tempPodcastCell_;
    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    // What it was handed (resolved), passed on to the podcast player it opens.
    KRScreenDependencies dependencies_;
    std::vector<core::Ref<core::Object>> cellNibObjects_;
    bool bound_ = false;
    bool listing_ = false;
    bool lastListingFailed_ = false;
    bool appearedOnce_ = false;
    int listings_ = 0;
};
