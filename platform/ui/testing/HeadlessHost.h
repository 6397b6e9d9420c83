#pragma once
// ui::HeadlessHost: the host of tests and tools. It needs no display: the
// screen is fixed (a phone of 375x667 points at scale 2 unless told), the
// window is laid out on the run loop when something changed, and drawing
// happens only when asked (snapshots).
//
// A host made while another is installed stands in for it until it goes.
// It starts a fresh application (Application::resetSharedApplication), with
// no animations pending and the appearance defaults cleared, and it brings
// the test drivers:
//
//   ui::HeadlessHost host;
//   auto window = host.makeWindow(rootController);      // key and visible
//   host.tap(*button);                                   // down and up at its centre
//   host.typeText("hello"); host.pressReturn();
//   host.pressKey(ui::KeyCommand::Tab);                  // the next text input takes the keyboard
//   host.finishAnimations();
//   std::string json = host.dumpTree();                  // the key window's tree
//   host.snapshotToPNG(*window, path);

#include <memory>
#include <string>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Value.h"
#include "platform/gfx/Image.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/core/Host.h"
#include "platform/ui/core/Responder.h"

namespace ui {

class View;
class ViewController;
class Window;

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(ScreenConfiguration screen = ScreenConfiguration::phone());
    ~HeadlessHost() override;

    ScreenConfiguration screenConfiguration() const override { return screen_; }
    void windowNeedsDisplay(Window& window) override;
    // How many redraws were asked for (coalesced until the next layout turn).
    int displayRequests() const { return displayRequests_; }

    // A window of the screen's size showing `root`, made key and visible.
    core::Ref<Window> makeWindow(const core::Ref<ViewController>& root);

    // ---- drivers -----------------------------------------------------------
    // A touch down and up at the centre of `view`'s visible part (window
    // coordinates). Answers whether the touch went to `view` or one of its
    // descendants (false when something covers it, it is hidden or it takes
    // no touches).
    bool tap(View& view);
    bool tapAt(gfx::Point windowPoint, Window* window = nullptr);
    // A touch that goes down at `from`, moves to `to` in `steps` moves of
    // 1/60 s each, then lifts (window coordinates): touchDown, touchMove,
    // touchUp.
    void drag(gfx::Point from, gfx::Point to, int steps = 10, Window* window = nullptr);
    // A touch held between calls: down at `from`, moved to where it is
    // going (in steps of 1/60 s), lifted where it last was (window
    // coordinates). One at a time; moving or lifting none does nothing.
    void touchDown(gfx::Point from, Window* window = nullptr);
    void touchMove(gfx::Point to, int steps = 10);
    void touchUp();
    // A drag across `view` in `direction` (SwipeDirection), 120 points long.
    void swipe(View& view, SwipeDirection direction);
    // Scrolls `view` by dragging against the offset (a drag from its centre
    // by -offset).
    void scroll(View& view, gfx::Point offset);
    // Text typed on the keyboard, to the key window's first responder.
    bool typeText(std::string_view text);
    // Tab, Shift+Tab, Return or Escape, as the window host sends them
    // (Window::sendKeyCommand: an alert in front answers them, Tab moves
    // the keyboard between the text inputs, Return is typed).
    bool pressKey(KeyCommand command);
    bool pressReturn() { return pressKey(KeyCommand::Return); }
    // Any key as the window host sends it (Window::sendKey: the focus and
    // its chain, the screen, going back); answers whether it was taken.
    bool press(Key key, unsigned modifiers = KeyModifierNone);
    // The key window's focused view, or null.
    View* focusedView() const;
    bool pressBackspace();
    // A key that edits without typing (Ctrl+A, Delete, an arrow, Home, End).
    bool pressEditingKey(EditingKey key);
    // Runs every pending animation completion now.
    std::size_t finishAnimations();
    // Lays out the key window (what the host does on the next turn).
    void layout();

    // The tree of `view` (the key window when null) as a value and as JSON:
    // {"class", "frame": [x, y, w, h] in the superview's coordinates,
    //  "hidden", "alpha", "enabled" for controls, "text"/"title"/"image"
    //  where the view has them,
    //  "subviews": [...]}.
    core::Value treeOf(const View* view = nullptr);
    std::string dumpTree(const View* view = nullptr);
    // The picture of `view` (the key window when null) at the screen's scale.
    gfx::ImagePtr snapshot(View* view = nullptr);
    core::ErrorPtr snapshotToPNG(View* view, const std::string& path);

private:
    Window* targetWindow(Window* window) const;
    ScreenConfiguration screen_;
    int displayRequests_ = 0;
    double clockOffset_ = 0;
    std::shared_ptr<bool> alive_;
    Host* previous_ = nullptr;
    std::weak_ptr<Window> touchWindow_;
    bool touching_ = false;
    gfx::Point touchAt_{};
    double touchTime_ = 0;
};

}  // namespace ui
