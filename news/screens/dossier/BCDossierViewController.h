#pragma once
// BCDossierViewController: one dossier's page, embedded by a host screen.
// A header with the dossier's picture, name and subscribe button sits above
// the dossier's articles, newest first, 15 to a page, with a load-more row
// at the end while pages remain. The stored dossier and its stored articles
// show first; a dossier not stored is read, then its articles are listed.
// The dossier is marked read. A tapped article and a tap on the subscribe
// button go to the delegate, which answers the tap by calling
// subscribeToDossierToggle: to follow or unfollow. A reader who signs in
// while the page is there (from its subscribe button, say) gets their
// followed dossiers read again, and the button then reads whether they
// follow this one; the sign-in itself follows nothing.
//
//   auto page = BCDossierViewController::initWithDossier("501", instance);
//   page->setDelegate(host);
//
// Four states (ui::ContentState), each with its view: no data, data, loading, error. A
// failed later page keeps the rows already shown (the load-more row stays
// to try again); only a failure with no row shows the error view. Main
// thread only.

#include <memory>
#include <string>

#include "libs/remoteimage/RIRemoteController.h"
#include "libs/tablekit/DODArrayControllerSectionDescription.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/dossier/BCTableViewController.h"
#include "news/services/lists/BCDossierArticlesRemoteArrayController.h"
#include "news/services/lists/BCDossierRemoteObjectController.h"
#include "news/services/model/BCArticle.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCInstance.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/ContentState.h"
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/View.h"
#include "news/screens/dossier/BCDossierViewControllerDelegate.h"

class BCDossierViewController;

class BCDossierViewController : public BCBaseViewController,
                                public DODTableViewControllerDataSource,
                                public BCTableViewControllerDelegate {
    UI_OBJECT(BCDossierViewController)
public:
    static constexpr double RowHeight = 90.0;
    // The header picture's height at rest.
    static constexpr double HeaderImageHeight = 124.0;

    static core::Ref<BCDossierViewController> initWithDossier(std::string dossierIdentifier,
                                                              core::Ref<BCInstance> instance);
    BCDossierViewController() = default;
    ~BCDossierViewController() override;

    const core::Ref<BCInstance>& instance() const { return instance_; }
    void setDelegate(std::weak_ptr<BCDossierViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const core::Ref<BCDossierRemoteObjectController>& dossierRemoteObjectController() const {
        return dossierController_;
    }
    // The dossier's articles, paged; none before the dossier is known.
    const core::Ref<BCDossierArticlesRemoteArrayController>& articlesRemoteArrayController();
    const core::Ref<BCTableViewController>& tableController();
    core::Ref<BCDossier> dossier() const;
    long state() const { return states_.state(); }

    void viewDidLoad() override;
    // Shows the list (or the loading state) and lists the first page again.
    void reloadArticles();
    // Follows the dossier, or unfollows it when the reader follows it.
    void subscribeToDossierToggle(const core::Ref<BCDossier>& dossier);
    void setState(long state) { setState(state, false); }
    void setState(long state, bool animated);
    ui::View* viewForState(long state) const { return states_.viewForState(state); }

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    // The header picture follows the scrolling: it moves up at half speed
    // and stretches by half of a pull down.
    bool answersScrollViewDidScroll() const override { return true; }
    void tableViewControllerScrollViewDidScroll(BCTableViewController& controller, ui::ScrollView& scrollView) override;

    // ---- outlets -------------------------------------------------------------
    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::View, headerView)
    UI_OUTLET(ui::ImageView, topImageView)
    UI_OUTLET(ui::View, headerTitleView)
    UI_OUTLET(ui::Label, headerTitleLabel)
    UI_OUTLET(ui::Button, subscribeButton)
    UI_OUTLET(ui::View, dataView)
    UI_OUTLET(ui::View, loadingView)
    UI_OUTLET(ui::View, noDataView)
    UI_OUTLET(ui::View, errorView)
    UI_OUTLET(ui::Label, loadingLabel)
    UI_OUTLET(ui::Label, errorLabel)
    UI_OUTLET(ui::Label, noDataLabel)
    UI_OUTLET(ui::TableViewCell, moreArticlesCell)
    UI_OUTLET(ui::ActivityIndicatorView, moreArticlesActivityIndicator)
    UI_OUTLET(ui::Label, moreArticlesTitleLabel)
    UI_OUTLET(RIRemoteController, headerRemoteImageController)
    // Made at loading when the interface file gives none.
    UI_OPTIONAL_OUTLET(ui::LayoutConstraint, imageViewTopSpaceConstraint)
    UI_OPTIONAL_OUTLET(ui::LayoutConstraint, imageViewHeightConstraint)

private:
    void handleSubscribeToDossierToggle(core::Object* sender);
    void dossierDidLoad();
    // The header's name and picture follow the dossier controller's content.
    void setupBindings();
    void teardownBindings();
    void listDidComplete(bool success, const core::ErrorPtr& error);
    void moreArticlesTapped();
    void subscriptionDidComplete(const core::Ref<BCDossier>& dossier, bool unfollow, bool success,
                                 const core::ErrorPtr& error);
    gfx::Color screenColor() const;
    void pinHeaderImage();
    // The subscribe button's title from the dossier: "SUPPRIMER" when the
    // reader follows it, else "S'abonner".
    void showFollowing();
    void didLogin();

    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCDossierViewControllerDelegate> delegate_;
    core::Ref<BCDossierRemoteObjectController> dossierController_;
    core::Ref<BCDossierArticlesRemoteArrayController> articles_;
    core::Ref<BCTableViewController> tableController_;
    core::Ref<DODArrayControllerSectionDescription> sectionDescription_;
    // No data, data, loading or error, each with its view.
    ui::ContentStateViews states_{ui::ContentStateNoData};
    bool bound_ = false;
    core::NotificationCenter::Token loginToken_{};
};
