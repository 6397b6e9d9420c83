#pragma once
// BCProfileViewController: the signed-in reader's followed dossiers, "MES
// ABONNEMENTS", under a header that the data source supplies, one remove
// button per row. The stored dossiers show first, then the service's list.
// A chosen dossier goes to the delegate; a logout empties the screen, and a
// later login, made anywhere, shows the new reader's dossiers in place.
//
//   auto profile = BCProfileViewController::initWithUser(BCUser::currentUser(), instance);
//   profile->setDataSource(host);   // gives the header (BCProfileHeaderViewController)
//   profile->setDelegate(host);
//
// A remove button unfollows its row's dossier; the rows are then read again
// from the store and the table shows them, so that every later tap acts on
// the dossier its row shows. Main thread only.

#include <memory>

#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "news/screens/base/BCBaseViewController.h"
#include "news/screens/profile/BCProfileArrayControllerSectionDescription.h"
#include "news/services/lists/BCUserDossiersRemoteArrayController.h"
#include "news/services/model/BCDossier.h"
#include "news/services/model/BCInstance.h"
#include "news/services/model/BCUser.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/core/View.h"
#include "news/screens/profile/BCProfileViewControllerDataSource.h"
#include "news/screens/profile/BCProfileViewControllerDelegate.h"

class BCProfileViewController;

class BCProfileViewController : public BCBaseViewController, public DODTableViewControllerDataSource {
    UI_OBJECT(BCProfileViewController)
public:
    static constexpr double RowHeight = 80.0;

    static core::Ref<BCProfileViewController> initWithUser(core::Ref<BCUser> user, core::Ref<BCInstance> instance);
    BCProfileViewController() = default;
    ~BCProfileViewController() override;

    void setDataSource(std::weak_ptr<BCProfileViewControllerDataSource> dataSource) {
        dataSource_ = std::move(dataSource);
    }
    void setDelegate(std::weak_ptr<BCProfileViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const core::Ref<BCInstance>& instance() const { return instance_; }
    const core::Ref<BCUser>& user() const { return user_; }
    // Made on first use while there is a user; null without one.
    const core::Ref<BCUserDossiersRemoteArrayController>& userDossiersRemoteArrayController();
    const core::Ref<DODTableViewController>& tableController();
    // The header's view controller the data source gave, or null.
    const core::Ref<ui::ViewController>& headerViewController() const { return headerViewController_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The footer view while the list is empty, then the table reloads.
    void reloadData();
    // The action of a row's remove button (the sender): unfollows its dossier.
    void subscribeToDossierToggle(core::Object* sender);

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    core::Ref<ui::View> viewForHeaderInSection(DODTableViewController& controller, long section) override;

    UI_OUTLET(ui::View, headerView)
    UI_OUTLET(ui::View, footerView)
    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::Label, footerLabel)

private:
    void didSelectDossier(const core::Ref<BCDossier>& dossier);
    void didLogin();
    void didLogout();
    // The user's dossiers: the stored ones, then the service's list.
    void readDossiers();
    void unfollowDidComplete(const core::Ref<ui::Button>& button, bool success, const core::ErrorPtr& error);

    core::Ref<BCUser> user_;
    core::Ref<BCInstance> instance_;
    std::weak_ptr<BCProfileViewControllerDataSource> dataSource_;
    std::weak_ptr<BCProfileViewControllerDelegate> delegate_;
    core::Ref<BCUserDossiersRemoteArrayController> dossiers_;
    core::Ref<DODTableViewController> tableController_;
    core::Ref<ui::ViewController> headerViewController_;
    core::NotificationCenter::Token loginToken_{};
    core::NotificationCenter::Token logoutToken_{};
};
