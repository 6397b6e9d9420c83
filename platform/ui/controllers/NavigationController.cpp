/*
 * Keeps a stack of child view controllers and shows the top one's view under a shared navigation
 * bar. Push, pop, pop-to and setViewControllers first update children_ and the parent links, then
 * all go through transition. Transition refreshes the bar's items, places the new view and runs
 * the appearance calls. When animated, it finishes PushDuration later on the shared Animator.
 * While transitioning_ is set, each further stack change is queued in pendingOperations_ and
 * replayed in order when the running transition finishes. Layout takes the bar's y from the status
 * bar height, and loadView subscribes to the application's statusBarHidden so layout runs again
 * when that changes.
 */
#include "platform/ui/controllers/NavigationController.h"

#include <algorithm>

#include "platform/ui/core/Animator.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {

namespace {
// observeValueForKeyPath tells this controller's status bar observation apart from the
// superclass's observations by this context, so it must be passed unchanged to addObserver.
const char kStatusBarContext[] = "ui.NavigationControllerStatusBarContext";
}  // namespace

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const core::Ref<ViewController>& rootViewController) {
    // Not yet owned by a Ref here, so the child is linked by hand.
    if (rootViewController) {
        // No willMove/didMove calls are made for the root here; it simply starts as the only
        // child.
        children_.push_back(rootViewController);
        rootViewController->parent_ = this;
    }
}

ViewController* NavigationController::topViewController() const {
    return children_.empty() ? nullptr : children_.back().get();
}

// A presented controller wins over the stack's top, so with a modal up this answers the modal even
// when the stack is empty.
ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    if (presentedViewController() != nullptr) return presentedViewController();
    return top;
}

const core::Ref<NavigationBar>& NavigationController::navigationBar() {
    // The bar is made lazily on first use, as wide as the main screen and at y = 20.
    // layoutNavigationView later moves it to the real status bar height inside the navigation
    // view.
    if (!navigationBar_) {
        double width = Screen::mainScreen()->bounds().width();
        navigationBar_ = std::make_shared<NavigationBar>(gfx::Rect{0, 20, width, NavigationBar::Height});
        navigationBar_->setAutoresizingMask(AutoresizingFlexibleWidth);
        // The bar's back button pops the top controller, animated.
        std::weak_ptr<core::Object> weak = ref();
        navigationBar_->setBackAction([weak] {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewController(true);
        });
    }
    return navigationBar_;
}

void NavigationController::loadView() {
    auto view = std::make_shared<View>(Screen::mainScreen()->bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view->setClipsToBounds(true);
    setView(view);
    // The bar sits under the status bar, so both follow it: a layout made
    // while an interstitial hid it must not outlive the interstitial.
    Application::sharedApplication()->addObserver(*this, "statusBarHidden", core::ObservingOptionNone,
                                                  kStatusBarContext);
    // The top view is added before the bar, so the bar stays above it. updateBarItems gives the
    // bar one item per child before the first layout.
    if (ViewController* top = topViewController()) {
        const core::Ref<View>& topView = top->view();
        placeContentView(*top);
        topView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        view->addSubview(topView);
    }
    const auto& bar = navigationBar();
    bar->setHidden(navigationBarHidden_);
    view->addSubview(bar);
    updateBarItems();
    layoutNavigationView();
}

// With a status bar of 20 and bounds {0,0,320,480}, barBottom is 64, and a shown bar with a
// controller not under it gives {0,64,320,416}. A hidden bar, or a controller extending its top
// edge under a translucent bar, gives the full bounds. The max keeps the height at 0 or more when
// the bounds are shorter than 64.
gfx::Rect NavigationController::contentFrameFor(const ViewController& controller) const {
    gfx::Rect b = view_ ? view_->bounds() : Screen::mainScreen()->bounds();
    double barBottom = Application::sharedApplication()->statusBarHeight() + NavigationBar::Height;
    bool barShown = !navigationBarHidden_;
    bool under =
        (controller.edgesForExtendedLayout() & RectEdgeTop) && navigationBar_ && navigationBar_->isTranslucent();
    double top = barShown && !under ? barBottom : 0;
    return {b.origin.x, b.origin.y + top, b.size.width, std::max(0.0, b.size.height - top)};
}

void NavigationController::placeContentView(ViewController& controller) {
    const core::Ref<View>& content = controller.view();
    gfx::Rect frame = contentFrameFor(controller);
    content->setFrame(frame);
    auto* scroll = dynamic_cast<ScrollView*>(content.get());
    if (scroll == nullptr) return;
    double adjustment = 0;
    // With a status bar of 20 and the bar shown, barsBottom is 64. A frame starting at the view's
    // top gives an adjustment of 64, and a frame starting at 64 gives 0.
    if (controller.automaticallyAdjustsScrollViewInsets()) {
        // The bars' bottom, in the navigation view: what the content would
        // otherwise start under.
        double barsBottom =
            Application::sharedApplication()->statusBarHeight() + (navigationBarHidden_ ? 0.0 : NavigationBar::Height);
        double top = view_ ? view_->bounds().minY() : 0;
        adjustment = std::max(0.0, barsBottom - (frame.minY() - top));
    }
    // adjustedTopInset_ remembers what was last added, so only the difference is applied and the
    // scroll view's own inset survives. For example, an own inset of 10 becomes 74 with an
    // adjustment of 64, and goes back to 10 when the adjustment drops to 0.
    double before = controller.adjustedTopInset_;
    // An unchanged adjustment returns here, so repeated layout passes never move the content
    // offset.
    if (adjustment == before) return;
    controller.adjustedTopInset_ = adjustment;
    gfx::EdgeInsets inset = scroll->contentInset();
    // Content resting at its top stays there, below the bars.
    bool atTop = scroll->contentOffset().y == -inset.top;
    inset.top += adjustment - before;
    scroll->setContentInset(inset);
    gfx::EdgeInsets indicators = scroll->scrollIndicatorInsets();
    indicators.top += adjustment - before;
    scroll->setScrollIndicatorInsets(indicators);
    if (atTop) scroll->setContentOffset({scroll->contentOffset().x, -inset.top});
}

void NavigationController::layoutNavigationView() {
    if (!view_) return;
    gfx::Rect b = view_->bounds();
    const auto& bar = navigationBar();
    // The bar's y follows the status bar height, so showing or hiding the status bar moves the bar
    // on the next layout.
    bar->setFrame({b.origin.x, b.origin.y + Application::sharedApplication()->statusBarHeight(), b.size.width,
                   NavigationBar::Height});
    if (ViewController* top = topViewController()) {
        // Only a top view that is still a direct subview is placed, so a view already taken out
        // during a transition keeps its frame.
        if (top->isViewLoaded() && top->view()->superview() == view_.get()) placeContentView(*top);
    }
    // Views inserted later cannot end up above the bar.
    view_->bringSubviewToFront(bar.get());
}

void NavigationController::layoutContainedViews() { layoutNavigationView(); }

void NavigationController::observeValueForKeyPath(std::string_view keyPath, core::Object& object,
                                                  const core::Change& change, core::ObservationContext context) {
    if (context != kStatusBarContext) {
        ViewController::observeValueForKeyPath(keyPath, object, change, context);
        return;
    }
    // This only marks layout as needed; layoutContainedViews moves the bar and the content on the
    // next pass.
    if (view_) view_->setNeedsLayout();
}

std::vector<ViewController*> NavigationController::childViewControllersForAppearance() const {
    ViewController* top = topViewController();
    // Appearance calls are forwarded only to a top controller whose view is actually in this view;
    // otherwise the list is empty.
    if (top == nullptr || !top->isViewLoaded() || !view_ || top->view()->superview() != view_.get()) return {};
    return {top};
}

void NavigationController::updateBarItems() {
    // The list is rebuilt bottom first, in the same order as the bar's items, so the bar's back
    // title comes from the second-to-last child.
    std::vector<core::Ref<NavigationItem>> items;
    for (const auto& c : children_) items.push_back(c->navigationItem());
    navigationBar()->setItems(std::move(items));
}

void NavigationController::pushViewController(const core::Ref<ViewController>& controller, bool animated) {
    if (!controller) return;
    // The queued call holds a Ref to the controller, which keeps it alive until the push is
    // replayed after the running transition.
    if (transitioning_) {
        pendingOperations_.push_back([this, controller, animated] { pushViewController(controller, animated); });
        return;
    }
    // keep holds this controller alive until the call returns, even if a callback drops the last
    // outside reference.
    auto keep = ref();
    ViewController* from = topViewController();
    core::Ref<ViewController> fromRef = from ? std::static_pointer_cast<ViewController>(from->ref()) : nullptr;
    addChildViewController(controller);
    transition(fromRef.get(), controller, animated, true, {});
}

core::Ref<ViewController> NavigationController::popViewController(bool animated) {
    // The root is never popped: with one child or none this answers null.
    if (children_.size() <= 1) return nullptr;
    if (transitioning_) {
        // This answers the controller on top now; the queued pop removes whatever is on top when
        // it is replayed, and checks the count again.
        auto top = children_.back();
        pendingOperations_.push_back([this, animated] { popViewController(animated); });
        return top;
    }
    auto keep = ref();
    core::Ref<ViewController> popped = children_.back();
    // willMove and movingFromParent_ are set before removal; parent_ is cleared and
    // didMove(nullptr) is sent in transition's release, after the views have changed places.
    popped->willMoveToParentViewController(nullptr);
    popped->movingFromParent_ = true;
    children_.pop_back();
    transition(popped.get(), children_.back(), animated, false, {popped});
    return popped;
}

std::vector<core::Ref<ViewController>> NavigationController::popToViewController(ViewController* controller,
                                                                                 bool animated) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == controller; });
    // An unknown controller, or one already on top, gives an empty list and queues nothing.
    if (it == children_.end() || it + 1 == children_.end()) return {};
    if (transitioning_) {
        pendingOperations_.push_back([this, controller, animated] { popToViewController(controller, animated); });
        return {};
    }
    auto keep = ref();
    // For the stack A,B,C,D popping to B, removed is {C,D} and the transition runs from D to B;
    // both get didMove(nullptr) at the end.
    std::vector<core::Ref<ViewController>> removed(it + 1, children_.end());
    core::Ref<ViewController> from = children_.back();
    for (auto& c : removed) {
        c->willMoveToParentViewController(nullptr);
        c->movingFromParent_ = true;
    }
    children_.erase(it + 1, children_.end());
    transition(from.get(), children_.back(), animated, false, removed);
    return removed;
}

// On a stack of one, the root is already on top, so this gives an empty list.
std::vector<core::Ref<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (children_.empty()) return {};
    return popToViewController(children_.front().get(), animated);
}

void NavigationController::setViewControllers(const std::vector<core::Ref<ViewController>>& controllers,
                                              bool animated) {
    if (transitioning_) {
        pendingOperations_.push_back([this, controllers, animated] { setViewControllers(controllers, animated); });
        return;
    }
    auto keep = ref();
    core::Ref<ViewController> from = children_.empty() ? nullptr : children_.back();
    std::vector<core::Ref<ViewController>> removed;
    // Old children missing from the new list are told they are leaving; their parent_ stays set
    // until release or the block below.
    for (auto& c : children_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParentViewController(nullptr);
            removed.push_back(c);
        }
    children_.clear();
    for (auto& c : controllers) {
        if (c->parent_ != this) {
            // A controller taken from another parent is first removed from it, then told it is
            // moving here.
            if (c->parent_ != nullptr) c->removeFromParentViewController();
            c->willMoveToParentViewController(this);
            c->parent_ = this;
        }
        children_.push_back(c);
    }
    // An empty list, or an unchanged top, needs no transition: the removed controllers are
    // detached at once, and the bar is refreshed if the view exists.
    if (children_.empty() || children_.back() == from) {
        for (auto& c : removed) {
            c->parent_ = nullptr;
            c->didMoveToParentViewController(nullptr);
        }
        if (view_) updateBarItems();
        return;
    }
    // pushing is true here, so the new top gets didMove(this) at the end and its view is inserted
    // below the bar.
    transition(from.get(), children_.back(), animated, true, removed);
}

void NavigationController::transition(ViewController* from, const core::Ref<ViewController>& to, bool animated,
                                      bool pushing, std::vector<core::Ref<ViewController>> removed) {
    core::Ref<ViewController> fromRef = from ? std::static_pointer_cast<ViewController>(from->ref()) : nullptr;
    auto self = std::static_pointer_cast<NavigationController>(ref());
    // release clears parent_ only where it is still this controller, so a removed controller
    // already re-added elsewhere keeps its new parent.
    auto release = [this, to, pushing, removed] {
        if (pushing) to->didMoveToParentViewController(this);
        for (auto& c : removed) {
            if (c->parent_ == this) c->parent_ = nullptr;
            c->movingFromParent_ = false;
            c->didMoveToParentViewController(nullptr);
        }
    };
    if (!view_) {
        // Not loaded: the views come when the navigation view loads.
        release();
        return;
    }
    updateBarItems();
    const core::Ref<View>& toView = to->view();
    placeContentView(*to);
    toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Off screen there are no delegate or appearance calls and transitioning_ is never set, so
    // nothing is queued.
    if (!isViewVisible()) {
        // Off screen: the views change places without appearance calls.
        if (fromRef && fromRef->isViewLoaded() && fromRef->view()->superview() == view_.get())
            fromRef->view()->removeFromSuperview();
        view_->insertSubviewBelow(toView, navigationBar_.get());
        release();
        return;
    }

    if (auto d = delegate()) d->willShowViewController(*this, *to, animated);
    transitioning_ = true;
    if (fromRef) fromRef->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
    // A push puts the new view just under the bar, above the old view. A pop puts it under the old
    // view, which covers it until finish removes it.
    if (pushing || !fromRef || !fromRef->isViewLoaded()) {
        view_->insertSubviewBelow(toView, navigationBar_.get());
    } else {
        view_->insertSubviewBelow(toView, fromRef->view().get());
    }

    // finish holds self strongly, so the controller lives until the Animator fires it.
    auto finish = [self, fromRef, to, animated, release] {
        if (fromRef && fromRef->isViewLoaded() && fromRef->view()->superview() == self->view_.get())
            fromRef->view()->removeFromSuperview();
        if (fromRef) fromRef->endAppearanceTransition();
        to->endAppearanceTransition();
        release();
        // transitioning_ is cleared before did-show, so the delegate can push or pop at once.
        self->transitioning_ = false;
        if (auto d = self->delegate()) d->didShowViewController(*self, *to, animated);
        // The queue is taken out before it runs. A replayed operation that starts an animated
        // transition sets transitioning_ again, so the operations after it queue themselves anew
        // and wait for that transition.
        auto pending = std::move(self->pendingOperations_);
        self->pendingOperations_.clear();
        for (auto& op : pending) op();
    };
    if (animated) {
        Animator::shared().after(PushDuration, std::move(finish));
    } else {
        finish();
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    if (hidden == navigationBarHidden_) return;
    // setProperty stores the value, so a view loaded later picks it up in loadView.
    setProperty("navigationBarHidden", navigationBarHidden_, hidden);
    if (!view_) return;
    auto self = std::static_pointer_cast<NavigationController>(ref());
    auto apply = [self, hidden] {
        self->navigationBar()->setHidden(hidden);
        self->layoutNavigationView();
    };
    if (animated) {
        // Hiding the bar and laying out inside one animation block moves the bar and the content
        // frame together over 0.2 s.
        View::animate(BarHideShowDuration, apply);
    } else {
        apply();
    }
}

bool NavigationController::pressKey(const KeyPress& press) {
    // With fewer than two controllers, Key::Back goes to the superclass's handling.
    if (press.key != Key::Back || viewControllers().size() < 2) return ViewController::pressKey(press);
    if (transitioning_) {
        // The way back asked while a screen comes or goes is taken once it
        // is in place (a person who presses it as a pushed screen slides in
        // leaves that screen); pressed again meanwhile, still one screen.
        if (!backPending_) {
            backPending_ = true;
            pendingOperations_.push_back([this] {
                backPending_ = false;
                goBack();
            });
        }
        return true;
    }
    goBack();
    return true;
}

void NavigationController::goBack() {
    if (viewControllers().size() < 2) return;
    auto keep = ref();
    core::Ref<ViewController> top = viewControllers().back();
    // The top controller gets "back:" first; the stack pops only when it does not answer that
    // action or the action returns false.
    if (!top->respondsToAction("back:") || !top->performAction("back:", nullptr)) popViewController(true);
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::NavigationController, ui::ViewController, [](core::ClassBuilder<ui::NavigationController>& c) {
    using ui::NavigationController;
    // setNavigationBarHidden is overloaded, so the cast picks the one-argument setter for the
    // property.
    c.property("navigationBarHidden", &NavigationController::isNavigationBarHidden,
               static_cast<void (NavigationController::*)(bool)>(&NavigationController::setNavigationBarHidden));
})
