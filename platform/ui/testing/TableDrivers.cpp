/*
 * Drivers for tables, collections, pull-to-refresh and paging built on HeadlessHost. Each brings
 * its target into view without animation, lays out, then taps, swipes or drags the way a finger
 * would, answering whether the gesture reached its target or did its job.
 */
#include "platform/ui/testing/TableDrivers.h"

#include <algorithm>

#include "platform/core/threads/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/RefreshControl.h"
#include "platform/ui/core/Window.h"

namespace ui::testing {

core::Ref<TableViewCell> scrollTableToRow(HeadlessHost& host, TableView& table, const IndexPath& indexPath,
                                          TableViewScrollPosition position) {
    // Not animated, so the row is in place after one layout and its cell can be fetched.
    table.scrollToRowAtIndexPath(indexPath, position, false);
    host.layout();
    return table.cellForRowAtIndexPath(indexPath);
}

bool selectRow(HeadlessHost& host, TableView& table, const IndexPath& indexPath) {
    auto cell = scrollTableToRow(host, table, indexPath, TableViewScrollPosition::None);
    return cell && host.tap(*cell);
}

bool swipeToDelete(HeadlessHost& host, TableView& table, const IndexPath& indexPath) {
    auto cell = scrollTableToRow(host, table, indexPath, TableViewScrollPosition::None);
    if (!cell) return false;
    host.swipe(*cell, SwipeDirectionLeft);
    // Read after the swipe, since the button exists only once the swipe has revealed it; the
    // layout gives it a frame before the tap.
    auto button = cell->deleteConfirmationButton();
    host.layout();
    return button && host.tap(*button);
}

bool pullToRefresh(HeadlessHost& host, ScrollView& scrollView) {
    Window* window = scrollView.window();
    if (window == nullptr) return false;
    // Defaults to 60; a PullToRefreshTarget or RefreshControl subview overrides it, and the last
    // one found wins.
    double threshold = 60;
    for (const auto& subview : scrollView.subviews()) {
        if (auto* target = dynamic_cast<PullToRefreshTarget*>(subview.get())) threshold = target->pullThreshold();
        if (dynamic_cast<RefreshControl*>(subview.get()) != nullptr) threshold = RefreshControl::TriggerDistance;
    }
    gfx::Rect onScreen = scrollView.convertRectToView(scrollView.bounds(), nullptr).intersection(window->bounds());
    gfx::Point from{onScreen.midX(), onScreen.minY() + 10};
    // Beyond the edge the content follows at half the finger's pace; a slow
    // drag leaves no momentum.
    gfx::Point to{from.x, from.y + 2 * threshold + 40};
    gfx::Point min = scrollView.minimumContentOffset();
    auto keep = window->ref();
    window->layoutPass();
    constexpr int steps = 40;
    double t = core::Clock::current()->monotonicSeconds();
    window->sendTouch(TouchPhase::Began, from, t);
    for (int i = 1; i <= steps; ++i)
        window->sendTouch(TouchPhase::Moved, {from.x, from.y + (to.y - from.y) * i / steps}, t + i / 60.0);
    // How far the content was pulled just before the finger lifts.
    double pulled = min.y - scrollView.contentOffset().y;
    window->sendTouch(TouchPhase::Ended, to, t + (steps + 1) / 60.0);
    // Runs the spring-back and any refresh animation to completion before answering.
    host.finishAnimations();
    return pulled >= threshold;
}

bool tapItem(HeadlessHost& host, CollectionView& collectionView, const IndexPath& indexPath) {
    // Scrolls only when the cell is not already present, so a visible item stays where it is.
    if (!collectionView.cellForItemAtIndexPath(indexPath))
        collectionView.scrollToItemAtIndexPath(
            indexPath,
            CollectionViewScrollPositionCenteredVertically | CollectionViewScrollPositionCenteredHorizontally, false);
    host.layout();
    auto cell = collectionView.cellForItemAtIndexPath(indexPath);
    return cell && host.tap(*cell);
}

void swipePage(HeadlessHost& host, PageViewController& pages, bool forward) {
    // Going forward is a leftward swipe; afterwards the page animation is finished and laid out.
    host.swipe(*pages.scrollView(), forward ? SwipeDirectionLeft : SwipeDirectionRight);
    host.finishAnimations();
    host.layout();
}

}  // namespace ui::testing
