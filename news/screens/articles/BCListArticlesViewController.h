#pragma once
// BCListArticlesViewController: the list of one news instance's articles,
// newest first, 15 to a page: the articles of the instance's active thema,
// or, for the user's own feed (identifier -1), those of the dossiers the
// signed-in user follows. What the store holds shows first; the first page
// then comes from the web service. The first article is the table's header,
// shown large; the others are rows of 90 points (BCArticleCellController);
// a pull refreshes from the first page and the more cell after the rows asks
// for the next one. Three states, each with its view: 0 data, 1 error (with
// a text that says why), 2 loading. A tapped article goes to the delegate.
//
//   auto list = BCListArticlesViewController::initWithInstance(instance);
//   list->setDelegate(wrapper);
//
// An answer that holds articles always shows them: a single article is the
// header with no row, never the error view. Main thread only.

#include <memory>

#include "libs/controllers/HSArrayController.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"

class BCListArticlesViewController;

class BCListArticlesViewControllerDelegate {
public:
    virtual ~BCListArticlesViewControllerDelegate() = default;
    virtual bool answersDidSelectArticle() const { return true; }
    virtual void didSelectArticle(BCListArticlesViewController& viewController, const core::Ref<BCArticle>& article) {}
};

class BCListArticlesViewController : public BCBaseViewController, public DODTableViewControllerDataSource {
    CORE_OBJECT(BCListArticlesViewController)
public:
    enum State : long { StateData = 0, StateError = 1, StateLoading = 2 };
    static constexpr double RowHeight = 90.0;

    static core::Ref<BCListArticlesViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCListArticlesViewController() = default;
    ~BCListArticlesViewController() override;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setDelegate(std::weak_ptr<BCListArticlesViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // The paged controller: the thema's articles, or the user's feed.
    const core::Ref<BCLimitOffsetRemoteArrayController>& remoteArrayController();
    // The table's rows: the controller's articles after the first.
    const core::Ref<HSArrayController>& rowsController() const { return rows_; }
    const core::Ref<DODTableViewController>& tableController();
    const core::Ref<BCArticle>& firstArticle() const { return firstArticle_; }
    long state() const { return state_; }
    bool needsReloadInitialData() const { return needsReloadInitialData_; }
    const core::Ref<ui::RefreshControl>& refreshControl() const { return refreshControl_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void selectFirstArticle(core::Object* sender);
    void reloadInitialData();
    void setState(long state) { setState(state, false); }
    void setState(long state, bool animated);
    ui::View* viewForState(long state) const;

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    // ---- outlets -------------------------------------------------------------
#define BC_OUTLET(Type, name, Name)                  \
    core::Ref<Type> name() const { return name##_; } \
    void set##Name(core::Ref<Type> value) { name##_ = std::move(value); }
    BC_OUTLET(ui::TableView, tableView, TableView)
    BC_OUTLET(ui::View, dataView, DataView)
    BC_OUTLET(ui::View, errorView, ErrorView)
    BC_OUTLET(ui::View, loadingView, LoadingView)
    BC_OUTLET(ui::Label, errorLabel, ErrorLabel)
    BC_OUTLET(ui::Label, loadingLabel, LoadingLabel)
    BC_OUTLET(ui::View, contentView, ContentView)
    BC_OUTLET(ui::View, headerView, HeaderView)
    BC_OUTLET(ui::ImageView, bgHeaderImageView, BgHeaderImageView)
    BC_OUTLET(ui::Button, buttonHeaderView, ButtonHeaderView)
    BC_OUTLET(RIRemoteController, headerRemoteController, HeaderRemoteController)
    BC_OUTLET(ui::Label, headerTitleLabel, HeaderTitleLabel)
    BC_OUTLET(ui::Label, headerDescriptionLabel, HeaderDescriptionLabel)
    BC_OUTLET(ui::View, headerSeparatorView, HeaderSeparatorView)
    BC_OUTLET(ui::TableViewCell, moreArticlesCell, MoreArticlesCell)
    BC_OUTLET(ui::Label, moreArticlesTitleLabel, MoreArticlesTitleLabel)
    BC_OUTLET(ui::ActivityIndicatorView, moreArticlesActivityIndicator, MoreArticlesActivityIndicator)
#undef BC_OUTLET

private:
    void startObserving();
    void stopObserving();
    void sync();
    void updateRows();
    void listDidComplete(bool success, const core::ErrorPtr& error);
    void moreArticlesTapped();
    void sessionDidChange();
    void showArticle(const core::Ref<BCArticle>& article);
    std::string errorText() const;

    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCListArticlesViewControllerDelegate> delegate_;
    core::Ref<BCLimitOffsetRemoteArrayController> remote_;
    bool remoteIsThema_ = false;
    core::Ref<HSArrayController> rows_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<DODArrayControllerSectionDescription> sectionDescription_;
    core::Ref<BCArticle> firstArticle_;
    core::Ref<ui::RefreshControl> refreshControl_;
    long state_ = StateData;
    bool needsReloadInitialData_ = false;
    bool observing_ = false;
    std::vector<core::NotificationCenter::Token> tokens_;
    ui::Control::HandlerToken highlightToken_ = 0;

    core::Ref<ui::TableView> tableView_;
    core::Ref<ui::View> dataView_;
    core::Ref<ui::View> errorView_;
    core::Ref<ui::View> loadingView_;
    core::Ref<ui::Label> errorLabel_;
    core::Ref<ui::Label> loadingLabel_;
    core::Ref<ui::View> contentView_;
    core::Ref<ui::View> headerView_;
    core::Ref<ui::ImageView> bgHeaderImageView_;
    core::Ref<ui::Button> buttonHeaderView_;
    core::Ref<RIRemoteController> headerRemoteController_;
    core::Ref<ui::Label> headerTitleLabel_;
    core::Ref<ui::Label> headerDescriptionLabel_;
    core::Ref<ui::View> headerSeparatorView_;
    core::Ref<ui::TableViewCell> moreArticlesCell_;
    core::Ref<ui::Label> moreArticlesTitleLabel_;
    core::Ref<ui::ActivityIndicatorView> moreArticlesActivityIndicator_;
};
