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
#include "radio/screens/base/KRBaseViewController.h"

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

// What fills a video screen's content area.
enum KRDataState : long {
    KRDataStateNoData = 0,
    KRDataStateLoading = 1,
    KRDataStateContent = 2,
};

class KRVideoListViewController : public KRBaseViewController, public DODTableViewControllerDataSource {
    CORE_OBJECT(KRVideoListViewController)
public:
    static constexpr double RowHeight = 101.0;

    static core::Ref<KRVideoListViewController> initWithVideoChannel(core::Ref<KRVideoChannel> channel);
    KRVideoListViewController();

    const core::Ref<KRVideoChannel>& videoChannel() const { return videoChannel_; }
    const core::Ref<KRVideoRemoteArrayController>& videoRemoteArrayController() const {
        return videoRemoteArrayController_;
    }
    const core::Ref<DODTableViewController>& tableController();
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const {
        return trackPlayerViewController_;
    }

    KRDataState dataState() const { return dataState_; }
    void setDataState(KRDataState state) { setDataState(state, false); }
    void setDataState(KRDataState state, bool animated);
    core::Ref<ui::View> viewForDataState(KRDataState state) const;

    // The more row chosen: the next page, unless one is loading or all came.
    void loadMore();

    // ---- outlets -----------------------------------------------------------
    const core::Ref<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(core::Ref<ui::TableView> v) { tableView_ = std::move(v); }
    const core::Ref<ui::View>& loadingView() const { return loadingView_; }
    void setLoadingView(core::Ref<ui::View> v) { loadingView_ = std::move(v); }
    const core::Ref<ui::View>& noDataView() const { return noDataView_; }
    void setNoDataView(core::Ref<ui::View> v) { noDataView_ = std::move(v); }
    const core::Ref<ui::Label>& loadingLabel() const { return loadingLabel_; }
    void setLoadingLabel(core::Ref<ui::Label> v) { loadingLabel_ = std::move(v); }
    const core::Ref<ui::Label>& noDataViewLabel() const { return noDataViewLabel_; }
    void setNoDataViewLabel(core::Ref<ui::Label> v) { noDataViewLabel_ = std::move(v); }
    const core::Ref<ui::View>& contentContainerView() const { return contentContainerView_; }
    void setContentContainerView(core::Ref<ui::View> v) { contentContainerView_ = std::move(v); }
    const core::Ref<ui::View>& footerContainerView() const { return footerContainerView_; }
    void setFooterContainerView(core::Ref<ui::View> v) { footerContainerView_ = std::move(v); }
    const core::Ref<ui::LayoutConstraint>& footerHeightLayoutConstraint() const { return footerHeight_; }
    void setFooterHeightLayoutConstraint(core::Ref<ui::LayoutConstraint> c) { footerHeight_ = std::move(c); }
    const core::Ref<ui::TableViewCell>& moreArticlesCell() const { return moreArticlesCell_; }
    void setMoreArticlesCell(core::Ref<ui::TableViewCell> v) { moreArticlesCell_ = std::move(v); }
    const core::Ref<ui::ActivityIndicatorView>& moreArticlesActivityIndicator() const {
        return moreArticlesActivityIndicator_;
    }
    void setMoreArticlesActivityIndicator(core::Ref<ui::ActivityIndicatorView> v) {
        moreArticlesActivityIndicator_ = std::move(v);
    }
    const core::Ref<ui::Label>& moreArticlesTitleLabel() const { return moreArticlesTitleLabel_; }
    void setMoreArticlesTitleLabel(core::Ref<ui::Label> v) { moreArticlesTitleLabel_ = std::move(v); }

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void listDidComplete(bool success, const core::ErrorPtr& error);

    core::Ref<KRVideoChannel> videoChannel_;
    core::Ref<KRVideoRemoteArrayController> videoRemoteArrayController_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    KRDataState dataState_ = KRDataStateNoData;

    core::Ref<ui::TableView> tableView_;
    core::Ref<ui::View> loadingView_;
    core::Ref<ui::View> noDataView_;
    core::Ref<ui::Label> loadingLabel_;
    core::Ref<ui::Label> noDataViewLabel_;
    core::Ref<ui::View> contentContainerView_;
    core::Ref<ui::View> footerContainerView_;
    core::Ref<ui::LayoutConstraint> footerHeight_;
    core::Ref<ui::TableViewCell> moreArticlesCell_;
    core::Ref<ui::ActivityIndicatorView> moreArticlesActivityIndicator_;
    core::Ref<ui::Label> moreArticlesTitleLabel_;
};

// Adds `view` to `container` pinned to its four edges by the visual formats
// "H:|[name]|" and "V:|[name]|" (the video screens' content and footer).
void kr_pinViewInside(ui::View& container, const core::Ref<ui::View>& view, const std::string& name);
