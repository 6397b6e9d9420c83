#pragma once
// BCListCommentsViewController: the comments of one news article, newest
// first, 15 to a page, with the more cell after the rows for the next page.
// A child screen: its host (a comments wrapper) puts its view in place and
// adds the compose button. Three states (ui::ContentState), each with its view:
// data, empty or error (the error's text, or "Aucun commentaire"), loading.
//
//   auto comments = BCListCommentsViewController::initWithArticle(article, instance);
//   addChildViewController(comments);
//
// Each appearance lists again: the first appearance its first page, a later
// one the pages it holds, so that the comments loaded and the reader's place
// stay (back from a login cancelled, or from a comment not sent). Once a
// comment of its article was posted (a posting screen says so), the next
// appearance lists the first page afresh, which replaces the list, so that
// the new comment shows at the top and every comment shows once. Comment
// rows cannot be selected. Main thread only.

#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/comments/BCCommentArrayControllerSectionDescription.h"
#include "news/services/lists/BCArticleCommentsRemoteArrayController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCInstance.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"

class BCListCommentsViewController : public BCBaseViewController, public DODTableViewControllerDataSource {
    UI_OBJECT(BCListCommentsViewController)
public:
    static constexpr double DefaultRowHeight = BCCommentArrayControllerSectionDescription::DefaultRowHeight;

    // initWithArticle:andInstance:. Nothing is listed before the view shows.
    static core::Ref<BCListCommentsViewController> initWithArticle(core::Ref<BCArticle> article,
                                                                   core::Ref<BCInstance> instance);
    BCListCommentsViewController() = default;
    ~BCListCommentsViewController() override;

    const core::Ref<BCArticle>& article() const { return article_; }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    long state() const { return states_.state(); }
    // Made on first use.
    const core::Ref<BCArticleCommentsRemoteArrayController>& commentsRemoteArrayController();
    const core::Ref<DODTableViewController>& tableController();
    const core::Ref<BCCommentArrayControllerSectionDescription>& sectionDescription() const {
        return sectionDescription_;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setState(long state) { setState(state, false); }
    void setState(long state, bool animated);
    ui::View* viewForState(long state) const { return states_.viewForState(state); }

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;

    // ---- outlets -------------------------------------------------------------
    UI_OUTLET(ui::View, dataView)
    UI_OUTLET(ui::View, loadingView)
    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::View, errorView)
    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::TableViewCell, moreArticlesCell)
    UI_OUTLET(ui::ActivityIndicatorView, moreArticlesActivityIndicator)
    UI_OUTLET(ui::Label, moreArticlesTitleLabel)
    UI_OUTLET(ui::TableView, tableView)

private:
    void listDidComplete(bool success, const core::ErrorPtr& error);
    void moreCellTapped();

    core::Ref<BCArticle> article_;
    core::Ref<BCInstance> instance_;
    // Data, error (or empty) or loading, each with its view.
    ui::ContentStateViews states_{ui::ContentStateData};
    bool hasAppeared_ = false;
    // A comment of the article was posted since the list was last listed
    // from its first page.
    bool commentPosted_ = false;
    core::NotificationCenter::Token postedToken_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<BCArticleCommentsRemoteArrayController> comments_;
    core::Ref<BCCommentArrayControllerSectionDescription> sectionDescription_;
};
