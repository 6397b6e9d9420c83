/*
 * Runs the container's turn between its centre screen and its menu. viewDidLoad builds a wrapper
 * that holds a content view with the menu and a right view carrying the still picture, and the
 * live centre covers them all. showLeftViewFromViewController swaps the live centre for its
 * picture and turns progress from 0 to 1; showCenterViewOnComplete turns it back and re-adds the
 * centre. One progress value sets every transform through applyTurn, on each tick of a timer, and
 * a completion keyed to the turn's id settles it. Free functions below let any screen find its
 * container and keep a right-swipe recogniser with a handler.
 */
#include "news/screens/airmenu/HSAirSideMenuViewController.h"

#include "platform/ui/core/Window.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/Clock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/MainThread.h"
#include "platform/ui/core/Screen.h"

CORE_DEFINE_CLASS(HSAirSideMenuViewController, ui::ViewController,
                  [](core::ClassBuilder<HSAirSideMenuViewController>& c) {
                      using C = HSAirSideMenuViewController;
                      // The gesture recognisers made in viewDidLoad call these actions by these
                      // names.
                      ui::registerAction(c, "handleSwipeOnAirImageView:", &C::handleSwipeOnAirImageView);
                      ui::registerAction(c, "handleTapOnAirImageView:", &C::handleTapOnAirImageView);
                  })

namespace {

gfx::Transform3D perspective() {
    gfx::Transform3D t;
    // Only the m34 term is set, so sublayers moved along z are drawn smaller; this is what makes
    // the right view's negative z move read as going back.
    t.m34 = HSAirSideMenuViewController::Perspective;
    return t;
}

// Places `view` so that its untransformed frame is `rect`, whatever its
// anchor point and transform.
void place(ui::View& view, const gfx::Rect& rect) {
    view.setBounds({0, 0, rect.size.width, rect.size.height});
    gfx::Point anchor = view.layer()->anchorPoint();
    // Example: a 320 by 480 rect at the origin with anchor (1, 0.5) gives position (320, 240), the
    // middle of the right edge, so the frame lands on the rect even while the view is turned about
    // that edge.
    view.layer()->setPosition(
        {rect.origin.x + anchor.x * rect.size.width, rect.origin.y + anchor.y * rect.size.height});
}

void setAnchor(ui::View& view, gfx::Point anchor) {
    gfx::Rect b = view.bounds();
    view.layer()->setAnchorPoint(anchor);
    // The position follows the anchor within the bounds, so the frame's origin stays at 0; for the
    // menu, anchor (-3, 0.5) and width 220 give position (-660, half the height).
    view.layer()->setPosition({anchor.x * b.size.width, anchor.y * b.size.height});
}

// Ease in and out, as the toolkit's default curve.
double eased(double t) { return 0.5 - 0.5 * std::cos(M_PI * std::clamp(t, 0.0, 1.0)); }

}  // namespace

core::Ref<HSAirSideMenuViewController> HSAirSideMenuViewController::initWithRootViewController(
    const core::Ref<ui::ViewController>& root) {
    auto container = std::make_shared<HSAirSideMenuViewController>();
    // Before any view exists this only adopts the root as a child; its view joins when viewDidLoad
    // calls placeCenterView.
    container->bringCenterViewControllerToTop(root);
    return container;
}

HSAirSideMenuViewController::HSAirSideMenuViewController() = default;

HSAirSideMenuViewController::~HSAirSideMenuViewController() {
    if (ticker_) ticker_->invalidate();
    if (airImageView_) airImageView_->removeFromSuperview();
    if (rightView_) rightView_->removeFromSuperview();
    if (contentView_) contentView_->removeFromSuperview();
    if (backgroundView_) backgroundView_->removeFromSuperview();
}

// Each lazily made view takes the container's bounds at the time it is made;
// viewWillLayoutSubviews places it again to the current bounds.
core::Ref<ui::View> HSAirSideMenuViewController::makeFullView() {
    gfx::Rect bounds = view()->bounds();
    return std::make_shared<ui::View>(gfx::Rect{0, 0, bounds.size.width, bounds.size.height});
}

const core::Ref<ui::View>& HSAirSideMenuViewController::wrapperView() {
    if (!wrapperView_) wrapperView_ = makeFullView();
    return wrapperView_;
}

const core::Ref<ui::View>& HSAirSideMenuViewController::contentView() {
    if (!contentView_) contentView_ = makeFullView();
    return contentView_;
}

core::Ref<ui::View> HSAirSideMenuViewController::leftView() {
    // Not cached: it follows leftViewController, which a subclass may override, and is null when
    // there is no menu screen.
    auto left = leftViewController();
    return left ? left->view() : nullptr;
}

const core::Ref<ui::View>& HSAirSideMenuViewController::rightView() {
    if (!rightView_) {
        rightView_ = makeFullView();
        rightView_->setUserInteractionEnabled(true);
    }
    return rightView_;
}

const core::Ref<ui::ImageView>& HSAirSideMenuViewController::airImageView() {
    if (!airImageView_) {
        gfx::Rect bounds = view()->bounds();
        airImageView_ = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, bounds.size.width, bounds.size.height});
        // Touches are enabled so that the swipe and tap recognisers added in viewDidLoad receive
        // events.
        airImageView_->setUserInteractionEnabled(true);
    }
    return airImageView_;
}

void HSAirSideMenuViewController::setBackgroundView(core::Ref<ui::View> view) {
    if (view == backgroundView_) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 keeps the background beneath the content view; setting the same view does nothing,
    // and null only removes the old one.
    if (backgroundView_) wrapperView()->insertSubview(backgroundView_, 0);
}

void HSAirSideMenuViewController::bringCenterViewControllerToTop(const core::Ref<ui::ViewController>& controller) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (!controller) return;
    // Only a centre whose view is in the hierarchy is taken out; after a show the old centre has
    // already left, so this is skipped when the same controller is re-adopted.
    if (center_ && center_->isViewLoaded() && center_->view()->superview()) {
        // The view leaves first, while the centre is still a child: its
        // disappear calls come as a child's.
        center_->willMoveToParentViewController(nullptr);
        center_->view()->removeFromSuperview();
        center_->removeFromParentViewController();
    }
    center_ = controller;
    // Adopted first, its view placed next and didMoveToParentViewController called last, so the
    // child's appearance calls come as a child's.
    addChildViewController(controller);
    // Before the container's view loads (the menu may not be set yet), the
    // centre's view joins it when it loads.
    if (isViewLoaded()) placeCenterView();
    controller->didMoveToParentViewController(this);
}

void HSAirSideMenuViewController::placeCenterView() {
    const auto& centerView = center_->view();
    centerView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Sized to the bounds with flexible margins and added last, so the live centre covers the
    // wrapper and the menu.
    centerView->setFrame(view()->bounds());
    view()->addSubview(centerView);
}

void HSAirSideMenuViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto left = leftViewController();
    CORE_ASSERT(left != nullptr, "Invalid left view controller");
    // Nesting: view, then wrapper, then content holding the menu and the right view, which holds
    // the picture; a background goes into the wrapper beneath content.
    setEdgesForExtendedLayout(ui::RectEdgeNone);
    view()->addSubview(wrapperView());
    wrapperView()->addSubview(contentView());

    addChildViewController(left);
    const auto& menu = left->view();
    menu->setAutoresizingMask(ui::AutoresizingNone);
    // Fixed at MenuWidth (220) by the full height with no resizing, so its placement stays put
    // when the container resizes.
    menu->setFrame({0, 0, MenuWidth, view()->bounds().size.height});
    contentView()->addSubview(menu);
    left->didMoveToParentViewController(this);

    contentView()->addSubview(rightView());
    rightView()->addSubview(airImageView());
    // No autoresizing: viewWillLayoutSubviews places it through place(), which respects its moved
    // anchor.
    rightView()->setAutoresizingMask(ui::AutoresizingNone);
    if (center_) placeCenterView();

    swipe_ = std::make_shared<ui::SwipeGestureRecognizer>(ref(), "handleSwipeOnAirImageView:");
    swipe_->setDirection(ui::SwipeDirectionLeft);
    // The container, as delegate of both recognisers, decides in gestureRecognizerShouldBegin
    // whether the tap may begin.
    swipe_->setDelegate(std::dynamic_pointer_cast<ui::GestureRecognizerDelegate>(ref()));
    airImageView()->addGestureRecognizer(swipe_);
    tap_ = std::make_shared<ui::TapGestureRecognizer>(ref(), "handleTapOnAirImageView:");
    tap_->setDelegate(std::dynamic_pointer_cast<ui::GestureRecognizerDelegate>(ref()));
    airImageView()->addGestureRecognizer(tap_);

    setupAnimation();
    // Both stay transparent until a show: it makes the right view opaque, and applyTurn fades the
    // menu in.
    menu->setAlpha(0);
    rightView()->setAlpha(0);
}

void HSAirSideMenuViewController::setupAnimation() {
    // The picture and the right view pivot on the middle of their right edge, so the picture turns
    // about that edge.
    setAnchor(*airImageView(), {1, 0.5});
    setAnchor(*rightView(), {1, 0.5});
    rightView()->layer()->setSublayerTransform(perspective());
    // A pivot three menu widths to the left, so the menu's small turn swings it in along a wide
    // arc instead of about its own edge.
    setAnchor(*leftView(), {-3, 0.5});
    setAnchor(*contentView(), {1, 0.5});
    contentView()->layer()->setSublayerTransform(perspective());
}

void HSAirSideMenuViewController::viewWillLayoutSubviews() {
    gfx::Rect bounds = view()->bounds();
    // setFrame is not used because these views carry transforms and moved anchors; place() sets
    // their untransformed frames instead.
    place(*wrapperView(), bounds);
    place(*contentView(), bounds);
    place(*rightView(), bounds);
    if (backgroundView_) place(*backgroundView_, bounds);
    place(*airImageView(), rightView()->bounds());
    ui::ViewController::viewWillLayoutSubviews();
}

gfx::ImagePtr HSAirSideMenuViewController::imageWithView(ui::View* view) {
    if (!view) return nullptr;
    // Taken at the main screen's scale so the picture matches the live screen pixel for pixel.
    return view->snapshot(ui::Screen::mainScreen()->scale());
}

void HSAirSideMenuViewController::applyTurn(double progress) {
    progress_ = progress;
    auto menu = leftView();
    if (menu) {
        menu->setAlpha(progress);
        // Each transform is rebuilt from identity at the given progress, never added to the last
        // one; at 0.5 the menu is half opaque, moved by -25 and turned by half of MenuAngle, and
        // the right view is moved by (90, 0, -75).
        menu->layer()->setTransform(gfx::Transform3D::identity()
                                        .translated(MenuTranslationX * (1 - progress), 0, 0)
                                        .rotated(MenuAngle * (1 - progress), 0, 1, 0));
    }
    airImageView()->layer()->setTransform(gfx::Transform3D::rotation(AirImageAngle * progress, 0, 1, 0));
    rightView()->layer()->setTransform(
        gfx::Transform3D::translation(RightTranslationX * progress, 0, RightTranslationZ * progress));
}

void HSAirSideMenuViewController::startTurn(double from, double to, std::function<void()> done) {
    // Each turn takes a new id; an earlier turn's completion sees a different id and leaves the
    // layers and timer to this one.
    unsigned long id = ++turnId_;
    turnFrom_ = from;
    turnTo_ = to;
    // The start is applied at once so it shows before the first tick.
    applyTurn(from);
    // The pictures that turn (the centre's, the menu's) are made before the
    // turn's clock starts, so that its first frame only places them and the
    // turn does not jump by the time they take.
    if (isViewLoaded()) view()->preparePictures();
    turnStart_ = core::Clock::current()->monotonicSeconds();
    // A turn already running loses its ticker; its completion still comes, but finds a newer id.
    if (ticker_) ticker_->invalidate();
    core::WeakRef<HSAirSideMenuViewController> weak = std::static_pointer_cast<HSAirSideMenuViewController>(ref());
    ticker_ = core::Timer::scheduledTimer(1.0 / FramesPerSecond, true, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->tick();
    });
    // The empty animation only supplies a completion after TurnDuration, which the toolkit's
    // animator can finish early; the ticker alone moves the layers.
    ui::View::animate(
        TurnDuration, 0, ui::AnimationOptionNone, [] {},
        [weak, id, done = std::move(done)](bool) {
            auto self = weak.lock();
            if (!self) return;
            // A later turn owns the layers; this one only reports.
            if (id == self->turnId_) {
                if (self->ticker_) self->ticker_->invalidate();
                self->ticker_.reset();
                // Lands exactly on the target, since the last tick can stop short of t = 1.
                self->applyTurn(self->turnTo_);
            }
            // done still runs when a later turn has taken over.
            if (done) done();
        });
}

void HSAirSideMenuViewController::tick() {
    // Example: 0.2 s into a turn from 0 to 1, t is 0.5 and eased gives 0.5; at 0.1 s, t is 0.25
    // and eased gives about 0.146; past the duration t is clamped to 1.
    double t = (core::Clock::current()->monotonicSeconds() - turnStart_) / TurnDuration;
    applyTurn(turnFrom_ + (turnTo_ - turnFrom_) * eased(t));
}

void HSAirSideMenuViewController::showLeftViewFromViewController(ui::ViewController* from, Completion complete) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto left = leftViewController();
    // Held so that the completion can still hand it to the delegate after it leaves its parent
    // below.
    core::Ref<ui::ViewController> fromRef = from ? std::static_pointer_cast<ui::ViewController>(from->ref()) : nullptr;
    if (auto d = delegate()) d->willShowLeftViewController(*this, left.get(), from);
    // The picture is taken while from is still in the hierarchy; with no from, or one whose view
    // is not loaded, the image is set to null.
    airImageView()->setImage(imageWithView(from && from->isViewLoaded() ? from->view().get() : nullptr));
    if (auto menu = leftView()) contentView()->bringSubviewToFront(menu.get());
    // The right view goes above the menu, so the picture stays over it while both turn.
    contentView()->bringSubviewToFront(rightView().get());
    if (from) {
        // The live screen leaves the window (its disappear calls: a paced
        // screen dismisses its interstitial), then its parent.
        from->willMoveToParentViewController(nullptr);
        if (from->isViewLoaded()) from->view()->removeFromSuperview();
        from->removeFromParentViewController();
    }
    contentView()->layer()->setTransform(gfx::Transform3D::identity());
    // The right view has been transparent since viewDidLoad or the last hide; it shows from the
    // turn's first frame.
    rightView()->setAlpha(1);
    core::WeakRef<HSAirSideMenuViewController> weak = std::static_pointer_cast<HSAirSideMenuViewController>(ref());
    startTurn(0, 1, [weak, left, fromRef, complete = std::move(complete)] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate()) d->didShowLeftViewController(*self, left.get(), fromRef.get());
        if (complete) complete();
    });
}

void HSAirSideMenuViewController::showCenterViewOnComplete(Completion complete) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (auto d = delegate()) d->willHideLeftViewController(*this, center_.get());
    core::WeakRef<HSAirSideMenuViewController> weak = std::static_pointer_cast<HSAirSideMenuViewController>(ref());
    // Starts from the current progress, so a hide during a show turns back from where the layers
    // are.
    startTurn(progress_, 0, [weak, complete = std::move(complete)] {
        auto self = weak.lock();
        if (!self) return;
        // Skipped when a later show has set the target to 1, which keeps the menu visible.
        if (self->turnTo_ == 0) {
            self->rightView()->setAlpha(0);
            if (auto menu = self->leftView()) {
                menu->setAlpha(0);
                // Cleared while hidden; the next applyTurn rebuilds it.
                menu->layer()->setTransform(gfx::Transform3D::identity());
            }
        }
        auto center = self->center_;
        if (auto d = self->delegate()) d->didHideLeftViewController(*self, center.get());
        // The centre's view left the container in the show, so this only re-adds it and adopts it
        // again.
        self->bringCenterViewControllerToTop(center);
        if (complete) complete();
    });
}

// Both gestures hide the menu; they sit only on the picture, which shows while the menu does.
void HSAirSideMenuViewController::handleSwipeOnAirImageView(core::Object*) { showCenterViewOnComplete(nullptr); }

void HSAirSideMenuViewController::handleTapOnAirImageView(core::Object*) { showCenterViewOnComplete(nullptr); }

bool HSAirSideMenuViewController::pressKey(const ui::KeyPress& press) {
    if (!isViewLoaded() || view()->window() == nullptr || isTurning()) {
        // One turn at a time: the keys that turn wait for its end.
        if (isTurning() && (press.key == ui::Key::Menu || press.key == ui::Key::Back)) return true;
        return ui::ViewController::pressKey(press);
    }
    ui::Window* window = view()->window();
    bool shown = progress_ > 0;
    // Needs a centre: it is both the picture's source and the screen that leaves the container.
    if (press.key == ui::Key::Menu && !shown && center_) {
        // Both are held weakly, so a completion after the window or the container is gone does
        // nothing.
        core::WeakRef<ui::Window> weakWindow = std::static_pointer_cast<ui::Window>(window->ref());
        core::WeakRef<HSAirSideMenuViewController> weak = std::static_pointer_cast<HSAirSideMenuViewController>(ref());
        showLeftViewFromViewController(center_.get(), [weak, weakWindow] {
            auto self = weak.lock();
            auto w = weakWindow.lock();
            if (!self || !w) return;
            if (auto menu = self->leftView()) {
                for (ui::View* stop : w->focusStopsIn(*menu))
                    if (!stop->isTextInput()) {
                        w->setFocusedView(stop);
                        break;
                    }
            }
        });
        return true;
    }
    if ((press.key == ui::Key::Menu || press.key == ui::Key::Back) && shown) {
        showCenterViewOnComplete(nullptr);
        return true;
    }
    return ui::ViewController::pressKey(press);
}

bool HSAirSideMenuViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) {
    // Other recognisers, or a tap when there is no swipe, always begin.
    if (&recognizer == tap_.get() && swipe_) return swipe_->state() != ui::GestureRecognizerState::Recognized;
    return true;
}

// ---- any screen's container and swipe ------------------------------------------

HSAirSideMenuViewController* airViewController(const ui::ViewController& controller) {
    // Starts at the parent, so a container gets its nearest ancestor container, never itself.
    for (ui::ViewController* parent = controller.parentViewController(); parent;
         parent = parent->parentViewController())
        if (auto* container = dynamic_cast<HSAirSideMenuViewController*>(parent)) return container;
    return nullptr;
}

namespace {

// What a screen keeps with it: its recogniser ("SWIPE_OBJECT") and its
// handler ("SWIPE_HANDLER"), and the target that calls the handler.
class HSAirSideMenuSwipeTarget : public core::Object {
    CORE_OBJECT(HSAirSideMenuSwipeTarget)
public:
    std::function<void()> handler;
    core::Ref<ui::SwipeGestureRecognizer> recognizer;
    // Registered below as the recogniser's action; with no handler set, the swipe does nothing.
    void swipeHanle() {
        if (handler) handler();
    }
};

struct Association {
    // Weak, so the table does not keep the screen alive; an expired owner marks the entry for
    // removal.
    std::weak_ptr<core::Object> owner;
    core::Ref<HSAirSideMenuSwipeTarget> target;
};

std::map<const ui::ViewController*, Association>& associations() {
    // Keyed by address, which a later screen can reuse; associationOf purges first for that
    // reason.
    static std::map<const ui::ViewController*, Association> table;
    return table;
}

// The screen's entry; entries of screens that are gone are dropped first,
// so that a new screen at a former one's address starts empty.
Association* associationOf(const ui::ViewController& controller, bool create) {
    auto& table = associations();
    // Every lookup sweeps the whole table, erasing entries whose screen is gone.
    for (auto it = table.begin(); it != table.end();) it = it->second.owner.expired() ? table.erase(it) : ++it;
    auto it = table.find(&controller);
    if (it != table.end()) return &it->second;
    if (!create) return nullptr;
    Association entry{const_cast<ui::ViewController&>(controller).weakRef(),
                      std::make_shared<HSAirSideMenuSwipeTarget>()};
    return &table.emplace(&controller, std::move(entry)).first->second;
}

}  // namespace

CORE_DEFINE_CLASS(HSAirSideMenuSwipeTarget, core::Object, [](core::ClassBuilder<HSAirSideMenuSwipeTarget>& c) {
    ui::registerAction(c, "swipeHanle", &HSAirSideMenuSwipeTarget::swipeHanle);
})

core::Ref<ui::SwipeGestureRecognizer> airSideMenuSwipeGestureRecognizer(ui::ViewController& controller) {
    Association* entry = associationOf(controller, true);
    if (!entry->target->recognizer) {
        // The target is the recogniser's action target and owns it, and the entry owns the target.
        entry->target->recognizer = std::make_shared<ui::SwipeGestureRecognizer>(entry->target, "swipeHanle");
        entry->target->recognizer->setDirection(ui::SwipeDirectionRight);
    }
    return entry->target->recognizer;
}

void setAirSideMenuSwipeHander(ui::ViewController& controller, std::function<void()> handler) {
    auto recognizer = airSideMenuSwipeGestureRecognizer(controller);
    // Detached first, so a repeated call does not leave it on an earlier host view.
    if (ui::View* attached = recognizer->view()) attached->removeGestureRecognizer(recognizer.get());
    if (!handler) return;
    ui::View* host =
        controller.navigationController() ? controller.navigationController()->view().get() : controller.view().get();
    host->addGestureRecognizer(recognizer);
    // Stored after the recogniser is attached; it replaces any earlier handler.
    associationOf(controller, true)->target->handler = std::move(handler);
}

std::function<void()> airSideMenuSwipeHander(const ui::ViewController& controller) {
    Association* entry = associationOf(controller, false);
    // Looks up without creating, so asking about a screen with no entry adds none and gives an
    // empty function.
    return entry ? entry->target->handler : nullptr;
}
