#pragma once
// KRVideoListViewController: the station's videos, newest first, in pages of
// 30: one row per video (KRVideoCellController: thumbnail, title, relative
// date, a play button; the video plays inside its row, one at a time), a
// more row after the rows while more pages remain, the loading and no-data
// views in place of the list while nothing can be shown, and the footer
// player. The side panel makes it for a channel of listed videos:
//
//   auto screen = KRVideoListViewController::initWithVideoChannel(channel);
//
// A failed first listing shows the no-data view with the error's text; a
// failed next page keeps the rows already listed (the more row stays, to
// try again). Main thread only.

#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "platform/ui/core/ContentState.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "radio/screens/base/KRScreenDependencies.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/core/View.h"

class KRRadioPlayerViewController;
class KRVideoChannel;
class KRVideoRemoteArrayController;
namespace ui {
class ActivityIndicatorView;
class Label;
class LayoutConstraint;
class TableView;
class TableViewCell;
}  // namespace ui

class KRVideoListViewController : public KRBaseViewController, public DODTableViewControllerDataSource {
    UI_OBJECT(KRVideoListViewController)
public:
    static constexpr double RowHeight = 101.0;

    // The screen of `channel`, its footer and its rows' videos (which stop
    // the stream while they play) over the player controller handed, its
    // videos listed through the client handed (the environment's host when
    // empty).
    static core::Ref<KRVideoListViewController> initWithVideoChannel(core::Ref<KRVideoChannel> channel,
                                                                     const KRScreenDependencies& dependencies);
    KRVideoListViewController();

    const core::Ref<KRVideoChannel>& videoChannel() const { return videoChannel_; }
    const core::Ref<KRVideoRemoteArrayController>& videoRemoteArrayController() const {
        return videoRemoteArrayController_;
    }
    const core::Ref<DODTableViewController>& tableController();
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const {
        return trackPlayerViewController_;
    }

    // What fills the content area, of ui::ContentState: no data, loading,
    // or the list (its data).
    long dataState() const { return states_.state(); }
    void setDataState(long state) { setDataState(state, false); }
    void setDataState(long state, bool animated);
    ui::View* viewForDataState(long state) const { return states_.viewForState(state); }

    // The more row chosen: the next page, unless one is loading or all came.
    void loadMore();

    // ---- outlets -----------------------------------------------------------
    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::View, loadingView)
    UI_OUTLET(ui::View, noDataView)
    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::Label, noDataViewLabel)
    UI_OUTLET(ui::View, contentContainerView)
    UI_OUTLET(ui::View, footerContainerView)
    UI_OUTLET(ui::LayoutConstraint, footerHeightLayoutConstraint)
    UI_OUTLET(ui::TableViewCell, moreArticlesCell)
    UI_OUTLET(ui::ActivityIndicatorView, moreArticlesActivityIndicator)
    UI_OUTLET(ui::Label, moreArticlesTitleLabel)

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void listDidComplete(bool success, const core::ErrorPtr& error);

    core::Ref<KRVideoChannel> videoChannel_;
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<KRVideoRemoteArrayController> videoRemoteArrayController_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    ui::ContentStateViews states_{ui::ContentStateNoData};
};
