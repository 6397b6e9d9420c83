#pragma once
// KRShowsListViewController: every enabled show of the station, one row
// each (the show's picture, its name in capitals), by name; a row opens the
// show's page (KRShowDetailsViewController). The footer player sits at the
// bottom. Rows are KRShowCellController's, the table kit's cell controller
// for KRShow.
//
//   navigationController->pushViewController(KRShowsListViewController::create(), true);
//
// The stored shows are listed at once; each appearance asks the web service
// again (the rows follow the answer) and sends the page tag "list" / "5". A
// failed listing leaves the stored rows and shows no message. Main thread
// only.

#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"
#include "radio/screens/base/KRBaseViewController.h"
#include "platform/ui/nib/Outlet.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/core/View.h"

class KRClient;
class KRRadioPlayerController;
class KRRadioPlayerViewController;
class KRShow;
class KRShowRemoteArrayController;
namespace ui {
class TableView;
class View;
}  // namespace ui

class KRShowsListViewController : public KRBaseViewController, public DODTableViewControllerDataSource {
    UI_OBJECT(KRShowsListViewController)
public:
    static constexpr double RowHeight = 150.0;

    // A new list (fetches the stored shows).
    static core::Ref<KRShowsListViewController> create();
    KRShowsListViewController();
    ~KRShowsListViewController() override;

    UI_OUTLET(ui::TableView, tableView)
    UI_OUTLET(ui::View, footerContainerView)
    // Made on first use over tableView, one section, this screen its data source.
    const core::Ref<DODTableViewController>& tableController();
    const core::Ref<KRShowRemoteArrayController>& showRemoteArrayController() const {
        return showRemoteArrayController_;
    }
    const core::Ref<KRRadioPlayerViewController>& trackPlayerViewController() const {
        return trackPlayerViewController_;
    }
    // The client the shows (and the pages opened from here) are listed
    // through; the environment's host by default.
    void setClient(core::Ref<KRClient> client);
    const core::Ref<KRClient>& client() const { return client_; }
    // The player controller of the footer player (the shared one by
    // default); set before the view loads.
    void setRadioPlayerController(core::Ref<KRRadioPlayerController> controller) {
        radioPlayerController_ = std::move(controller);
    }

    core::Ref<DODSectionDescriptionProtocol> sectionDescriptionAtIndex(DODTableViewController& controller,
                                                                       long index) override;
    // Pushes the show's page.
    void _didSelectShow(const core::Ref<KRShow>& show);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    core::Ref<DODTableViewController> tableController_;
    core::Ref<KRShowRemoteArrayController> showRemoteArrayController_;
    core::Ref<KRRadioPlayerViewController> trackPlayerViewController_;
    core::Ref<KRRadioPlayerController> radioPlayerController_;
    core::Ref<KRClient> client_;
};
