#pragma once
// BCDossierViewController: one dossier's page, embedded by a host screen.
// A header with the dossier's picture, name and subscribe button sits above
// the dossier's articles, newest first, 15 to a page, with a load-more row
// at the end while pages remain. The stored dossier and its stored articles
// show first; a dossier not stored is read, then its articles are listed.
// The dossier is marked read. A tapped article and a tap on the subscribe
// button go to the delegate, which answers the tap by calling
// subscribeToDossierToggle: to follow or unfollow.
//
//   auto page = BCDossierViewController::initWithDossier("501", instance);
//   page->setDelegate(host);
//
// Four states, each with its view: 0 no data, 1 data, 2 loading, 3 error. A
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
#include "platform/ui/core/LayoutConstraint.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/text/Label.h"

class BCDossierViewController;

// Every method is optional: a host says which it answers.
class BCDossierViewControllerDelegate {
public:
    virtual ~BCDossierViewControllerDelegate() = default;
    virtual bool answersDidSelectArticle() const { return false; }
    virtual void didSelectArticle(BCDossierViewController&, const core::Ref<BCArticle>&) {}
    virtual bool answersHandleSubscribeToDossierToggle() const { return false; }
    virtual void handleSubscribeToDossierToggle(BCDossierViewController&, const core::Ref<BCDossier>&) {}
    virtual bool answersDidSucceedToSubscribe() const { return false; }
    virtual void didSucceedToSubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&) {}
    virtual bool answersDidFailToSubscribe() const { return false; }
    virtual void didFailToSubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&,
                                             const core::ErrorPtr&) {}
    virtual bool answersDidSucceedToUnsubscribe() const { return false; }
    virtual void didSucceedToUnsubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&) {}
    virtual bool answersDidFailToUnsubscribe() const { return false; }
    virtual void didFailToUnsubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&,
                                               const core::ErrorPtr&) {}
};

class BCDossierViewController : public BCBaseViewController,
                                public DODTableViewControllerDataSource,
                                public BCTableViewControllerDelegate {
    CORE_OBJECT(BCDossierViewController)
public:
    enum State : long { StateNoData = 0, StateData = 1, StateLoading = 2, StateError = 3 };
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
    long state() const { return state_; }

    void viewDidLoad() override;
    // Shows the list (or the loading state) and lists the first page again.
    void reloadArticles();
    // Follows the dossier, or unfollows it when the reader follows it.
    void subscribeToDossierToggle(const core::Ref<BCDossier>& dossier);
    void setState(long state) { setState(state, false); }
    void setState(long state, bool animated);
    ui::View* viewForState(long state) const;

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    // The header picture follows the scrolling: it moves up at half speed
    // and stretches by half of a pull down.
    bool answersScrollViewDidScroll() const override { return true; }
    void tableViewControllerScrollViewDidScroll(BCTableViewController& controller, ui::ScrollView& scrollView) override;

    // ---- outlets -------------------------------------------------------------
#define BC_OUTLET(Type, name, Name)                  \
    core::Ref<Type> name() const { return name##_; } \
    void set##Name(core::Ref<Type> value) { name##_ = std::move(value); }
    BC_OUTLET(ui::TableView, tableView, TableView)
    BC_OUTLET(ui::View, headerView, HeaderView)
    BC_OUTLET(ui::ImageView, topImageView, TopImageView)
    BC_OUTLET(ui::View, headerTitleView, HeaderTitleView)
    BC_OUTLET(ui::Label, headerTitleLabel, HeaderTitleLabel)
    BC_OUTLET(ui::Button, subscribeButton, SubscribeButton)
    BC_OUTLET(ui::View, dataView, DataView)
    BC_OUTLET(ui::View, loadingView, LoadingView)
    BC_OUTLET(ui::View, noDataView, NoDataView)
    BC_OUTLET(ui::View, errorView, ErrorView)
    BC_OUTLET(ui::Label, loadingLabel, LoadingLabel)
    BC_OUTLET(ui::Label, errorLabel, ErrorLabel)
    BC_OUTLET(ui::Label, noDataLabel, NoDataLabel)
    BC_OUTLET(ui::TableViewCell, moreArticlesCell, MoreArticlesCell)
    BC_OUTLET(ui::ActivityIndicatorView, moreArticlesActivityIndicator, MoreArticlesActivityIndicator)
    BC_OUTLET(ui::Label, moreArticlesTitleLabel, MoreArticlesTitleLabel)
    BC_OUTLET(RIRemoteController, headerRemoteImageController, HeaderRemoteImageController)
    // Made at loading when the interface file gives none.
    BC_OUTLET(ui::LayoutConstraint, imageViewTopSpaceConstraint, ImageViewTopSpaceConstraint)
    BC_OUTLET(ui::LayoutConstraint, imageViewHeightConstraint, ImageViewHeightConstraint)
#undef BC_OUTLET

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

    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCDossierViewControllerDelegate> delegate_;
    core::Ref<BCDossierRemoteObjectController> dossierController_;
    core::Ref<BCDossierArticlesRemoteArrayController> articles_;
    core::Ref<BCTableViewController> tableController_;
    core::Ref<DODArrayControllerSectionDescription> sectionDescription_;
    long state_ = StateNoData;
    bool bound_ = false;

    core::Ref<ui::TableView> tableView_;
    core::Ref<ui::View> headerView_;
    core::Ref<ui::ImageView> topImageView_;
    core::Ref<ui::View> headerTitleView_;
    core::Ref<ui::Label> headerTitleLabel_;
    core::Ref<ui::Button> subscribeButton_;
    core::Ref<ui::View> dataView_;
    core::Ref<ui::View> loadingView_;
    core::Ref<ui::View> noDataView_;
    core::Ref<ui::View> errorView_;
    core::Ref<ui::Label> loadingLabel_;
    core::Ref<ui::Label> errorLabel_;
    core::Ref<ui::Label> noDataLabel_;
    core::Ref<ui::TableViewCell> moreArticlesCell_;
    core::Ref<ui::ActivityIndicatorView> moreArticlesActivityIndicator_;
    core::Ref<ui::Label> moreArticlesTitleLabel_;
    core::Ref<RIRemoteController> headerRemoteImageController_;
    core::Ref<ui::LayoutConstraint> imageViewTopSpaceConstraint_;
    core::Ref<ui::LayoutConstraint> imageViewHeightConstraint_;
};
