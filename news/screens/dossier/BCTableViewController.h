#pragma once
// BCTableViewController: a table-kit controller that also tells its
// delegate of every scroll of its table (the dossier page's header follows
// it). It adds nothing else.
//
//   auto controller = BCTableViewController::makeWithTableView(tableView);
//   controller->setDelegate(screen);

#include <memory>

#include "libs/tablekit/DODTableViewController.h"
#include "news/screens/dossier/BCTableViewControllerDelegate.h"

class BCTableViewController;

class BCTableViewController : public DODTableViewController {
    CORE_OBJECT(BCTableViewController)
public:
    // Adopts the table (null gives null) and becomes its data source and delegate.
    static core::Ref<BCTableViewController> makeWithTableView(core::Ref<ui::TableView> tableView);

    std::shared_ptr<BCTableViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BCTableViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

private:
    BCTableViewController() = default;
    std::weak_ptr<BCTableViewControllerDelegate> delegate_;
};
