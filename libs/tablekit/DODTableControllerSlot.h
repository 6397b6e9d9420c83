#pragma once
// The table controller a list screen keeps for its table view, made at the
// first ask once the table view exists (the view loaded): over that table
// view, with the screen's number of sections and, when the screen is one,
// the screen as its data source. Until then the slot stays null.
//
//   const core::Ref<DODTableViewController>& KRShowsListViewController::tableController() {
//       return DODTableControllerSlot(tableController_, tableView_, 1, this);
//   }
//
// `Controller` is DODTableViewController or a subclass with its own
// makeWithTableView.

#include <memory>

#include "libs/tablekit/DODTableViewController.h"
#include "libs/tablekit/DODTableViewControllerDataSource.h"

template <class Controller>
const core::Ref<Controller>& DODTableControllerSlot(core::Ref<Controller>& slot,
                                                    const core::Ref<ui::TableView>& tableView, long numberOfSections,
                                                    core::Object* owner) {
    if (!slot && tableView) {
        slot = Controller::makeWithTableView(tableView);
        slot->setNumberOfSections(numberOfSections);
        if (owner)
            if (auto source = std::dynamic_pointer_cast<DODTableViewControllerDataSource>(owner->ref()))
                slot->setDataSource(source);
    }
    return slot;
}
