#pragma once
// ui::AccessibleTree: the toolkit's accessible elements (ui::accessibilityTree)
// as GTK accessible objects, so that the desktop's screen readers read the
// screen the toolkit draws into one drawing area.
//
// GTK 4.8 exports its widgets over AT-SPI itself (roles, names, states,
// extents, children, focus and the events a reader listens to), from each
// widget's accessible role, properties and states. So each element is a
// widget of its own that is never drawn and never takes a pointer: a node
// widget made with the element's role ("accessible-role" at construction),
// named and described with gtk_accessible_update_property, its states with
// gtk_accessible_update_state, allocated at the element's place in the
// screen (so its extents are where the element shows), nested as the
// elements are, under one layer laid over the drawing in the host's
// overlay. The toolkit's focused element holds GTK's keyboard focus (keys
// still reach the host: no node handles any), so the reader hears the focus
// move. An element's action ("activate") taps it as a person would.
//
// sync() brings the widgets in step with the window's tree, changing only
// what differs (a widget made or let go of where an element came or went,
// a name, a value, a state, a place), so GTK tells the reader only what
// changed. The host calls it after each drawn frame and when the window
// says its tree changed (AccessibilityTreeDidChangeNotification).

#include <functional>
#include <memory>

namespace ui {

class Window;

class AccessibleTree {
public:
    // Lays its layer over the drawing in `overlay` (a GtkOverlay*); the
    // elements are those of the window `shownWindow` answers.
    AccessibleTree(void* overlay, std::function<Window*()> shownWindow);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    // Brings the widgets in step with the shown window's elements (none
    // when no window shows).
    void sync();
    // Asks for a sync on the next idle turn of the main loop (once however
    // many times it is asked).
    void syncSoon();
    // How many node widgets stand for elements now (for tests).
    int nodeCount() const;
    // Whether a GtkWidget* is this tree's layer or one of its nodes.
    bool contains(void* widget) const;
    // Runs the action of the element a node widget (GtkWidget*) stands
    // for, as the window shows it now; false when it is gone or has none.
    bool activate(void* nodeWidget);

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

}  // namespace ui
