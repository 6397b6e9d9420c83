/*
 * Implements the display-free test host, which is installed as the current host while it lives.
 * The constructor installs it and resets the shared application, animator, appearance and
 * keyboard; the destructor puts back the host it replaced. Redraw requests become layout passes
 * posted to the main run loop. Touch drivers send Began, Moved and Ended touches to a window,
 * stamped with the monotonic clock. A held touch keeps its window, point and time in members that
 * touchDown sets and touchMove and touchUp read, so they must come in that order; drag, swipe and
 * scroll are built from them.
 */
#include "platform/ui/testing/HeadlessHost.h"

#include <cmath>
#include <utility>

#include "platform/core/threads/Clock.h"
#include "platform/core/formats/JSON.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/core/MainThread.h"

namespace ui {

HeadlessHost::HeadlessHost(ScreenConfiguration screen)
    : screen_(std::move(screen)), alive_(std::make_shared<bool>(true)) {
    // Saved before installing this host, so the destructor can put it back.
    previous_ = Host::current();
    Host::install(this);
    Application::resetSharedApplication();
    Animator::shared().reset();
    Appearance::resetAll();
    Keyboard::shared().reset();
}

HeadlessHost::~HeadlessHost() {
    *alive_ = false;
    Animator::shared().reset();
    Keyboard::shared().reset();
    // Restores the previous host only while this one is still installed, so a host made later and
    // still in place is not pushed out.
    if (Host::current() == this) Host::install(previous_);
    // The windows and controllers of this host go with its application.
    Application::resetSharedApplication();
}

void HeadlessHost::windowNeedsDisplay(Window& window) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Each call is counted and posts its own layout pass.
    ++displayRequests_;
    // Nothing is shown: the redraw is a layout pass on the next turn.
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<core::Object> weakWindow = window.weakRef();
    core::RunLoop::main().post([alive, weakWindow] {
        // The host owns the flag, so once the host is destroyed the weak pointer has expired and
        // the queued pass is skipped; the window is held weakly too, so a window released in the
        // meantime is not laid out.
        if (alive.expired()) return;
        if (auto w = std::static_pointer_cast<Window>(weakWindow.lock())) w->layoutPass();
    });
}

core::Ref<Window> HeadlessHost::makeWindow(const core::Ref<ViewController>& root) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // The window's frame starts at the origin and has the screen configuration's size.
    auto window = std::make_shared<Window>(gfx::Rect{0, 0, screen_.size.width, screen_.size.height});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Lays out at once, so frames are valid before the first run-loop turn.
    window->layoutPass();
    return window;
}

Window* HeadlessHost::targetWindow(Window* window) const {
    // A null window means the key window, which may itself be null when none is key.
    return window != nullptr ? window : Application::sharedApplication()->keyWindow();
}

namespace {

double now() { return core::Clock::current()->monotonicSeconds(); }

}  // namespace

// The result is worked out before the tap is sent, and the tap is sent even when it misses, so
// whatever covers the view gets the touch, as it would from a finger.
bool HeadlessHost::tap(View& view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* window = view.window();
    if (window == nullptr) return false;
    // Layout first, so the visible rect reflects current frames.
    window->layoutPass();
    // The centre of the part of the view inside each clipping ancestor and the window.
    gfx::Rect inWindow = view.visibleRectInWindow();
    // When nothing of the view lies inside its clipping ancestors and the window, no touch is sent
    // at all.
    if (inWindow.isEmpty()) return false;
    gfx::Point point = inWindow.center();
    View* hit = window->hitTest(point, nullptr);
    bool reaches = hit != nullptr && hit->isDescendantOfView(&view);
    tapAt(point, window);
    return reaches;
}

bool HeadlessHost::tapAt(gfx::Point point, Window* window) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    window = targetWindow(window);
    if (window == nullptr) return false;
    // A strong reference keeps the window alive if handling the touch releases it elsewhere.
    auto keep = window->ref();
    window->layoutPass();
    double t = now();
    window->sendTouch(TouchPhase::Began, point, t);
    // Ends 0.05 s after it began, at the same point.
    window->sendTouch(TouchPhase::Ended, point, t + 0.05);
    return true;
}

void HeadlessHost::drag(gfx::Point from, gfx::Point to, int steps, Window* window) {
    touchDown(from, window);
    touchMove(to, steps);
    touchUp();
}

void HeadlessHost::touchDown(gfx::Point from, Window* window) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    window = targetWindow(window);
    // A second touchDown while a touch is held is ignored.
    if (window == nullptr || touching_) return;
    touching_ = true;
    // Held weakly, so the host does not keep the window alive; touchMove and touchUp lock it.
    touchWindow_ = std::static_pointer_cast<Window>(window->ref());
    window->layoutPass();
    touchAt_ = from;
    touchTime_ = now();
    window->sendTouch(TouchPhase::Began, from, touchTime_);
}

void HeadlessHost::touchMove(gfx::Point to, int steps) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto keep = touchWindow_.lock();
    if (!touching_ || !keep) return;
    // Steps below 1 become a single move straight to `to`.
    steps = std::max(1, steps);
    gfx::Point from = touchAt_;
    // The move starts now (the touch may have been held a while) and takes
    // 1/60 s a step, however long its delivery takes.
    const double start = std::max(touchTime_, now());
    for (int i = 1; i <= steps; ++i) {
        double k = static_cast<double>(i) / steps;
        // From (0,0) to (30,0) in 3 steps gives (10,0), (20,0), (30,0) at start plus 1/60, 2/60
        // and 3/60 s.
        touchAt_ = {from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
        touchTime_ = start + i / 60.0;
        keep->sendTouch(TouchPhase::Moved, touchAt_, touchTime_);
    }
}

void HeadlessHost::touchUp() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    auto window = touchWindow_.lock();
    // Cleared even when the window has gone, so the next touchDown can begin.
    bool touching = std::exchange(touching_, false);
    if (!touching || !window) return;
    // The lift is at least 1/60 s after the last move.
    window->sendTouch(TouchPhase::Ended, touchAt_, std::max(touchTime_ + 1 / 60.0, now()));
}

void HeadlessHost::swipe(View& view, SwipeDirection direction) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* window = view.window();
    if (window == nullptr) return;
    // The centre of the view's rect in window coordinates, clipped to the window; the swipe runs
    // 60 points each side of it, in 6 steps.
    gfx::Point c = view.convertRectToView(view.bounds(), nullptr).intersection(window->bounds()).center();
    constexpr double half = 60;
    gfx::Point from = c, to = c;
    switch (direction) {
        case SwipeDirectionRight:
            from.x -= half, to.x += half;
            break;
        case SwipeDirectionLeft:
            from.x += half, to.x -= half;
            break;
        case SwipeDirectionUp:
            from.y += half, to.y -= half;
            break;
        case SwipeDirectionDown:
            from.y -= half, to.y += half;
            break;
    }
    drag(from, to, 6, window);
}

void HeadlessHost::scroll(View& view, gfx::Point offset) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* window = view.window();
    if (window == nullptr) return;
    gfx::Point c = view.convertRectToView(view.bounds(), nullptr).intersection(window->bounds()).center();
    // The finger moves against the offset: an offset of (0,100) drags from the centre to 100
    // points above it.
    drag(c, {c.x - offset.x, c.y - offset.y}, 10, window);
}

bool HeadlessHost::typeText(std::string_view text) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    // Keyboard drivers always go to the key window; with none they answer false.
    Window* window = targetWindow(nullptr);
    return window != nullptr && window->sendText(text);
}

bool HeadlessHost::pressKey(KeyCommand command) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* window = targetWindow(nullptr);
    return window != nullptr && window->sendKeyCommand(command);
}

bool HeadlessHost::press(Key key, unsigned modifiers) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* window = targetWindow(nullptr);
    return window != nullptr && window->sendKey({key, modifiers, false});
}

View* HeadlessHost::focusedView() const {
    Window* window = targetWindow(nullptr);
    return window != nullptr ? window->focusedView() : nullptr;
}

bool HeadlessHost::pressBackspace() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* window = targetWindow(nullptr);
    return window != nullptr && window->sendDeleteBackward();
}

bool HeadlessHost::pressEditingKey(EditingKey key) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    Window* window = targetWindow(nullptr);
    return window != nullptr && window->sendEditingKey(key);
}

std::size_t HeadlessHost::finishAnimations() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    return Animator::shared().finishAll();
}

void HeadlessHost::layout() {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (Window* window = targetWindow(nullptr)) window->layoutPass();
}

core::Value HeadlessHost::treeOf(const View* view) {
    if (view == nullptr) view = targetWindow(nullptr);
    // With no view given and no key window, the result is an empty value.
    if (view == nullptr) return core::Value();
    // Lays out the view's window so the frames written are current.
    if (Window* window = view->window()) window->layoutPass();
    core::Dictionary out;
    out.set("class", view->className());
    gfx::Rect f = view->frame();
    out.set("frame", core::Array{f.origin.x, f.origin.y, f.size.width, f.size.height});
    out.set("hidden", view->isHidden());
    out.set("alpha", view->alpha());
    if (const auto* control = dynamic_cast<const Control*>(view)) out.set("enabled", control->isEnabled());
    view->describeForDump(out);
    if (!view->subviews().empty()) {
        core::Array subviews;
        // A navigation bar's hairline is part of the bar's look, not content.
        const auto* bar = dynamic_cast<const NavigationBar*>(view);
        for (const auto& subview : view->subviews())
            if (!bar || subview.get() != static_cast<const View*>(bar->hairlineView()))
                subviews.push_back(treeOf(subview.get()));
        // The "subviews" key is left out when every child was skipped.
        if (!subviews.empty()) out.set("subviews", std::move(subviews));
    }
    return core::Value(std::move(out));
}

std::string HeadlessHost::dumpTree(const View* view) { return core::JSON::write(treeOf(view)); }

gfx::ImagePtr HeadlessHost::snapshot(View* view) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    if (view == nullptr) {
        Window* window = targetWindow(nullptr);
        return window != nullptr ? window->snapshotWindow() : nullptr;
    }
    // A window uses its own window snapshot; any other view is drawn at the screen's scale.
    if (auto* window = dynamic_cast<Window*>(view)) return window->snapshotWindow();
    return view->snapshot(screen_.scale);
}

core::ErrorPtr HeadlessHost::snapshotToPNG(View* view, const std::string& path) {
    CORE_CHECK_THREAD(ui::mainThreadChecker());
    gfx::ImagePtr image = snapshot(view);
    // Reached when there is no key window to picture; nothing is written.
    if (!image) return core::Error::make("ui.HeadlessHost", 1, "nothing to snapshot");
    return image->writePNG(path);
}

}  // namespace ui
