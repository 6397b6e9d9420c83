#pragma once
// What a screen reader is told about a window: the toolkit's views as
// accessible elements, each with its role, name, value, states and place.
//
// Every view answers for itself (View::accessibilityRole, ...Name, ...Value,
// ...States; the toolkit's controls, texts, lists, sheets and web view say
// what they are and what they show); a screen only adds what the toolkit
// cannot guess: the name of a picture button or a picture
// (View::setAccessibilityLabel, or the `accessibilityLabel` attribute of an
// interface file), a row's summary, a role it means (a heading), or that a
// view is decoration (setAccessibilityHidden).
//
// accessibilityTree(window) walks what the window shows now: hidden and
// transparent views, views scrolled out of sight and what lies behind an
// alert or a sheet in front are left out; a view that is no element (plain
// containers, unnamed pictures) hands its elements to its nearest element
// ancestor; a control is one element (its title label and picture are its
// name, not elements of their own); a row's texts make its name when the
// screen gives none. The window host turns the tree into the desktop's
// accessible objects (platform/uiwindow), and the tests read it directly.
//
// The window posts AccessibilityTreeDidChangeNotification (object: the
// window) once per turn of the run loop in which views came or went, were
// hidden or shown (a push, the side panel, an alert, a list loading more).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Geometry.h"

namespace ui {

class View;
class Window;

enum class AccessibilityRole : int {
    None = 0,  // no element of its own
    Group,
    Button,
    ToggleButton,
    Switch,
    Label,
    Heading,
    TextField,
    PasswordField,
    Slider,
    ProgressBar,
    List,
    ListItem,
    Image,
    TabList,
    Tab,
    ToolBar,
    Alert,
    Dialog,
    WebDocument,
    Link,
};

// The states of an element (bits).
enum AccessibilityState : unsigned {
    AccessibilityStateNone = 0,
    AccessibilityStateFocused = 1u << 0,
    AccessibilityStateSelected = 1u << 1,
    AccessibilityStateChecked = 1u << 2,
    AccessibilityStateDisabled = 1u << 3,
    AccessibilityStateBusy = 1u << 4,
    AccessibilityStateFocusable = 1u << 5,
};

// The English name of a role ("button", "list item", ...): for logs and tests.
const char* accessibilityRoleName(AccessibilityRole role);
// The role a name gives, for interface files ("heading"); None otherwise.
AccessibilityRole accessibilityRoleFromName(std::string_view name);

struct AccessibilityNode {
    // The view the element stands for (null for the window's root), and,
    // for the parts a view draws itself (a bar's title, a segment), the
    // part's number from 1 (0: the view itself).
    View* view = nullptr;
    int part = 0;
    AccessibilityRole role = AccessibilityRole::None;
    std::string name;
    // A field's text, a slider's value in words, the text of a text.
    std::string value;
    unsigned states = AccessibilityStateNone;
    // A slider's range and value.
    double minimum = 0, maximum = 0, current = 0;
    // Where it is, in the window's coordinates (what is visible of it).
    gfx::Rect frame;
    std::vector<AccessibilityNode> children;

    bool has(unsigned state) const { return (states & state) != 0; }
    // Whether a person acts on it (a button, a field, a row, a tab, ...).
    bool isControl() const;
    // The first node, depth first, for which `match` is true; null when none.
    template <typename Match>
    const AccessibilityNode* find(const Match& match) const {
        if (match(*this)) return this;
        for (const AccessibilityNode& child : children)
            if (const AccessibilityNode* found = child.find(match)) return found;
        return nullptr;
    }
    // Every node of the tree, depth first (this one first).
    std::vector<const AccessibilityNode*> flatten() const;
    // One line per node, indented: `role "name" [value] {states}`.
    std::string describe() const;
};

// The window's elements as a screen reader is told them (the root stands
// for the window: role None, no view).
AccessibilityNode accessibilityTree(Window& window);
// A part a view draws itself, as that view adds it (appendAccessibilityParts).
AccessibilityNode accessibilityPart(const View& view, int part, AccessibilityRole role, std::string name,
                                    const gfx::Rect& rectInView);

// The texts a view shows inside it, in order, joined by ", " (a row's name
// when the screen gives none).
std::string accessibilityTexts(const View& view);
// The text that names a control beside it: a label of its superview on its
// line before it, else just above it; empty when none.
std::string accessibilityNeighbourLabel(const View& view);

// What a screen reader asks of an element: its action ("press", "open",
// "select" for a tab), run as a person's tap at its visible centre (or the
// view's own answer). False when it has none or is not shown.
bool accessibilityActivate(Window& window, const AccessibilityNode& node);

inline constexpr const char* AccessibilityTreeDidChangeNotification = "UIAccessibilityTreeDidChangeNotification";

}  // namespace ui
