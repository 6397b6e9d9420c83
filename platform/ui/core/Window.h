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

// Posted on the default centre, the window its object, each time the
// keyboard focus moves (Window::focusedView), to a view or to none.
inline constexpr const char* WindowFocusedViewDidChangeNotification = "UIWindowFocusedViewDidChangeNotification";

// The focus ring's colour: the accent where it reads at least
// FocusRingContrast:1 against `around` (what surrounds the focused view),
// else the accent lightened, or darkened, as little as that needs.
inline constexpr double FocusRingContrast = 3;
gfx::Color focusRingColor(gfx::Color accent, gfx::Color around);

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

    // ---- keyboard focus ------------------------------------------------------
    // The view the keys go to first (see sendKey), shown with a ring in the
    // accent colour; null when none (a touch that begins outside it, its
    // leaving the window, being hidden or disabled take it away).
    View* focusedView() const;
    // Moves the focus to `view` (null: nowhere) when it can take it
    // (View::canBecomeFocused), scrolling it into sight. A text input
    // focused is the first responder; a text input that refuses to end
    // editing keeps the focus. Answers whether `view` has the focus after.
    bool setFocusedView(View* view);
    // The focus to `view` (null: nowhere) when it can take it, the first
    // responder left as it is: a control of a view in front (an alert's
    // button) takes the focus while a text behind it keeps its editing.
    bool setFocusedViewKeepingEditing(View* view);
    // Tab and Shift+Tab: the focus to the next (previous) stop of
    // focusStopsInReadingOrder, round the end; from none, the first (last).
    // A text input reached so has the focus without editing (its delegate
    // is not asked yet: a field that opens a screen rather than edit opens
    // it only when pressed); Return, Space, a typed character or Backspace
    // begin its editing, as a tap does.
    void moveFocus(bool forward);
    // The views Tab visits, in reading order: each container's groups by
    // where their first stop sits (top to bottom, then left to right), so
    // the bar's buttons, the content and the footer follow one another; a
    // view that does not tab into its subviews (a list) gives its own
    // stops (View::focusStops). Only views a tap could reach now (not
    // behind a sheet or a screen in front), or scrolled out of sight in a
    // scroll view that is.
    std::vector<View*> focusStopsInReadingOrder();
    // The same within `view`'s tree (the view itself first when it takes
    // the focus): what a list gives for its header and its rows.
    std::vector<View*> focusStopsIn(View& view);
    // Whether the keys could reach `view` now, as the stops above: a tap at
    // its visible part's centre finds it, or it is scrolled out of sight in
    // a scroll view a tap finds.
    bool isReachableByFocus(View& view);

    // ---- keys ---------------------------------------------------------------
    // A key from the host. An alert or a sheet in front answers Tab,
    // Return and Escape alone (pressKeyCommand). Otherwise: a text input
    // that is first responder takes the editing keys and Space as text;
    // the focused view (or the first responder) and its chain get the key
    // (Responder::pressKey); Return and Space not taken press the focused
    // view (View::activateFromKeyboard); Tab moves the focus; Escape is
    // EscapeAction along the chain; then the key is offered to the views
    // and controllers shown, front-most first (KeyPress::offered); last,
    // Escape, Alt+Left and Backspace not taken become Key::Back, sent the
    // same way. Answers whether someone took it.
    bool sendKey(const KeyPress& press);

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
    void focusedViewLeft();
    void assignFocus(View* view);
    bool focusView(View* view, bool beginEditing);
    // The focused text input that is not editing yet, asked to begin: the
    // keys that edit begin it. Whether it is editing now.
    bool beginEditingFocusedInput();
    void focusChanged();
    void drawFocusRing(gfx::Canvas& canvas);
    bool sendKeyAlongChain(const KeyPress& press);
    bool offerKey(const KeyPress& press);

    core::Ref<ViewController> rootViewController_;
    core::WeakRef<core::Object> firstResponder_;
    Responder* firstResponderRaw_ = nullptr;
    core::WeakRef<core::Object> focused_;
    View* focusedRaw_ = nullptr;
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
