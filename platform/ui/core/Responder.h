#pragma once
// ui::Responder: an object on the responder chain. Views, view controllers,
// windows and the application are responders.
//
// The chain: a view's next responder is its view controller when it is a
// controller's root view, else its superview; a controller's is its view's
// superview (or its parent or presenting controller when its view is not
// placed); a window's is the application; the application ends the chain.
//
// The first responder is kept by the window: becomeFirstResponder asks
// canBecomeFirstResponder, then makes the current first responder resign
// (which it may refuse), and only then takes over. Text typed by the host and
// remote-control events go to the key window's first responder; what it does
// not handle travels up the chain.
//
// Actions are sent by name ("playPause:"). A class makes its actions known
// with ui::registerAction (see Action.h); an action with no target starts at
// the first responder (or the sender when there is none) and travels up the
// chain to the first object whose class answers it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"
#include "platform/ui/core/Event.h"

namespace ui {

class Window;

// Keys that edit without typing a character: Ctrl+A (select all), Delete,
// the arrows, Home and End.
enum class EditingKey : int { SelectAll, DeleteForward, Left, Right, Up, Down, Home, End };

// Keys that a window answers as a whole (Window::sendKeyCommand): Tab and
// Shift+Tab move the keyboard between the text inputs; Return and Escape
// answer a sheet or an alert in front (its default and its cancel button);
// with none, Escape is the action EscapeAction along the first responder's
// chain, which a screen answers to cancel what it has open.
enum class KeyCommand : int { Tab, BackTab, Return, Escape };
inline constexpr const char* EscapeAction = "cancelWithEscape:";

// A key pressed, as the window hands it to the focused view's chain
// (Responder::pressKey, Window::sendKey). Back is no key of its own: the
// window makes it of Escape, Alt+Left and Backspace that nothing before
// took ("go back one screen"); Menu is F10 or the menu key.
enum class Key : int {
    Tab,
    BackTab,
    Return,
    Escape,
    Space,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    PageUp,
    PageDown,
    Home,
    End,
    Menu,
    Back,
};
enum KeyModifiers : unsigned {
    KeyModifierNone = 0,
    KeyModifierShift = 1u << 0,
    KeyModifierControl = 1u << 1,
    KeyModifierAlt = 1u << 2
};
struct KeyPress {
    Key key = Key::Return;
    unsigned modifiers = KeyModifierNone;
    // Offered to the screen at large (Window::sendKey's second round: no
    // focused view took it), rather than to the focus and its chain.
    bool offered = false;
};

class Responder : public core::Object {
    CORE_OBJECT(Responder)
public:
    Responder() = default;

    // The next object of the chain, or null at its end.
    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Answers whether this object is the first responder afterwards.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Called once this object stopped being its window's first responder,
    // whatever the way (it resigned, another took over, it left the window,
    // editing was ended by force). Text inputs end their editing here.
    virtual void didLoseFirstResponder() {}

    // The window whose first responder this object would be: the view's
    // window, the controller's view's window.
    virtual Window* responderWindow() const { return nullptr; }

    // Touches (see Event.h). The defaults pass them on to the next responder.
    virtual void touchesBegan(const std::vector<TouchPtr>& touches, const Event& event);
    virtual void touchesMoved(const std::vector<TouchPtr>& touches, const Event& event);
    virtual void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event);
    virtual void touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event);

    // A remote-control event; the default passes it to the next responder.
    virtual void remoteControlReceivedWithEvent(const Event& event);

    // Text input from the host's keyboard. Answers whether the text was taken;
    // the defaults take nothing (and the window then offers it up the chain).
    virtual bool insertText(std::string_view text);
    virtual bool deleteBackward();
    virtual bool pressEditingKey(EditingKey key);
    // Whether this responder is a text input (a text field, an editable
    // text view): Tab and Shift+Tab move the keyboard among those.
    virtual bool isTextInput() const { return false; }
    // A key (see KeyPress). The window hands it to the focused view, then
    // up its chain, then offers it to the views and controllers shown
    // (front-most first, `offered` set). Answers whether it was taken; the
    // default takes nothing.
    virtual bool pressKey(const KeyPress& press) { return false; }

    // Called on each object of an interface file once every object of the
    // file is made and connected.
    virtual void awakeFromNib() {}

    // Whether this object's class answers `action` (see Action.h).
    bool respondsToAction(std::string_view action) const;
    // Sends `action` to this object with `sender`; false when it does not answer it.
    bool performAction(std::string_view action, core::Object* sender);
    // The first object of the chain from here (this one included) that answers `action`.
    Responder* targetForAction(std::string_view action) const;
    // Sends `action` to the first object of the chain from here that answers it.
    bool tryToPerform(std::string_view action, core::Object* sender);
};

}  // namespace ui
