#pragma once

// Test drivers for the scrolling views, beside the headless host's own:
// each acts as a user would (through touches where a user would touch) and
// answers whether it reached its target.
//
//   ui::testing::selectRow(host, *table, {0, 42});       // scrolls it into view, taps it
//   ui::testing::pullToRefresh(host, *table);            // drags the content down past the control's threshold
//   ui::testing::swipeToDelete(host, *table, {0, 3});    // swipes the row left, taps its delete button
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controllers/PageViewController.h"
#include "platform/ui/lists/TableView.h"

namespace ui::testing {

// Scrolls the table so that the row shows at `position` and answers its cell.
core::Ref<TableViewCell> scrollTableToRow(HeadlessHost& host, TableView& table, const IndexPath& indexPath,
                                          TableViewScrollPosition position = TableViewScrollPosition::Middle);
// Brings the row into view (if needed) and taps it.
bool selectRow(HeadlessHost& host, TableView& table, const IndexPath& indexPath);
// Swipes the row to the left and taps the delete button that shows.
bool swipeToDelete(HeadlessHost& host, TableView& table, const IndexPath& indexPath);
// Drags the content down from its top by more than the refresh control's
// threshold and lets go; answers whether the pull went that far.
bool pullToRefresh(HeadlessHost& host, ScrollView& scrollView);
// Brings the item into view (if needed) and taps it.
bool tapItem(HeadlessHost& host, CollectionView& collectionView, const IndexPath& indexPath);
// Swipes the pages one page forward (to the right-hand page) or back, and
// lets the turn's animation end.
void swipePage(HeadlessHost& host, PageViewController& pages, bool forward);

}  // namespace ui::testing
