/*
 * Runs a paging scroll view that holds the current page and, once scrolling starts, the pages
 * before and after it, each as a child view controller. retile asks the data source for the two
 * neighbours, and placePages lays the pages out in slots one scroll-view width apart. While it
 * works, tiling_ is set so that the offset changes it makes are not taken for user scrolls. The
 * scroll-view callbacks call showNeighbours when movement begins and settle when it stops; settle
 * swaps in the page the offset rests on and re-tiles. setViewControllers and the arrow keys
 * replace the current page directly.
 */
#include "platform/ui/controllers/PageViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/core/Screen.h"

namespace ui {

// Defaults to the scroll style and horizontal orientation; of the two, only the orientation
// changes behaviour here, through the keys pressKey answers.
PageViewController::PageViewController()
    : PageViewController(PageViewControllerTransitionStyle::Scroll,
                         PageViewControllerNavigationOrientation::Horizontal) {}

PageViewController::PageViewController(PageViewControllerTransitionStyle style,
                                       PageViewControllerNavigationOrientation orientation)
    : style_(style), orientation_(orientation) {}

PageViewController::~PageViewController() = default;

// A new data source is asked at once for the neighbours of the page already shown; before the
// first page there is nothing to ask about.
void PageViewController::setDataSource(std::weak_ptr<PageViewControllerDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    if (current_) retile();
}

std::vector<core::Ref<ViewController>> PageViewController::viewControllers() const {
    if (!current_) return {};
    return {current_};
}

void PageViewController::loadView() {
    // The root fills the main screen, and the scroll view fills the root and follows its size.
    // Paging stops each swipe on a multiple of the scroll view's width, which is the slot size
    // slotOf uses.
    auto root = std::make_shared<View>(Screen::mainScreen()->bounds());
    scrollView_ = std::make_shared<ScrollView>(root->bounds());
    scrollView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    // The controller is its own scroll delegate, so the drag and scroll callbacks below drive the
    // page turns.
    scrollView_->setDelegate(std::static_pointer_cast<PageViewController>(shared_from_this()));
    root->addSubview(scrollView_);
    setView(root);
}

const core::Ref<ScrollView>& PageViewController::scrollView() {
    // Loads the view first, so the scroll view exists even before any page is set.
    view();
    return scrollView_;
}

std::vector<ViewController*> PageViewController::childViewControllersForAppearance() const {
    std::vector<ViewController*> out;
    // Only pages whose views sit in the scroll view right now take part, so a neighbour not yet
    // shown gets no appearance calls.
    for (const auto* page : {&current_, &before_, &after_})
        if (*page && (*page)->isViewLoaded() && (*page)->view()->superview() == scrollView_.get())
            out.push_back(page->get());
    return out;
}

void PageViewController::setViewControllers(const std::vector<core::Ref<ViewController>>& controllers,
                                            PageViewControllerNavigationDirection, bool animated,
                                            std::function<void(bool finished)> completion) {
    CORE_ASSERT(controllers.size() == 1 && controllers.front() != nullptr,
                "The number of view controllers provided (%zu) doesn't match the number required (1) for the "
                "requested transition",
                controllers.size());
    view();
    core::Ref<ViewController> page = controllers.front();
    // Old pages other than the new one leave. The new page may already be a shown neighbour, in
    // which case it keeps its view and showPage does nothing.
    if (page != current_) {
        for (auto* old : {&before_, &current_, &after_})
            if (*old && *old != page) hidePage(*old);
        neighboursShown_ = false;
        current_ = page;
        showPage(current_);
    }
    // Runs even when the page is unchanged, so the neighbours are asked for again.
    retile();
    if (!completion) return;
    // The completion waits on an empty 0.3-second animation only so that it runs after the
    // animation's time; the page itself is swapped at once.
    if (animated)
        View::animate(
            0.3, [] {}, [completion](bool finished) { completion(finished); });
    else
        completion(true);
}

void PageViewController::showPage(const core::Ref<ViewController>& page) {
    // A page whose view is already in the scroll view is left alone, and a page that is already a
    // child is not added again.
    if (!page || (page->isViewLoaded() && page->view()->superview() == scrollView_.get())) return;
    if (page->parentViewController() != this) addChildViewController(page);
    scrollView_->addSubview(page->view());
    page->didMoveToParentViewController(this);
}

void PageViewController::hidePage(const core::Ref<ViewController>& page) {
    // Pages that are not children of this controller are left untouched, so hiding a page twice
    // does nothing.
    if (!page || page->parentViewController() != this) return;
    page->willMoveToParentViewController(nullptr);
    if (page->isViewLoaded()) page->view()->removeFromSuperview();
    page->removeFromParentViewController();
}

double PageViewController::slotOf(const ViewController* page) const {
    double width = scrollView_->bounds().size.width;
    // Slots are one width apart, with the page before at slot 0 when there is one. For example, at
    // width 320 with both neighbours, before is at 0, current at 320 and after at 640. With no
    // page before, current is at 0 and after at 320.
    long index = (before_ ? 1 : 0) + (page == after_.get() ? 1 : 0) - (page == before_.get() ? 1 : 0);
    return index * width;
}

void PageViewController::retile() {
    if (!current_ || !scrollView_) return;
    tiling_ = true;
    // The data source is locked again before the second question, since the first call may have
    // let it go.
    auto source = dataSource();
    core::Ref<ViewController> before = source ? source->viewControllerBeforeViewController(*this, *current_) : nullptr;
    source = dataSource();
    core::Ref<ViewController> after = source ? source->viewControllerAfterViewController(*this, *current_) : nullptr;
    // A neighbour that stays the same keeps its view, and one that became the current page is
    // never hidden.
    if (before != before_ && before_ && before_ != current_) hidePage(before_);
    if (after != after_ && after_ && after_ != current_) hidePage(after_);
    before_ = before;
    after_ = after;
    neighboursShown_ = false;
    placePages();
    tiling_ = false;
}

void PageViewController::placePages() {
    gfx::Size size = scrollView_->bounds().size;
    // The content holds one width per page present; for example, three pages at width 320 give a
    // content width of 960.
    long count = 1 + (before_ ? 1 : 0) + (after_ ? 1 : 0);
    // tiling_ is saved and restored rather than cleared, so a call from retile leaves it set until
    // retile ends, and the scroll callbacks caused meanwhile are ignored.
    bool wasTiling = tiling_;
    tiling_ = true;
    scrollView_->setContentSize({size.width * count, size.height});
    // Pages with unloaded views get their frames once showPage loads them and placement runs
    // again.
    for (const auto* page : {&before_, &current_, &after_})
        if (*page && (*page)->isViewLoaded())
            (*page)->view()->setFrame({slotOf(page->get()), 0, size.width, size.height});
    // The offset jumps to the current slot only when the user is not moving the content, so
    // relayout does not fight a drag or a fling.
    if (!scrollView_->isDragging() && !scrollView_->isDecelerating())
        scrollView_->setContentOffset({slotOf(current_.get()), 0});
    tiling_ = wasTiling;
}

void PageViewController::viewDidLayoutSubviews() {
    // Slots depend on the scroll view's width, so the pages are placed again after a bounds change
    // such as a rotation.
    if (current_ && scrollView_) placePages();
}

void PageViewController::showNeighbours() {
    if (neighboursShown_) return;
    neighboursShown_ = true;
    std::vector<core::Ref<ViewController>> pending;
    for (const auto* page : {&before_, &after_})
        if (*page) {
            showPage(*page);
            pending.push_back(*page);
        }
    placePages();
    // The delegate hears of the shown neighbours as pending, the page before first, and only when
    // there is at least one.
    if (auto d = delegate(); d && !pending.empty()) d->willTransitionToViewControllers(*this, pending);
}

void PageViewController::settle() {
    if (!current_ || tiling_) return;
    double width = scrollView_->bounds().size.width;
    // With no width every slot is 0, and any page would match the offset.
    if (width <= 0) return;
    double x = scrollView_->contentOffset().x;
    core::Ref<ViewController> landed = current_;
    // An offset counts as landed only within half a point of a slot, and the after page wins if
    // both match. For example, at width 320 with both neighbours, offset 0 lands on before, while
    // offset 317 keeps the current page.
    if (before_ && std::abs(x - slotOf(before_.get())) < 0.5) landed = before_;
    if (after_ && std::abs(x - slotOf(after_.get())) < 0.5) landed = after_;
    if (landed == current_) {
        // No neighbours shown means no turn began, so there is nothing to report.
        if (!neighboursShown_) return;
        // The drag sprang back: the neighbours leave again.
        for (auto* page : {&before_, &after_})
            if (*page) hidePage(*page);
        neighboursShown_ = false;
        if (auto d = delegate()) d->didFinishAnimating(*this, true, {current_}, false);
        return;
    }
    core::Ref<ViewController> previous = current_;
    // Every page but the landed one leaves, and the neighbours are cleared so retile does not hide
    // them again; retile then asks for the landed page's own neighbours.
    for (auto* page : {&before_, &current_, &after_})
        if (*page && *page != landed) hidePage(*page);
    current_ = landed;
    before_ = after_ = nullptr;
    retile();
    if (auto d = delegate()) d->didFinishAnimating(*this, true, {previous}, true);
}

void PageViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (tiling_ || !current_) return;
    // Half a point or more away from the current slot means the content moved, even without a
    // drag, so the neighbours must be visible.
    if (std::abs(scrollView.contentOffset().x - slotOf(current_.get())) >= 0.5) showNeighbours();
    // A scroll with no drag or deceleration under way ends at once, so it settles here.
    if (!scrollView.isDragging() && !scrollView.isDecelerating()) settle();
}

void PageViewController::scrollViewWillBeginDragging(ScrollView&) { showNeighbours(); }

void PageViewController::scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {
    // When the drag ends in a fling, settling waits for scrollViewDidEndDecelerating.
    if (!willDecelerate) settle();
}

void PageViewController::scrollViewDidEndDecelerating(ScrollView&) { settle(); }

bool PageViewController::pressKey(const KeyPress& press) {
    bool horizontal = orientation_ == PageViewControllerNavigationOrientation::Horizontal;
    Key back = horizontal ? Key::Left : Key::Up, on = horizontal ? Key::Right : Key::Down;
    auto source = dataSource();
    // Other keys, modified keys, or a missing page or data source go to the base handling, which
    // handles Back.
    if ((press.key != back && press.key != on) || press.modifiers != KeyModifierNone || !current_ || !source)
        return ViewController::pressKey(press);
    // Keeps this controller alive while the data source and delegate are called.
    auto keep = std::static_pointer_cast<PageViewController>(ref());
    core::Ref<ViewController> previous = current_;
    core::Ref<ViewController> next = press.key == on ? source->viewControllerAfterViewController(*this, *current_)
                                                     : source->viewControllerBeforeViewController(*this, *current_);
    if (!next) return true;  // the first or the last page: nothing to turn to
    if (auto d = delegate()) d->willTransitionToViewControllers(*this, {next});
    std::weak_ptr<PageViewController> weak = keep;
    // The page is swapped at once, and the delegate hears completed true after the animation's
    // time; the weak pointer skips that call if the controller is gone by then.
    setViewControllers({next},
                       press.key == on ? PageViewControllerNavigationDirection::Forward
                                       : PageViewControllerNavigationDirection::Reverse,
                       true, [weak, previous](bool finished) {
                           auto self = weak.lock();
                           if (!self) return;
                           if (auto d = self->delegate()) d->didFinishAnimating(*self, finished, {previous}, true);
                       });
    return true;
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::PageViewController, ui::ViewController)
