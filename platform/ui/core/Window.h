#pragma once
// ui::Window: the root of a view tree on screen. It holds the root view
// controller, the first responder and the touches in flight, and it is what
// a host draws and feeds (see Host.h).
//
// Setting the root view controller loads its view, sizes it to the window,
// puts it in the window and sends the controller its appearance calls (will
// appear, then did appear) when the window is visible; a window made visible
// later sends them then. The key window receives text and remote-control
// events.

#include <functional>
#include <map>
#include <string>

#include "platform/ui/core/View.h"

namespace ui {

class ViewController;

class Window : public View {
    CORE_OBJECT(Window)
public:
    Window();
    explicit Window(const gfx::Rect& frame);
    ~Window() override;

    // ---- root view controller and visibility ------------------------------
    const core::Ref<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(const core::Ref<ViewController>& controller);
    void makeKeyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // A window is visible once made visible and not hidden.
    bool isVisible() const { return visible_ && !isHidden(); }

    // ---- first responder --------------------------------------------------
    Responder* firstResponder() const;
    // Ends editing anywhere in the window: the first responder resigns
    // (with `force`, even when it refuses).
    bool endEditing(bool force) override;

    // ---- host entry points (see Host.h) ------------------------------------
    // A touch of the pointer: Began hit-tests `point` (window coordinates);
    // Moved, Ended and Cancelled follow the same touch.
    void sendTouch(TouchPhase phase, gfx::Point point, double timestamp);
    // Delivers an event (touches) to the views and recognisers.
    void sendEvent(const Event& event);
    // Text typed on a keyboard: the first responder's insertText, else up
    // the chain. Answers whether some responder took it.
    bool sendText(std::string_view text);
    bool sendDeleteBackward();
    bool sendEditingKey(EditingKey key);
    // Tab, Shift+Tab, Return and Escape. A view in front that takes the keys
    // (View::takesKeysInFront: an alert, an action sheet, the share sheet)
    // answers them alone. Otherwise Tab and Shift+Tab give the keyboard to
    // the next or the previous of the text inputs (textInputsInReadingOrder,
    // going round; from none, the first or the last), Return is typed ("\n",
    // sendText) and Escape is EscapeAction along the first responder's chain
    // (not taken when nobody answers it). While a view in front takes the keys, sendText,
    // sendDeleteBackward and sendEditingKey reach nobody (they answer false).
    bool sendKeyCommand(KeyCommand command);
    // The front-most subview of the window that takes the keys, or null.
    View* viewTakingKeys() const;
    // The text inputs (Responder::isTextInput) that could take the keyboard
    // now (canBecomeFirstResponder) and that a tap could reach (at the
    // centre of their visible part the hit test finds them), in reading
    // order: top to bottom, then left to right.
    std::vector<View*> textInputsInReadingOrder();
    // Draws the window (laid out first) onto `canvas`, only within `dirtyRect`.
    void drawInto(gfx::Canvas& canvas, const gfx::Rect& dirtyRect);
    // The window's picture at the screen's scale.
    gfx::ImagePtr snapshotWindow();

    // Called by views of this window that changed; the host is asked once
    // until it lays the window out. The whole window is to be drawn again
    // (setNeedsLayout, a layer's geometry or look), or only `rect` (window
    // coordinates: a view whose content alone changed, setNeedsDisplay).
    void setNeedsDisplayInWindow();
    void setNeedsDisplayInWindowRect(const gfx::Rect& rect);
    bool displayPending() const { return displayPending_; }
    // Lays the window out now (what a host does before drawing, and the
    // headless host on the turn after a change) and clears the pending flag.
    void layoutPass();
    // What a host that keeps the last frame draws again (after layoutPass):
    // the area changed since the last call, in whole points of the window's
    // coordinates (all of its bounds after a change of the tree's geometry;
    // empty when nothing changed). The area starts afresh.
    gfx::Rect takeDisplayRect();

    Responder* nextResponder() const override;

    // ---- accessibility (Accessibility.h) -------------------------------------
    // Told by the views when elements came or went, were hidden or shown:
    // the window posts AccessibilityTreeDidChangeNotification once, on the
    // next turn of the run loop, however many changes came meanwhile.
    void noteAccessibilityTreeChange();
    // How many of those notifications the window posted.
    unsigned accessibilityTreeChanges() const { return accessibilityTreeChanges_; }

private:
    friend class Responder;
    friend class View;
    friend class Application;
    void setFirstResponder(Responder* responder);
    void askForDisplay();

    core::Ref<ViewController> rootViewController_;
    core::WeakRef<core::Object> firstResponder_;
    Responder* firstResponderRaw_ = nullptr;
    TouchPtr currentTouch_;
    std::vector<core::Ref<GestureRecognizer>> touchRecognizers_;
    bool viewTouchCancelled_ = false;
    bool visible_ = false;
    bool displayPending_ = false;
    // What takeDisplayRect hands out: all of the window, or the union of
    // the rectangles asked since the last call.
    bool wholeDisplayPending_ = true;
    gfx::Rect displayRect_;
    bool accessibilityChangePending_ = false;
    unsigned accessibilityTreeChanges_ = 0;
};

}  // namespace ui
