/*
 * Builds the controller around an existing table and passes each scroll of that table to a weakly
 * held delegate, but only if the delegate is still alive and answers.
 */
#include "news/screens/dossier/BCTableViewController.h"

CORE_DEFINE_CLASS(BCTableViewController, DODTableViewController)

core::Ref<BCTableViewController> BCTableViewController::makeWithTableView(core::Ref<ui::TableView> tableView) {
    if (!tableView) return nullptr;
    core::Ref<BCTableViewController> controller(new BCTableViewController());
    // The style is read before the table is moved into setUp, which empties the local.
    auto style = tableView->style();
    setUp(controller, style, std::move(tableView));
    return controller;
}

void BCTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersScrollViewDidScroll())
        delegate->tableViewControllerScrollViewDidScroll(*this, scrollView);
}
