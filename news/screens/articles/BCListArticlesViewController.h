#pragma once
// BCListArticlesViewController: the list of one news instance's articles,
// newest first, 15 to a page: the articles of the instance's active thema,
// or, for the user's own feed (identifier -1), those of the dossiers the
// signed-in user follows. What the store holds shows first; the first page
// then comes from the web service. The first article is the table's header,
// shown large; the others are rows of 90 points (BCArticleCellController);
// a pull refreshes from the first page and the more cell after the rows asks
// for the next one. Three states (ui::ContentState), each with its view: data,
// error (with a text that says why), loading. A tapped article goes to the delegate.
//
//   auto list = BCListArticlesViewController::initWithInstance(instance);
//   list->setDelegate(wrapper);
//
// An answer that holds articles always shows them: a single article is the
// header with no row, never the error view. The user's feed with nobody
// signed in shows, under its text, a "SE CONNECTER" button that asks the
// delegate to open the login (only for a delegate that answers
// shouldLogin). Main thread only.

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
#include "platform/ui/core/ContentState.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"
#include "news/screens/articles/BCListArticlesViewControllerDelegate.h"

class BCListArticlesViewController;

class BCListArticlesViewController : public BCBaseViewController, public DODTableViewControllerDataSource {
    UI_OBJECT(BCListArticlesViewController)
public:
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
    long state() const { return states_.state(); }
    bool needsReloadInitialData() const { return needsReloadInitialData_; }
    const core::Ref<ui::RefreshControl>& refreshControl() const { return refreshControl_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void selectFirstArticle(core::Object* sender);
    // The error view's "SE CONNECTER": the delegate opens the login.
    void showLogin(core::Object* sender);
    // That button, made the first time it is offered (null until then); in
    // the error view only while offered.
    const core::Ref<ui::Button>& loginButton() const { return loginButton_; }
    void reloadInitialData();
    void setState(long state) { setState(state, false); }
    void setState(long state, bool animated);
    ui::View* viewForState(long state) const { return states_.viewForState(state); }

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    void observeValueForKeyPath(std::string_view keyPath, core::Object& object, const core::Change& change,
                                core::ObservationContext context) override;

    // ---- outlets -------------------------------------------------------------
    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::View, dataView)
    UI_OUTLET(ui::View, errorView)
    UI_OUTLET(ui::View, loadingView)
    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::View, contentView)
    UI_OUTLET(ui::View, headerView)
    UI_OUTLET(ui::ImageView, bgHeaderImageView)
    UI_OUTLET(ui::Button, buttonHeaderView)
    UI_OUTLET(RIRemoteController, headerRemoteController)
    UI_OUTLET(ui::Label, headerTitleLabel)
    UI_OUTLET(ui::Label, headerDescriptionLabel)
    UI_OUTLET(ui::View, headerSeparatorView)
    UI_OUTLET(ui::TableViewCell, moreArticlesCell)
    UI_OUTLET(ui::Label, moreArticlesTitleLabel)
    UI_OUTLET(ui::ActivityIndicatorView, moreArticlesActivityIndicator)

private:
    void startObserving();
    void stopObserving();
    void sync();
    void updateRows();
    // Whether the rows shown are already the articles after the first, in
    // order, with the load-more row as it should be.
    bool rowsAreCurrent();
    void listDidComplete(bool success, const core::ErrorPtr& error);
    void moreArticlesTapped();
    void sessionDidChange();
    void showArticle(const core::Ref<BCArticle>& article);
    std::string errorText() const;
    // The error view's text, and its login button shown only where it helps.
    void showErrorText();

    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCListArticlesViewControllerDelegate> delegate_;
    core::Ref<BCLimitOffsetRemoteArrayController> remote_;
    bool remoteIsThema_ = false;
    core::Ref<HSArrayController> rows_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<DODArrayControllerSectionDescription> sectionDescription_;
    core::Ref<BCArticle> firstArticle_;
    core::Ref<ui::RefreshControl> refreshControl_;
    // Data, error or loading, each with its view.
    ui::ContentStateViews states_{ui::ContentStateData};
    bool needsReloadInitialData_ = false;
    // Whether the last list failed (its error view then says so).
    bool listFailed_ = false;
    core::Ref<ui::Button> loginButton_;
    bool observing_ = false;
    std::vector<core::NotificationCenter::Token> tokens_;
    ui::Control::HandlerToken highlightToken_ = 0;
};
