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

namespace ui {

Window::Window() : Window(Screen::mainScreen()->bounds()) {}

Window::Window(const gfx::Rect& frame) : View(frame) { window_ = this; }

Window::~Window() {
    if (Application::sharedApplication()) Application::sharedApplication()->windowGone(this);
}

void Window::setRootViewController(const core::Ref<ViewController>& controller) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (controller == rootViewController_) return;
    auto old = rootViewController_;
    if (old && old->isViewLoaded() && old->view()->superview() == this) old->view()->removeFromSuperview();
    rootViewController_ = controller;
    if (!controller) return;
    const core::Ref<View>& view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Adding the view sends the appearance calls when the window is visible.
    addSubview(view);
}

void Window::makeKeyWindow() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto& app = Application::sharedApplication();
    app->windowBecameKey(this);
    if (Host* host = Host::current()) host->windowDidBecomeKey(*this);
}

void Window::makeKeyAndVisible() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    bool wasVisible = isVisible();
    visible_ = true;
    setHidden(false);
    Application::sharedApplication()->windowBecameVisible(this);
    makeKeyWindow();
    if (!wasVisible) {
        if (Host* host = Host::current()) host->windowVisibilityChanged(*this);
        if (rootViewController_ && !rootViewController_->isViewVisible() && rootViewController_->isViewLoaded() &&
            rootViewController_->view()->superview() == this) {
            rootViewController_->beginAppearanceTransition(true, false);
            rootViewController_->endAppearanceTransition();
        }
    }
    setNeedsDisplayInWindow();
}

bool Window::isKeyWindow() const { return Application::sharedApplication()->keyWindow() == this; }

Responder* Window::firstResponder() const {
    if (firstResponderRaw_ == nullptr || firstResponder_.expired()) return nullptr;
    return firstResponderRaw_;
}

void Window::setFirstResponder(Responder* responder) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Responder* old = firstResponder();
    auto keepOld = old != nullptr ? old->ref() : nullptr;
    firstResponderRaw_ = responder;
    firstResponder_ = responder != nullptr ? responder->weakRef() : core::WeakRef<core::Object>();
    if (old != nullptr && old != responder) old->didLoseFirstResponder();
}

bool Window::endEditing(bool force) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Responder* responder = firstResponder();
    if (responder == nullptr) return true;
    if (responder->resignFirstResponder()) return true;
    if (force) {
        setFirstResponder(nullptr);
        return true;
    }
    return false;
}

// ---- touches -------------------------------------------------------------------

void Window::sendTouch(TouchPhase phase, gfx::Point point, double timestamp) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (phase == TouchPhase::Began) {
        currentTouch_ = std::make_shared<Touch>();
        currentTouch_->previousWindowLocation = point;
        View* hit = hitTest(point, nullptr);
        if (hit != nullptr) currentTouch_->view = std::static_pointer_cast<View>(hit->ref());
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
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) currentTouch_.reset();
}

void Window::sendEvent(const Event& event) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (event.type != EventType::Touches || event.touches.empty()) return;
    if (Application::sharedApplication()->isIgnoringInteractionEvents()) return;
    auto keep = std::static_pointer_cast<Window>(ref());
    const TouchPtr& touch = event.touches.front();
    auto view = touch->view.lock();

    if (touch->phase == TouchPhase::Began) {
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

    auto recognizers = touchRecognizers_;
    for (const auto& recognizer : recognizers) {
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
    bool recognized = std::any_of(recognizers.begin(), recognizers.end(), [](const auto& r) {
        auto s = r->state();
        return r->cancelsTouchesInView() &&
               (s == GestureRecognizerState::Began || s == GestureRecognizerState::Changed ||
                s == GestureRecognizerState::Ended);
    });

    if (view) {
        std::vector<TouchPtr> touches{touch};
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

    if (touch->phase == TouchPhase::Ended || touch->phase == TouchPhase::Cancelled) {
        for (const auto& recognizer : recognizers) recognizer->finishTouch();
        touchRecognizers_.clear();
    }
}

// ---- keys --------------------------------------------------------------------

bool Window::sendText(std::string_view text) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (viewTakingKeys() != nullptr) return false;
    for (Responder* r = firstResponder(); r != nullptr; r = r->nextResponder())
        if (r->insertText(text)) return true;
    return false;
}

bool Window::sendDeleteBackward() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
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

View* Window::viewTakingKeys() const {
    const auto& views = subviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if ((*it)->takesKeysInFront() && !(*it)->isHidden()) return it->get();
    return nullptr;
}

namespace {

void collectTextInputs(View& view, std::vector<View*>& out) {
    if (view.isHidden() || !view.isUserInteractionEnabled() || view.alpha() < 0.01) return;
    if (view.isTextInput() && view.canBecomeFirstResponder()) out.push_back(&view);
    for (const auto& subview : view.subviews()) collectTextInputs(*subview, out);
}

}  // namespace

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
        start = backward ? (index + count - 1) % count : (index + 1) % count;
    } else if (backward) {
        start = count - 1;
    }
    std::vector<core::Ref<core::Object>> keepInputs;
    for (View* input : inputs) keepInputs.push_back(input->ref());
    for (std::size_t step = 0; step < count; ++step) {
        View* next = inputs[backward ? (start + count - step) % count : (start + step) % count];
        if (next == current || next->becomeFirstResponder()) break;
    }
    return true;
}

// ---- drawing -----------------------------------------------------------------

void Window::layoutPass() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    layoutIfNeeded();
    displayPending_ = false;
}

void Window::drawInto(gfx::Canvas& canvas, const gfx::Rect& dirtyRect) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    layoutPass();
    canvas.save();
    canvas.clipToRect(dirtyRect);
    ViewRenderer::drawContents(*layer(), this, canvas, dirtyRect.intersection(bounds()));
    canvas.restore();
}

gfx::ImagePtr Window::snapshotWindow() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    gfx::Rect b = bounds();
    gfx::Canvas canvas(b.size, Screen::mainScreen()->scale());
    drawInto(canvas, b);
    return canvas.snapshot();
}

void Window::setNeedsDisplayInWindow() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    wholeDisplayPending_ = true;
    askForDisplay();
}

void Window::setNeedsDisplayInWindowRect(const gfx::Rect& rect) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (!wholeDisplayPending_ && !rect.isEmpty())
        displayRect_ = displayRect_.isEmpty() ? rect : displayRect_.unionWith(rect);
    askForDisplay();
}

gfx::Rect Window::takeDisplayRect() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    gfx::Rect area = wholeDisplayPending_ ? bounds() : displayRect_.integral().intersection(bounds());
    wholeDisplayPending_ = false;
    displayRect_ = {};
    return area.isEmpty() ? gfx::Rect{} : area;
}

void Window::askForDisplay() {
    if (displayPending_) return;
    displayPending_ = true;
    if (Host* host = Host::current()) host->windowNeedsDisplay(*this);
}

Responder* Window::nextResponder() const { return Application::sharedApplication().get(); }

void Window::noteAccessibilityTreeChange() {
    if (accessibilityChangePending_) return;
    accessibilityChangePending_ = true;
    core::WeakRef<core::Object> weak = weakRef();
    core::RunLoop::main().post([weak] {
        auto self = std::static_pointer_cast<Window>(weak.lock());
        if (!self) return;
        self->accessibilityChangePending_ = false;
        ++self->accessibilityTreeChanges_;
        core::NotificationCenter::defaultCenter().post(AccessibilityTreeDidChangeNotification, self.get());
    });
}

}  // namespace ui

CORE_DEFINE_CLASS(ui::Window, ui::View)
