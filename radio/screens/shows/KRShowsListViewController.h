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
#include "radio/screens/base/KRScreenDependencies.h"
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

    // A new list (fetches the stored shows), its shows listed through the
    // client handed (the environment's host when none), its footer playing
    // through the player controller handed; the pages opened from it get the
    // same.
    static core::Ref<KRShowsListViewController> create(const KRScreenDependencies& dependencies);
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
    const core::Ref<KRClient>& client() const { return dependencies_.client; }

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
    // What it was handed, handed on to the pages it opens.
    KRScreenDependencies dependencies_;
};
