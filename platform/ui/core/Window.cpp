/*
 * Implements the top-level view that holds the root view controller and routes input into its
 * tree, and tracks which responder has the keyboard and which view has the keyboard focus. The
 * first responder and the focused view are each kept as a raw pointer paired with a weak
 * reference, and they are read only while that reference lives. Touches arrive through sendTouch
 * as one touch at a time and pass through sendEvent to the gesture recognisers, then to the
 * touched view. Keys go through sendKey, which tries in turn a view in front, a text input that is
 * editing, the focused view, the responder chain, focus movement and finally offerKey.
 * Invalidations collect a dirty area and ask the host for display once until layoutPass runs; the
 * host then takes the area with takeDisplayRect and draws it with drawInto, which adds the focus
 * ring on top.
 */
#include "platform/ui/core/Window.h"

#include <algorithm>
#include <cmath>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/GestureRecognizer.h"
#include "platform/ui/core/Host.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/ViewRenderer.h"
#include "platform/ui/core/MainThread.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/threads/RunLoop.h"

namespace ui {

Window::Window() : Window(Screen::mainScreen()->bounds()) {}

// Points the inherited window_ at the window itself, so window() checks made against this window
// also pass for the window.
Window::Window(const gfx::Rect& frame) : View(frame) { window_ = this; }

Window::~Window() {
    // The application may already be gone when a window is destroyed, so it is checked before
    // being told.
    if (Application::sharedApplication()) Application::sharedApplication()->windowGone(this);
}

void Window::setRootViewController(const core::Ref<ViewController>& controller) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Setting the same controller again is a no-op, so its view is not removed and added back.
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    // The old view is detached only while it is still this window's direct subview, so a view that
    // has moved elsewhere is left alone.
    if (old && old->isViewLoaded() && old->view()->superview() == this) old->view()->removeFromSuperview();
    rootViewController_ = controller;
    if (!controller) return;
    const core::Ref<View>& view = controller->view();
    // The root view fills the window and stretches with it when the window's size changes.
    view->setFrame(bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Adding the view sends the appearance calls when the window is visible.
    addSubview(view);
}

void Window::makeKeyWindow() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto& app = Application::sharedApplication();
    // The application learns of the new key window before the host does.
    app->windowBecameKey(this);
    if (Host* host = Host::current()) host->windowDidBecomeKey(*this);
}

void Window::makeKeyAndVisible() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Read before visible_ and the hidden flag change, so only a real change from hidden to
    // visible runs the work below.
    bool wasVisible = isVisible();
    visible_ = true;
    setHidden(false);
    Application::sharedApplication()->windowBecameVisible(this);
    makeKeyWindow();
    if (!wasVisible) {
        if (Host* host = Host::current()) host->windowVisibilityChanged(*this);
        // Covers a root set while the window was hidden, when adding its view sent no appearance
        // calls; the guards skip a controller that is already visible, not loaded, or no longer
        // attached here.
        if (rootViewController_ && !rootViewController_->isViewVisible() && rootViewController_->isViewLoaded() &&
            rootViewController_->view()->superview() == this) {
            rootViewController_->beginAppearanceTransition(true, false);
            rootViewController_->endAppearanceTransition();
        }
    }
    // Marks the whole window for redrawing rather than a region.
    setNeedsDisplayInWindow();
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow() == this; }

Responder* Window::firstResponder() const {
    // A destroyed responder reads as none, even though the raw pointer still holds its address.
    if (firstResponderRaw_ == nullptr || firstResponder_.expired()) return nullptr;
    return firstResponderRaw_;
}

void Window::setFirstResponder(Responder* responder) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Responder* old = firstResponder();
    // Holds the old responder alive through its didLoseFirstResponder callback.
    auto keepOld = old != nullptr ? old->ref() : nullptr;
    // The new responder is stored before the old one is told, so the old one's callback already
    // sees the new state.
    firstResponderRaw_ = responder;
    firstResponder_ = responder != nullptr ? responder->weakRef() : core::WeakRef<core::Object>();
    if (old != nullptr && old != responder) old->didLoseFirstResponder();
    // A text input that begins editing (a tap, a screen's call) has the
    // keyboard, so the focus.
    auto* view = dynamic_cast<View*>(responder);
    // A text input that becomes first responder also takes the keyboard focus, unless it already
    // has it or cannot be focused.
    if (view != nullptr && view->isTextInput() && view != focusedView() && view->canBecomeFocused()) assignFocus(view);
}

// ---- keyboard focus ------------------------------------------------------------

View* Window::focusedView() const {
    // An expired weak reference means the view was destroyed, so the raw pointer must not be used.
    if (focusedRaw_ == nullptr || focused_.expired()) return nullptr;
    // A view hidden, disabled or gone has lost it.
    if (focusedRaw_->window() != this || !focusedRaw_->canBecomeFocused()) return nullptr;
    return focusedRaw_;
}

namespace {

// Whether a tap could reach `view` now: at the centre of its visible part
// the hit test finds it (nothing in front of it); or, scrolled out of sight,
// whether a tap could reach the scroll view that would bring it back.
bool reachableByFocus(Window& window, View& view) {
    // Only the single innermost ancestor that reveals content decides; the loop returns on the
    // first one it finds. With no such ancestor, a view that is out of sight is unreachable.
    gfx::Rect visible = view.visibleRectInWindow();
    if (!visible.isEmpty()) {
        // Something in front of the view, such as an overlay, makes the hit test land outside the
        // view's tree, and the view then counts as unreachable.
        View* hit = window.hitTest(visible.center(), nullptr);
        return hit != nullptr && hit->isDescendantOfView(&view);
    }
    for (View* ancestor = view.superview(); ancestor != nullptr; ancestor = ancestor->superview()) {
        if (!ancestor->revealsContentForFocus()) continue;
        gfx::Rect shown = ancestor->visibleRectInWindow();
        if (shown.isEmpty()) return false;
        View* hit = window.hitTest(shown.center(), nullptr);
        return hit != nullptr && hit->isDescendantOfView(ancestor);
    }
    return false;
}

// Converting to a null view gives the rectangle in window coordinates.
gfx::Rect rectInWindow(const View& view) { return view.convertRectToView(view.bounds(), nullptr); }

// Reading order: lines top to bottom (tops within a point are one line),
// each left to right; the tree's order settles the rest.
bool readsBefore(const gfx::Rect& a, const gfx::Rect& b) {
    // Tops are rounded before comparing: tops of 9.8 and 10.3 both round to 10, so they count as
    // one line and the smaller left edge reads first.
    double ta = std::round(a.minY()), tb = std::round(b.minY());
    if (ta != tb) return ta < tb;
    return a.minX() < b.minX();
}

bool hiddenFromKeys(const View& view) {
    // A view this transparent (alpha under 0.01) counts as invisible, and its whole subtree is
    // skipped.
    return view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled();
}

// Returns the view's own stop first, then the stops of its subtrees. Each subview's stops stay
// together as one group. The groups are ordered by where their first stop sits, so a form inside
// one subview is traversed fully before the next subview is entered. stable_sort keeps subview
// order for groups that tie.
std::vector<View*> focusStopsOf(Window& window, View& view) {
    std::vector<View*> stops;
    if (hiddenFromKeys(view)) return stops;
    if (view.canBecomeFocused() && reachableByFocus(window, view)) stops.push_back(&view);
    if (!view.tabsIntoSubviews()) {
        // The view gives stops a tap could reach already (focusStopsIn).
        for (View* stop : view.focusStops())
            if (stop != &view) stops.push_back(stop);
        return stops;
    }
    struct Group {
        gfx::Rect first;
        std::vector<View*> stops;
    };
    std::vector<Group> groups;
    for (const auto& subview : view.subviews()) {
        std::vector<View*> inner = focusStopsOf(window, *subview);
        // A group is placed by the window rect of its first stop, not by the subview's own frame.
        if (!inner.empty()) groups.push_back({rectInWindow(*inner.front()), std::move(inner)});
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group& a, const Group& b) { return readsBefore(a.first, b.first); });
    for (auto& group : groups) stops.insert(stops.end(), group.stops.begin(), group.stops.end());
    return stops;
}

}  // namespace

std::vector<View*> Window::focusStopsInReadingOrder() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Lays out first, so the rects and hit tests below use current frames.
    layoutPass();
    // While an alert or sheet takes keys, only its tree has stops.
    if (View* front = viewTakingKeys()) return focusStopsOf(*this, *front);
    return focusStopsOf(*this, *this);
}

std::vector<View*> Window::focusStopsIn(View& view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // A view in another window, or in none, has no stops here.
    if (view.window() != this) return {};
    return focusStopsOf(*this, view);
}

bool Window::isReachableByFocus(View& view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    return view.window() == this && reachableByFocus(*this, view);
}

bool Window::setFocusedView(View* view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    return focusView(view, true);
}

// Unlike setFocusedView, this neither resigns the editing responder, nor begins editing, nor
// scrolls the view into sight.
bool Window::setFocusedViewKeepingEditing(View* view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (view != nullptr && (view->window() != this || !view->canBecomeFocused())) return false;
    // Holds the window alive through the focus callbacks.
    auto keep = std::static_pointer_cast<Window>(ref());
    assignFocus(view);
    return focusedView() == view;
}

// Moves the focus in this order: validate the view, resign the current text input (its refusal
// aborts the move), begin editing the target if beginEditing is set, assign the focus, then scroll
// it into sight. Returns true only if the view still holds the focus after every callback. A null
// view clears the focus and returns true.
bool Window::focusView(View* view, bool beginEditing) {
    auto keep = std::static_pointer_cast<Window>(ref());
    if (view != nullptr && (view->window() != this || !view->canBecomeFocused())) return false;
    // Holds the target alive across responder callbacks that may remove it from the tree.
    core::Ref<core::Object> keepView = view != nullptr ? view->ref() : nullptr;
    View* current = focusedView();
    if (view != current) {
        // The keyboard leaves a text input only when it ends its editing.
        Responder* first = firstResponder();
        if (view != nullptr && first != nullptr && first->isTextInput() && first != view &&
            !first->resignFirstResponder())
            return false;
        if (beginEditing && view != nullptr && view->isTextInput() && !view->becomeFirstResponder()) return false;
        // (becoming first responder may have given it the focus already)
        if (focusedView() != view) assignFocus(view);
    }
    // Clearing the focus needs no scrolling.
    if (view == nullptr) return true;
    // Into sight: each scrolling ancestor, innermost first, shows it.
    layoutPass();
    for (View* ancestor = view->superview(); ancestor != nullptr; ancestor = ancestor->superview())
        ancestor->revealRect(view->convertRectToView(view->bounds(), ancestor).inset(-4, -4));
    return focusedView() == view;
}

void Window::moveFocus(bool forward) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = std::static_pointer_cast<Window>(ref());
    // Stops are refs taken here because focus callbacks may change the tree; keepStops holds them
    // alive for the loop.
    std::vector<View*> stops = focusStopsInReadingOrder();
    if (stops.empty()) return;
    std::vector<core::Ref<core::Object>> keepStops;
    for (View* stop : stops) keepStops.push_back(stop->ref());
    std::size_t count = stops.size();
    View* current = focusedView();
    auto at = std::find(stops.begin(), stops.end(), current);
    // With nothing focused, moving forward starts at the first stop and moving backward starts at
    // the last.
    std::size_t start = forward ? 0 : count - 1;
    if (at != stops.end()) {
        auto index = static_cast<std::size_t>(at - stops.begin());
        // With 4 stops, forward from index 3 wraps to 0, and backward from index 0 gives (0+4-1)%4
        // = 3.
        start = forward ? (index + 1) % count : (index + count - 1) % count;
    }
    // A stop that refuses is passed over; the focus stays where it was when
    // every one does.
    for (std::size_t step = 0; step < count; ++step) {
        // Going backward from start 3, step 1 picks (3+4-1)%4 = 2. The current stop comes last in
        // the cycle, so reaching it means every other stop refused.
        View* next = stops[forward ? (start + step) % count : (start + count - step) % count];
        if (next == current || focusView(next, false)) return;
    }
}

bool Window::beginEditingFocusedInput() {
    View* focused = focusedView();
    // Only a focused text input that is not already editing qualifies.
    if (focused == nullptr || !focused->isTextInput() || focused == firstResponder()) return false;
    auto keepFocused = focused->ref();
    // The check after becomeFirstResponder catches a callback that handed the responder role
    // elsewhere.
    return focused->becomeFirstResponder() && firstResponder() == focused;
}

void Window::assignFocus(View* view) {
    // The old view is used only while its weak reference lives, and keepOld holds it through its
    // callback.
    View* old = focusedRaw_ != nullptr && !focused_.expired() ? focusedRaw_ : nullptr;
    auto keepOld = old != nullptr ? old->ref() : nullptr;
    focusedRaw_ = view;
    focused_ = view != nullptr ? view->weakRef() : core::WeakRef<core::Object>();
    // Reassigning the same view sends no callbacks and no notification.
    if (old == view) return;
    if (old != nullptr) old->focusDidChange(false);
    if (view != nullptr) view->focusDidChange(true);
    focusChanged();
}

void Window::focusedViewLeft() {
    // The old view is told at once, but the window's focusChanged waits for the next turn.
    if (View* old = focusedRaw_; old != nullptr && !focused_.expired()) old->focusDidChange(false);
    focusedRaw_ = nullptr;
    focused_.reset();
    // Told on the next turn: the tree is changing now.
    core::RunLoop::main().post([weak = std::weak_ptr<core::Object>(weakRef())] {
        if (auto window = std::static_pointer_cast<Window>(weak.lock()))
            if (window->focusedView() == nullptr) window->focusChanged();
    });
}

void Window::focusChanged() {
    // A whole-window redraw, because the ring is drawn over all content and can lie anywhere.
    setNeedsDisplayInWindow();
    core::NotificationCenter::defaultCenter().post(WindowFocusedViewDidChangeNotification, this);
}

void Window::drawFocusRing(gfx::Canvas& canvas) {
    // Called by drawInto after the contents, so the ring is drawn on top.
    View* focused = focusedView();
    if (focused == nullptr) return;
    gfx::Rect visible = focused->visibleRectInWindow();
    // None around a view out of sight or behind something in front.
    if (visible.isEmpty() || !reachableByFocus(*this, *focused)) return;
    // What surrounds the ring: the first opaque background behind the view.
    gfx::Color around = gfx::Color::black();
    for (View* v = focused->superview(); v != nullptr; v = v->superview())
        if (auto color = v->backgroundColor(); color && color->alpha > 0.99) {
            around = *color;
            break;
        }
    Host* host = Host::current();
    gfx::Color ring = focusRingColor(host != nullptr ? host->accentColor() : Host::defaultAccentColor(), around);
    // The ring lies 3 points outside the visible part of the view and is clipped to 1 point inside
    // the window's bounds, so the 2-point stroke is not cut off at the window's edge.
    gfx::Rect shape = visible.inset(-3, -3).intersection(bounds().inset(1, 1));
    canvas.strokeRoundedRect(shape, 4, ring, 2);
}

// Picks the accent colour made opaque if it contrasts enough with the ground. Otherwise it tries a
// lightened accent, then darkened versions of the accent, and finally black.
gfx::Color focusRingColor(gfx::Color accent, gfx::Color around) {
    accent = accent.withAlpha(1);
    if (gfx::Color::contrastRatio(accent, around) >= FocusRingContrast) return accent;
    gfx::Color lighter = accent.lightenedToContrast(around, FocusRingContrast);
    if (gfx::Color::contrastRatio(lighter, around) >= FocusRingContrast) return lighter;
    // On a light ground: darker, toward black, as little as reading needs.
    for (int step = 1; step <= 20; ++step) {
        // Step 4 keeps 80% of each channel, and step 20 keeps none, which is black.
        double keep = 1 - step / 20.0;
        gfx::Color darker{accent.red * keep, accent.green * keep, accent.blue * keep, 1};
        if (gfx::Color::contrastRatio(darker, around) >= FocusRingContrast) return darker;
    }
    return gfx::Color::black();
}

// Returns whether editing ended. With nothing editing, it returns true at once.
bool Window::endEditing(bool force) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Responder* responder = firstResponder();
    if (responder == nullptr) return true;
    if (responder->resignFirstResponder()) return true;
    if (force) {
        // Forcing clears the first responder without its consent; setFirstResponder still sends it
        // didLoseFirstResponder.
        setFirstResponder(nullptr);
        return true;
    }
    return false;
}

// ---- touches -------------------------------------------------------------------

void Window::sendTouch(TouchPhase phase, gfx::Point point, double timestamp) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Each Began replaces any touch in flight, so only one touch is tracked at a time.
    if (phase == TouchPhase::Began) {
        currentTouch_ = std::make_shared<Touch>();
        // On Began the previous location is the point itself, so the first move reports movement
        // from the touch-down.
        currentTouch_->previousWindowLocation = point;
        View* hit = hitTest(point, nullptr);
        // The touched view is fixed at Began and is not hit-tested again on later phases.
        if (hit != nullptr) currentTouch_->view = std::static_pointer_cast<View>(hit->ref());
        // The pointer takes the keyboard focus away from elsewhere.
        if (View* focused = focusedView(); focused != nullptr && (hit == nullptr || !hit->isDescendantOfView(focused)))
            assignFocus(nullptr);
        currentTouch_->window = std::static_pointer_cast<Window>(ref());
    } else if (!currentTouch_) {
        return;  // no touch in flight: a stray move or end
    } else {
        currentTouch_->previousWindowLocation = currentTouch_->windowLocation;
    }
    currentTouch_->phase = phase;
    currentTouch_->windowLocation = point;
    currentTouch_->timestamp = timestamp;
    Event event;
    event.type = EventType::Touches;
    event.timestamp = timestamp;
    event.touches = {currentTouch_};
    sendEvent(event);
    // Once the touch ends or is cancelled it is dropped, so later moves are ignored at the check
    // above until the next Began.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) currentTouch_.reset();
}

void Window::sendEvent(const Event& event) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Only the first touch of a touch event is handled.
    if (event.type != EventType::Touches || event.touches.empty()) return;
    if (Application::sharedApplication()->isIgnoringInteractionEvents()) return;
    auto keep = std::static_pointer_cast<Window>(ref());
    const TouchPtr& touch = event.touches.front();
    // Null when nothing was hit or the touched view has since been destroyed; with no view at
    // Began, no recognisers are collected.
    auto view = touch->view.lock();

    if (touch->phase == TouchPhase::Began) {
        // Recognisers are chosen once per touch at Began, from the touched view upward, so the
        // view's own recognisers come first.
        touchRecognizers_.clear();
        viewTouchCancelled_ = false;
        for (View* v = view.get(); v != nullptr; v = v->superview())
            for (const auto& recognizer : v->gestureRecognizers())
                if (recognizer->isEnabled()) {
                    // The view touched decides which recognisers of its
                    // ancestors its own gesture keeps the touch from.
                    if (v != view.get() && view->keepsTouchFromSuperviewRecognizer(*recognizer)) continue;
                    auto delegate = recognizer->delegate();
                    if (delegate && !delegate->shouldReceiveTouch(*recognizer, *touch)) continue;
                    touchRecognizers_.push_back(recognizer);
                }
    }

    // A copy, because recognisers' callbacks may clear or change touchRecognizers_ while this loop
    // runs.
    auto recognizers = touchRecognizers_;
    for (const auto& recognizer : recognizers) {
        // A recogniser that has failed or been cancelled hears nothing more of this touch.
        if (recognizer->state() == GestureRecognizerState::Failed ||
            recognizer->state() == GestureRecognizerState::Cancelled)
            continue;
        switch (touch->phase) {
            case TouchPhase::Began:
                recognizer->attachTouch(touch);
                recognizer->touchesBegan(*touch, event);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                recognizer->touchesMoved(*touch, event);
                break;
            case TouchPhase::Ended:
                recognizer->touchesEnded(*touch, event);
                break;
            case TouchPhase::Cancelled:
                recognizer->touchesCancelled(*touch, event);
                break;
        }
    }
    // The view loses the touch only to a recogniser that cancels touches in views and has begun,
    // changed or ended.
    bool recognized = std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) {
        auto s = r->state();
        return r->cancelsTouchesInView() &&
               (s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed ||
                s == GestureRecognizerState::Ended);
    });

    if (view) {
        std::vector<TouchPtr> touches{touch};
        // Gives the view exactly one touchesCancelled, on the first later phase in which a
        // recogniser has taken the touch; viewTouchCancelled_ then silences the rest of the touch.
        if (recognized && !viewTouchCancelled_ && touch->phase != TouchPhase::Began) {
            viewTouchCancelled_ = true;
            view->touchesCancelled(touches, event);
        } else if (recognized && touch->phase == TouchPhase::Began) {
            viewTouchCancelled_ = true;  // recognised at once: the view never hears of it
        } else if (!viewTouchCancelled_) {
            switch (touch->phase) {
                case TouchPhase::Began:
                    view->touchesBegan(touches, event);
                    break;
                case TouchPhase::Moved:
                case TouchPhase::Stationary:
                    view->touchesMoved(touches, event);
                    break;
                case TouchPhase::Ended:
                    view->touchesEnded(touches, event);
                    break;
                case TouchPhase::Cancelled:
                    view->touchesCancelled(touches, event);
                    break;
            }
        }
    }

    // At the end each recogniser releases the touch, and the set is emptied for the next Began.
    if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Cancelled) {
        for (const auto& recognizer : recognizers) recognizer->finishTouch();
        touchRecognizers_.clear();
    }
}

// ---- keys --------------------------------------------------------------------

bool Window::sendText(std::string_view text) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Returns false while a view in front takes keys, which leaves the text unhandled.
    if (viewTakingKeys() != nullptr) return false;
    // Typed into a text input reached by Tab: its editing begins first. One
    // that refuses (a field that opens a screen instead) took the key.
    if (View* focused = focusedView(); focused != nullptr && focused->isTextInput() && focused != firstResponder())
        if (!beginEditingFocusedInput()) return true;
    // Walks the responder chain from the first responder; the first responder to insert the text
    // ends the walk.
    for (Responder* r = firstResponder(); r != nullptr; r = r->nextResponder())
        if (r->insertText(text)) return true;
    return false;
}

bool Window::sendDeleteBackward() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Backspace goes nowhere while a front view takes keys.
    if (viewTakingKeys() != nullptr) return false;
    for (Responder* r = firstResponder(); r != nullptr; r = r->nextResponder())
        if (r->deleteBackward()) return true;
    return false;
}

bool Window::sendEditingKey(EditingKey key) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (viewTakingKeys() != nullptr) return false;
    for (Responder* r = firstResponder(); r != nullptr; r = r->nextResponder())
        if (r->pressEditingKey(key)) return true;
    return false;
}

// Scans the direct subviews from last to first, since later subviews lie in front. Hidden ones are
// skipped, and the front-most visible taker wins.
View* Window::viewTakingKeys() const {
    const auto& views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->takesKeysInFront() && !(*it)->isHidden()) return it->get();
    return nullptr;
}

namespace {

void collectTextInputs(View& view, std::vector<View*>& out) {
    // A hidden, disabled or transparent view prunes its whole subtree. Visiting parents before
    // children gives tree order for ties.
    if (view.isHidden() || !view.isUserInteractionEnabled() || view.alpha() < 0.01) return;
    if (view.isTextInput() && view.canBecomeFirstResponder()) out.push_back(&view);
    for (const auto& subview : view.subviews()) collectTextInputs(*subview, out);
}

}  // namespace

// Unlike the focus stops, inputs are sorted as one flat list by their own rects, with no grouping
// by subtree.
std::vector<View*> Window::textInputsInReadingOrder() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    layoutPass();
    std::vector<View*> inputs;
    collectTextInputs(*this, inputs);
    // Only those a tap could reach: not behind an overlay, a sheet, a
    // screen in front, nor scrolled or clipped out of sight.
    struct Placed {
        View* view;
        gfx::Rect rect;
    };
    std::vector<Placed> reachable;
    for (View* input : inputs) {
        gfx::Rect visible = input->visibleRectInWindow();
        if (visible.isEmpty()) continue;
        View* hit = hitTest(visible.center(), nullptr);
        if (hit != nullptr && hit->isDescendantOfView(input))
            reachable.push_back({input, input->convertRectToView(input->bounds(), nullptr)});
    }
    // Lines top to bottom (tops within a point are one line), each left to
    // right; the tree's order settles the rest.
    std::stable_sort(reachable.begin(), reachable.end(), [](const Placed& a, const Placed& b) {
        double ta = std::round(a.rect.minY()), tb = std::round(b.rect.minY());
        if (ta != tb) return ta < tb;
        return a.rect.minX() < b.rect.minX();
    });
    std::vector<View*> out;
    out.reserve(reachable.size());
    for (const auto& placed : reachable) out.push_back(placed.view);
    return out;
}

bool Window::sendKeyCommand(KeyCommand command) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = std::static_pointer_cast<Window>(ref());
    // A view in front takes every command and always reports it handled.
    if (View* front = viewTakingKeys()) {
        auto keepFront = front->ref();
        front->pressKeyCommand(command);
        return true;
    }
    switch (command) {
        case KeyCommand::Return:
            return sendText("\n");
        case KeyCommand::Escape: {
            Responder* first = firstResponder();
            if (first == nullptr) return false;
            auto keepFirst = first->ref();
            return first->tryToPerform(EscapeAction, nullptr);
        }
        case KeyCommand::Tab:
        case KeyCommand::BackTab:
            break;
    }
    std::vector<View*> inputs = textInputsInReadingOrder();
    // With no inputs, Tab returns false, so the key can go elsewhere.
    if (inputs.empty()) return false;
    bool backward = command == KeyCommand::BackTab;
    Responder* current = firstResponder();
    std::size_t count = inputs.size();
    auto at = std::find(inputs.begin(), inputs.end(), current);
    // From none, the first (the last going back); from one, the one after
    // it (before it), round the end. An input that refuses to begin editing
    // is passed over; one that refuses to end keeps the keyboard (each next
    // input asks it again, as a tap on each would).
    std::size_t start = 0;
    if (at != inputs.end()) {
        auto index = static_cast<std::size_t>(at - inputs.begin());
        // With 3 inputs, Tab from index 2 gives start 0, and BackTab from index 0 gives (0+3-1)%3
        // = 2.
        start = backward ? (index + count - 1) % count : (index + 1) % count;
    } else if (backward) {
        start = count - 1;
    }
    // Holds every input alive, since editing callbacks may remove views.
    std::vector<core::Ref<core::Object>> keepInputs;
    for (View* input : inputs) keepInputs.push_back(input->ref());
    for (std::size_t step = 0; step < count; ++step) {
        View* next = inputs[backward ? (start + count - step) % count : (start + step) % count];
        // Stops at the current input, which comes last in the cycle, or at the first input that
        // accepts.
        if (next == current || next->becomeFirstResponder()) break;
    }
    // Tab counts as handled whenever inputs exist, even if the keyboard stays put.
    return true;
}

bool Window::sendKeyAlongChain(const KeyPress& press) {
    // Starts at the focused view rather than the first responder, so a focus reached by Tab takes
    // keys first. The chain ends with the application, which is the window's next responder.
    Responder* start = focusedView();
    if (start == nullptr) start = firstResponder();
    if (start == nullptr) return false;
    auto keepStart = start->ref();
    for (Responder* r = start; r != nullptr; r = r->nextResponder())
        if (r->pressKey(press)) return true;
    return false;
}

namespace {

// Offers `press` to `view`'s tree, front-most and innermost first: to the
// controllers whose root views it holds (`controllers`), or to the views.
// Only what shows and a tap could reach answers.
bool offerKeyTo(Window& window, View& view, const KeyPress& press, bool controllers) {
    // The visibility test is on this view alone: a hidden or transparent view prunes its subtree.
    if (view.isHidden() || view.alpha() < 0.01) return false;
    auto subviews = view.subviews();
    // Subviews are offered in reverse, front-most first, and each subtree before its parent, so
    // the innermost view answers first.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (offerKeyTo(window, **it, press, controllers)) return true;
    // The window itself never answers.
    if (&view == &window) return false;
    ViewController* controller = view.viewController();
    // In the controller pass, only views that report a controller are offered the key.
    if (controllers && controller == nullptr) return false;
    gfx::Rect visible = view.visibleRectInWindow();
    // The view must have a visible part, and the hit test at its centre must land inside its tree,
    // the same reachability as a tap.
    if (visible.isEmpty() || !view.isShownInWindow()) return false;
    View* hit = window.hitTest(visible.center(), nullptr);
    if (hit == nullptr || !hit->isDescendantOfView(&view)) return false;
    if (!controllers) return view.pressKey(press);
    auto keepController = controller->ref();
    return controller->pressKey(press);
}

}  // namespace

bool Window::offerKey(const KeyPress& press) {
    KeyPress offered = press;
    // Works on a copy with offered set, leaving the caller's press unchanged.
    offered.offered = true;
    // The screens first (a player's Space, a pager's arrows, going back),
    // then the views (a list's page keys).
    return offerKeyTo(*this, *this, offered, true) || offerKeyTo(*this, *this, offered, false);
}

bool Window::sendKey(const KeyPress& press) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = std::static_pointer_cast<Window>(ref());
    if (Application::sharedApplication()->isIgnoringInteractionEvents()) return false;
    const bool alt = (press.modifiers & KeyModifierAlt) != 0;
    // A focus a tap could no longer reach (a screen pushed over it, a
    // panel slid away) goes first: the key is for what shows, never for a
    // control out of sight. A text being edited keeps it.
    if (View* focused = focusedView(); focused != nullptr && focused != firstResponder()) {
        // Lays out first, so the reachability test uses current frames.
        layoutPass();
        if (!reachableByFocus(*this, *focused)) setFocusedView(nullptr);
    }
    // An alert or a sheet in front answers alone.
    if (View* front = viewTakingKeys()) {
        auto keepFront = front->ref();
        // The front view sees the raw key first, and only then the mapped command.
        if (front->pressKey(press)) return true;
        switch (press.key) {
            case Key::Tab:
                // The comma expression sends the command and then reports the key as handled.
                return front->pressKeyCommand(KeyCommand::Tab), true;
            case Key::BackTab:
                return front->pressKeyCommand(KeyCommand::BackTab), true;
            case Key::Return:
            case Key::Space:
                if (View* focused = focusedView(); focused != nullptr && focused->isDescendantOfView(front))
                    if (focused->activateFromKeyboard()) return true;
                // A Space that nothing activated is left unhandled instead of becoming Return.
                if (press.key == Key::Space) return false;
                return front->pressKeyCommand(KeyCommand::Return), true;
            case Key::Escape:
            case Key::Back:
                return front->pressKeyCommand(KeyCommand::Escape), true;
            default:
                return false;
        }
    }
    // A text input editing takes the keys that edit.
    Responder* first = firstResponder();
    if (first != nullptr && first->isTextInput()) {
        auto keepFirst = first->ref();
        switch (press.key) {
            case Key::Left:
                // Alt+Left falls through to the back handling below.
                if (alt) break;
                return sendEditingKey(EditingKey::Left), true;
            case Key::Right:
                return sendEditingKey(EditingKey::Right), true;
            case Key::Up:
                return sendEditingKey(EditingKey::Up), true;
            case Key::Down:
                return sendEditingKey(EditingKey::Down), true;
            case Key::Home:
                return sendEditingKey(EditingKey::Home), true;
            case Key::End:
                return sendEditingKey(EditingKey::End), true;
            case Key::Backspace:
                return sendDeleteBackward(), true;
            case Key::Space:
                return sendText(" "), true;
            case Key::Return:
                return sendText("\n"), true;
            default:
                break;
        }
    }
    // Backspace in a text input reached by Tab edits it, as typing does.
    if (press.key == Key::Backspace && press.modifiers == KeyModifierNone)
        if (View* focused = focusedView(); focused != nullptr && focused->isTextInput() && focused != first) {
            auto keepFocused = focused->ref();
            // Handled even when editing cannot begin, so the press does not turn into going back.
            if (beginEditingFocusedInput()) sendDeleteBackward();
            return true;
        }
    // A responder that takes typed text without being a text field (a
    // console, a game) still has Backspace delete; with none, it goes back.
    if (press.key == Key::Backspace && sendDeleteBackward()) return true;
    // The back press has no modifiers and is not marked as offered.
    KeyPress back{Key::Back, KeyModifierNone, false};
    // Backspace with nothing to delete, Alt+Left and Back all go back: along the chain first, then
    // by offering.
    if (press.key == Key::Back || (press.key == Key::Left && alt) || press.key == Key::Backspace)
        return sendKeyAlongChain(back) || offerKey(back);
    // Return and Space press what has the focus, as a tap does.
    if ((press.key == Key::Return || press.key == Key::Space) && press.modifiers == KeyModifierNone)
        if (View* focused = focusedView()) {
            auto keepFocused = focused->ref();
            if (focused->activateFromKeyboard()) return true;
        }
    if (sendKeyAlongChain(press)) return true;
    switch (press.key) {
        case Key::Tab:
        case Key::BackTab:
            // With nothing to reach the key is the host's.
            if (focusStopsInReadingOrder().empty()) return false;
            moveFocus(press.key == Key::Tab);
            return true;
        case Key::Escape: {
            // The Escape action starts at the focused view when there is one, otherwise at the
            // responder that was first when the key arrived.
            Responder* start = focusedView() != nullptr ? static_cast<Responder*>(focusedView()) : first;
            if (start != nullptr) {
                auto keepStart = start->ref();
                if (start->tryToPerform(EscapeAction, nullptr)) return true;
            }
            break;
        }
        default:
            break;
    }
    if (offerKey(press)) return true;
    // An Escape that nothing took is retried as Back.
    if (press.key == Key::Escape) return sendKeyAlongChain(back) || offerKey(back);
    // A Return nothing pressed is a new line to a responder taking text.
    if (press.key == Key::Return && press.modifiers == KeyModifierNone) return sendText("\n");
    return false;
}

// ---- drawing -----------------------------------------------------------------

void Window::layoutPass() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    layoutIfNeeded();
    // Clearing the pending flag lets the next invalidation ask the host for display again.
    displayPending_ = false;
}

void Window::drawInto(gfx::Canvas& canvas, const gfx::Rect& dirtyRect) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Lays out before drawing, so frames are current.
    layoutPass();
    canvas.save();
    // The canvas state is saved so the clip is undone by the restore after the ring.
    canvas.clipToRect(dirtyRect);
    // Only the part of the dirty area inside the window is drawn.
    ViewRenderer::drawContents(*layer(), this, canvas, dirtyRect.intersection(bounds()));
    drawFocusRing(canvas);
    canvas.restore();
}

gfx::ImagePtr Window::snapshotWindow() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    gfx::Rect b = bounds();
    // Draws the whole window into a new canvas at the main screen's scale.
    gfx::Canvas canvas(b.size, Screen::mainScreen()->scale());
    drawInto(canvas, b);
    return canvas.snapshot();
}

void Window::setNeedsDisplayInWindow() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // While the whole window is pending, rect invalidations are not collected (see below).
    wholeDisplayPending_ = true;
    askForDisplay();
}

void Window::setNeedsDisplayInWindowRect(const gfx::Rect& rect) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Empty rects are ignored, and a pending whole-window redraw makes a region unnecessary.
    if (!wholeDisplayPending_ && !rect.isEmpty())
        displayRect_ = displayRect_.isEmpty() ? rect : displayRect_.unionWith(rect);
    askForDisplay();
}

gfx::Rect Window::takeDisplayRect() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Collected regions are made integral and cut to the window; a whole-window redraw gives the
    // full bounds.
    gfx::Rect area = wholeDisplayPending_ ? bounds() : displayRect_.integral().intersection(bounds());
    wholeDisplayPending_ = false;
    displayRect_ = {};
    // Both pending states are reset, so each area is handed out once.
    return area.isEmpty() ? gfx::Rect{} : area;
}

void Window::askForDisplay() {
    // Asks the host once; further invalidations wait until layoutPass clears the flag.
    if (displayPending_) return;
    displayPending_ = true;
    if (Host* host = Host::current()) host->windowNeedsDisplay(*this);
}

// The window ends its responder chain at the shared application.
Responder* Window::nextResponder() const { return Application::sharedApplication().get(); }

void Window::noteAccessibilityTreeChange() {
    // Groups changes made in the same turn into one notification and one increment of the change
    // counter.
    if (accessibilityChangePending_) return;
    accessibilityChangePending_ = true;
    core::WeakRef<core::Object> weak = weakRef();
    core::RunLoop::main().post([weak] {
        // Does nothing if the window is gone before the task runs.
        auto self = std::static_pointer_cast<Window>(weak.lock());
        if (!self) return;
        self->accessibilityChangePending_ = false;
        ++self->accessibilityTreeChanges_;
        core::NotificationCenter::defaultCenter().post(AccessibilityTreeDidChangeNotification, self.get());
    });
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Window, ui::View)
