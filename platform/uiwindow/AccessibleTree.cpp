/*
 * Mirrors the shown window's accessibility tree as a tree of invisible, untargetable GTK widgets
 * in a layer over the drawing, so GTK's accessibility exposes each element with a role, name,
 * states and an on-screen place. Notifications about tree or focus changes call syncSoon, which
 * coalesces them into one low-priority idle pass. That pass lays the window out, builds the tree,
 * and reconciles it with the existing nodes, reusing a node when view, part and role match and
 * pushing only what changed since it last told GTK. It then allocates the widgets and moves GTK's
 * focus to the focused element. A reader's "node.activate" action maps the widget back to a
 * freshly built element and runs its activation.
 */
#include "platform/uiwindow/AccessibleTree.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

// ---- the node widget: never drawn, never picked, its children at their places ----

extern "C" {

// Instance layout of the node widget; code elsewhere casts a GtkWidget pointer straight to it, so
// the GtkWidget must stay the first member.
typedef struct _KestrelAccessibleNode {
    GtkWidget parent_instance;
    // Where it lies in its parent node, in points.
    GdkRectangle place;
    // The host's tree and the element it stands for (for its action).
    void* tree;
} KestrelAccessibleNode;

typedef struct _KestrelAccessibleNodeClass {
    GtkWidgetClass parent_class;
} KestrelAccessibleNodeClass;

// Declared with C linkage for G_DEFINE_TYPE below, which defines it and registers the type on
// first call.
GType kestrel_accessible_node_get_type(void);

}  // extern "C"

// Generates kestrel_accessible_node_get_type and kestrel_accessible_node_parent_class (used by
// dispose), and expects the class_init and init functions defined below.
G_DEFINE_TYPE(KestrelAccessibleNode, kestrel_accessible_node, GTK_TYPE_WIDGET)

namespace ui {
namespace {
// Declared ahead because the action callback below needs it before AccessibleTree::Native is
// complete.
void activateNode(GtkWidget* widget);
}
}  // namespace ui

// Asks for no size at all; a baseline of -1 means the widget has none, so parents never enlarge or
// align around it.
static void kestrel_accessible_node_measure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural,
                                            int* minimumBaseline, int* naturalBaseline) {
    *minimum = *natural = 0;
    *minimumBaseline = *naturalBaseline = -1;
}

// Ignores its own allocation and gives each child the rectangle stored in its place, which is
// relative to this widget.
static void kestrel_accessible_node_size_allocate(GtkWidget* widget, int, int, int) {
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        auto* node = reinterpret_cast<KestrelAccessibleNode*>(child);
        int minimum = 0, natural = 0;
        // GTK 4 expects a widget to be measured before it is allocated; both results are
        // discarded.
        gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
        // A baseline of -1 allocates the child with no baseline.
        gtk_widget_size_allocate(child, &node->place, -1);
    }
}

// Nothing is drawn: the toolkit's drawing under it shows what the nodes are.
static void kestrel_accessible_node_snapshot(GtkWidget*, GtkSnapshot*) {}

// A GTK 4 widget must unparent its own children on dispose; the loop takes the first child each
// time because unparenting removes it from the list.
static void kestrel_accessible_node_dispose(GObject* object) {
    GtkWidget* widget = GTK_WIDGET(object);
    while (GtkWidget* child = gtk_widget_get_first_child(widget)) gtk_widget_unparent(child);
    // Chains up so GtkWidget releases its own resources.
    G_OBJECT_CLASS(kestrel_accessible_node_parent_class)->dispose(object);
}

// The action takes no parameter; the widget is all activateNode needs to find its element.
static void kestrel_accessible_node_activate(GtkWidget* widget, const char*, GVariant*) { ui::activateNode(widget); }

// Installs the no-size, self-placing, undrawn behaviour above on every node, the layer included.
static void kestrel_accessible_node_class_init(KestrelAccessibleNodeClass* klass) {
    GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
    widgetClass->measure = kestrel_accessible_node_measure;
    widgetClass->size_allocate = kestrel_accessible_node_size_allocate;
    widgetClass->snapshot = kestrel_accessible_node_snapshot;
    G_OBJECT_CLASS(klass)->dispose = kestrel_accessible_node_dispose;
    // The element's action, as a reader lists and runs it.
    gtk_widget_class_install_action(widgetClass, "node.activate", nullptr, kestrel_accessible_node_activate);
}

// Nodes start untargetable and unfocusable, so pointer events pass through to the drawing; update
// turns focusability on only for elements marked focusable.
static void kestrel_accessible_node_init(KestrelAccessibleNode* self) {
    self->place = {0, 0, 0, 0};
    self->tree = nullptr;
    gtk_widget_set_can_target(GTK_WIDGET(self), FALSE);
    gtk_widget_set_focusable(GTK_WIDGET(self), FALSE);
}

namespace ui {

namespace {

// Maps an element role to the GTK role given at construction; the final return covers any value
// outside the listed cases.
GtkAccessibleRole gtkRole(AccessibilityRole role) {
    switch (role) {
        case AccessibilityRole::None:
            return GTK_ACCESSIBLE_ROLE_GENERIC;
        case AccessibilityRole::Group:
            return GTK_ACCESSIBLE_ROLE_GROUP;
        case AccessibilityRole::Button:
            return GTK_ACCESSIBLE_ROLE_BUTTON;
        case AccessibilityRole::ToggleButton:
            return GTK_ACCESSIBLE_ROLE_BUTTON;  // pressed or not (GTK 4.8 has no toggle role)
        case AccessibilityRole::Switch:
            return GTK_ACCESSIBLE_ROLE_SWITCH;
        case AccessibilityRole::Label:
            return GTK_ACCESSIBLE_ROLE_LABEL;
        case AccessibilityRole::Heading:
            return GTK_ACCESSIBLE_ROLE_HEADING;
        case AccessibilityRole::TextField:
        case AccessibilityRole::PasswordField:
            return GTK_ACCESSIBLE_ROLE_TEXT_BOX;
        case AccessibilityRole::Slider:
            return GTK_ACCESSIBLE_ROLE_SLIDER;
        case AccessibilityRole::ProgressBar:
            return GTK_ACCESSIBLE_ROLE_PROGRESS_BAR;
        case AccessibilityRole::List:
            return GTK_ACCESSIBLE_ROLE_LIST;
        case AccessibilityRole::ListItem:
            return GTK_ACCESSIBLE_ROLE_LIST_ITEM;
        case AccessibilityRole::Image:
            return GTK_ACCESSIBLE_ROLE_IMG;
        case AccessibilityRole::TabList:
            return GTK_ACCESSIBLE_ROLE_TAB_LIST;
        case AccessibilityRole::Tab:
            return GTK_ACCESSIBLE_ROLE_TAB;
        case AccessibilityRole::ToolBar:
            return GTK_ACCESSIBLE_ROLE_TOOLBAR;
        case AccessibilityRole::Alert:
            return GTK_ACCESSIBLE_ROLE_ALERT;
        case AccessibilityRole::Dialog:
            return GTK_ACCESSIBLE_ROLE_DIALOG;
        case AccessibilityRole::WebDocument:
            return GTK_ACCESSIBLE_ROLE_DOCUMENT;
        case AccessibilityRole::Link:
            return GTK_ACCESSIBLE_ROLE_LINK;
    }
    return GTK_ACCESSIBLE_ROLE_GENERIC;
}

// What a reader says of an element no screen named that is no control (a
// control keeps its name, or lacks it visibly to the tests).
const char* frenchRoleName(AccessibilityRole role) {
    // Gives a word only for grouping and container roles; every other role gets an empty string,
    // so update leaves such an element without a label.
    switch (role) {
        case AccessibilityRole::Group:
            return "Groupe";
        case AccessibilityRole::List:
            return "Liste";
        case AccessibilityRole::TabList:
            return "Onglets";
        case AccessibilityRole::ToolBar:
            return "Barre d\u2019outils";
        case AccessibilityRole::ProgressBar:
            return "Progression";
        case AccessibilityRole::WebDocument:
            return "Page web";
        case AccessibilityRole::Alert:
            return "Alerte";
        case AccessibilityRole::Dialog:
            return "Dialogue";
        default:
            return "";
    }
}

}  // namespace

// GTK-side state of one AccessibleTree, kept out of the header so it needs no GTK types.
struct AccessibleTree::Native {
    // One node widget and what it was last told.
    struct Node {
        // Detects that the view was destroyed, so a later view at the same address is never
        // matched to this node.
        core::WeakRef<core::Object> view;
        // Identity only: compared against element.view, and only dereferenced through the weak
        // reference's check.
        View* raw = nullptr;
        // Tells apart several elements that one view reports.
        int part = 0;
        AccessibilityRole role = AccessibilityRole::None;
        GtkWidget* widget = nullptr;
        // The element as last pushed to GTK, without children, so update sends only differences.
        AccessibilityNode told;
        // False until update first runs, when every property is pushed regardless of told.
        bool named = false;
        // Nodes for the element's children, whose widgets are children of this node's widget.
        std::vector<std::unique_ptr<Node>> children;

        // Children go first, so descendant widgets are unparented and released before their
        // parent's widget.
        ~Node() {
            children.clear();
            if (widget) {
                if (gtk_widget_get_parent(widget)) gtk_widget_unparent(widget);
                // Drops the reference taken with g_object_ref_sink when the node was made.
                g_object_unref(widget);
            }
        }
    };

    // Stored into each node widget so the action can reach AccessibleTree::activate.
    AccessibleTree* owner = nullptr;
    // Returns the window whose tree is mirrored, or null, in which case sync removes every node.
    std::function<Window*()> shownWindow;
    // The GtkOverlay whose main child is the drawing area.
    GtkWidget* overlay = nullptr;
    GtkWidget* layer = nullptr;
    std::vector<std::unique_ptr<Node>> roots;
    // Source id of a pending syncSoon pass; zero when none is queued.
    guint idle = 0;
    // Set during a sync when a node was added or its place changed, so a new allocation is needed.
    bool allocationChanged = false;
    // GTK's focus went with a node that is no longer an element.
    bool focusWentWithANode = false;
    // Number of nodes at all depths after the last sync.
    int count = 0;
    core::NotificationCenter::Token treeChanged;
    core::NotificationCenter::Token focusChanged;

    // The element a node widget stands for now, looked up again (the tree
    // may have changed since the reader saw it).
    const Node* nodeOf(GtkWidget* widget, const std::vector<std::unique_ptr<Node>>& nodes) const {
        // Depth-first search over the whole tree; returns null for a widget that is not, or no
        // longer, a node.
        for (const auto& node : nodes) {
            if (node->widget == widget) return node.get();
            if (const Node* found = nodeOf(widget, node->children)) return found;
        }
        return nullptr;
    }

    // On the first call (named false) every property and state is pushed; later calls push only
    // values that differ from told, avoiding redundant accessibility events.
    void update(Node& node, const AccessibilityNode& element, const gfx::Rect& parentFrame) {
        GtkAccessible* accessible = GTK_ACCESSIBLE(node.widget);
        const AccessibilityNode& told = node.told;
        bool fresh = !node.named;
        if (fresh || told.name != element.name) {
            std::string name = element.name;
            // A named element keeps its name; an unnamed non-control gets the role word, and an
            // unnamed control stays unnamed.
            if (name.empty() && !element.isControl()) name = frenchRoleName(element.role);
            gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str(), -1);
        }
        if (fresh || told.value != element.value) {
            // A field's text, a text's whole text, a slider's value in words.
            gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, element.value.c_str(), -1);
        }
        // Range properties are sent only for these two roles; the value text is resent whenever
        // the text changes.
        if (element.role == AccessibilityRole::Slider || element.role == AccessibilityRole::ProgressBar) {
            if (fresh || told.minimum != element.minimum || told.maximum != element.maximum ||
                told.current != element.current || told.value != element.value)
                gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_VALUE_MIN, element.minimum,
                                               GTK_ACCESSIBLE_PROPERTY_VALUE_MAX, element.maximum,
                                               GTK_ACCESSIBLE_PROPERTY_VALUE_NOW, element.current,
                                               GTK_ACCESSIBLE_PROPERTY_VALUE_TEXT, element.value.c_str(), -1);
        }
        // Sent once at creation, since a node keeps its role for its whole life.
        if (fresh && (element.role == AccessibilityRole::TextField || element.role == AccessibilityRole::PasswordField))
            gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_MULTI_LINE, FALSE, -1);
        // XOR leaves the bits that differ between the last told and the current states; e.g. told
        // 0b0101, now 0b0100 differ only in bit 0b0001.
        auto changed = [&](unsigned bit) { return fresh || ((told.states ^ element.states) & bit) != 0; };
        if (changed(AccessibilityStateDisabled))
            gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_DISABLED,
                                        element.has(AccessibilityStateDisabled) ? TRUE : FALSE, -1);
        if (changed(AccessibilityStateBusy))
            gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_BUSY,
                                        element.has(AccessibilityStateBusy) ? TRUE : FALSE, -1);
        if (changed(AccessibilityStateSelected))
            gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED,
                                        element.has(AccessibilityStateSelected) ? TRUE : FALSE, -1);
        if (element.role == AccessibilityRole::Switch || element.role == AccessibilityRole::ToggleButton) {
            if (changed(AccessibilityStateChecked))
                gtk_accessible_update_state(accessible,
                                            element.role == AccessibilityRole::ToggleButton
                                                ? GTK_ACCESSIBLE_STATE_PRESSED
                                                : GTK_ACCESSIBLE_STATE_CHECKED,
                                            element.has(AccessibilityStateChecked) ? GTK_ACCESSIBLE_TRISTATE_TRUE
                                                                                   : GTK_ACCESSIBLE_TRISTATE_FALSE,
                                            -1);
        }
        // Only elements marked focusable can take GTK's focus, which followFocus later moves onto
        // them.
        if (changed(AccessibilityStateFocusable))
            gtk_widget_set_focusable(node.widget, element.has(AccessibilityStateFocusable) ? TRUE : FALSE);
        // Its place within its parent node.
        auto* place = &reinterpret_cast<KestrelAccessibleNode*>(node.widget)->place;
        // The place is relative to the parent's frame; e.g. a frame at x 120 inside a parent at x
        // 100 gives x 20. A width of 0.4 truncates to 0 and is raised to 1 so the widget keeps a
        // real rectangle.
        GdkRectangle now{static_cast<int>(element.frame.minX() - parentFrame.minX()),
                         static_cast<int>(element.frame.minY() - parentFrame.minY()),
                         std::max(1, static_cast<int>(element.frame.width())),
                         std::max(1, static_cast<int>(element.frame.height()))};
        // Any move or resize, or a new node, needs a new allocation, which sync queues once for
        // the whole tree.
        if (fresh || now.x != place->x || now.y != place->y || now.width != place->width ||
            now.height != place->height) {
            *place = now;
            allocationChanged = true;
        }
        node.named = true;
        // Children are dropped from the stored copy; each child node keeps its own.
        AccessibilityNode copy = element;
        copy.children.clear();
        node.told = std::move(copy);
    }

    // Brings `nodes` (the children of `parentWidget`) in step with `elements`.
    void reconcile(GtkWidget* parentWidget, std::vector<std::unique_ptr<Node>>& nodes,
                   const std::vector<AccessibilityNode>& elements, const gfx::Rect& parentFrame) {
        // Nodes in the new element order; whatever is left in nodes afterwards is gone.
        std::vector<std::unique_ptr<Node>> kept;
        kept.reserve(elements.size());
        GtkWidget* previous = nullptr;
        for (const AccessibilityNode& element : elements) {
            std::unique_ptr<Node> node;
            for (auto& old : nodes) {
                // Linear search, so one pass costs elements × nodes. A moved-out slot is null, so
                // two elements with the same view, part and role never share a node: the second
                // gets a new one.
                if (old && old->raw == element.view && old->part == element.part && old->role == element.role &&
                    !old->view.expired()) {
                    node = std::move(old);
                    break;
                }
            }
            // No live match: a new widget, since the role is set only at construction here.
            if (!node) {
                node = std::make_unique<Node>();
                node->view = element.view ? element.view->weakRef() : core::WeakRef<core::Object>();
                node->raw = element.view;
                node->part = element.part;
                node->role = element.role;
                node->widget = GTK_WIDGET(g_object_new(kestrel_accessible_node_get_type(), "accessible-role",
                                                       gtkRole(element.role), nullptr));
                // The node takes its own reference, so the widget outlives unparenting until the
                // node's destructor.
                g_object_ref_sink(node->widget);
                reinterpret_cast<KestrelAccessibleNode*>(node->widget)->tree = owner;
                update(*node, element, parentFrame);
                // A null previous inserts the widget as the first child, so children follow the
                // element order.
                gtk_widget_insert_after(node->widget, parentWidget, previous);
                allocationChanged = true;
            } else {
                update(*node, element, parentFrame);
                // Moves the widget only if it is out of order, keeping GTK's child order equal to
                // the element order.
                if (gtk_widget_get_prev_sibling(node->widget) != previous)
                    gtk_widget_insert_after(node->widget, parentWidget, previous);
            }
            // Children are placed relative to this element's frame.
            reconcile(node->widget, node->children, element.children, element.frame);
            previous = node->widget;
            kept.push_back(std::move(node));
        }
        // A node that goes while it holds GTK's focus lets go of it first:
        // GTK would give it to another element of its own choosing (one a
        // tap may not reach), which a reader would hear.
        for (const auto& old : nodes)
            if (old && holdsFocus(old->widget)) {
                // Setting the focus to null makes GTK keep no focus here, and followFocus later
                // decides where it goes.
                gtk_root_set_focus(gtk_widget_get_root(layer), nullptr);
                focusWentWithANode = true;
            }
        // Destroys the unmatched nodes and their widgets before the kept ones take their place.
        nodes.clear();  // what is no longer an element goes (its widget unparented)
        nodes = std::move(kept);
    }

    // Whether GTK's focus is on `widget` or inside it.
    bool holdsFocus(GtkWidget* widget) const {
        // Before the layer is in a root window there is no focus to hold.
        GtkRoot* root = gtk_widget_get_root(layer);
        GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
        return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
    }

    // The widget of the focused element, or null.
    static GtkWidget* focusedWidget(const std::vector<std::unique_ptr<Node>>& nodes) {
        // First focused element in depth-first order, or null.
        for (const auto& node : nodes) {
            if (node->told.has(AccessibilityStateFocused)) return node->widget;
            if (GtkWidget* found = focusedWidget(node->children)) return found;
        }
        return nullptr;
    }

    // Counts every node at every depth; e.g. two roots, one with three children, give 5.
    static int countOf(const std::vector<std::unique_ptr<Node>>& nodes) {
        int n = 0;
        for (const auto& node : nodes) n += 1 + countOf(node->children);
        return n;
    }

    // Moves GTK's focus to the node of the focused element, but only while the focus is on the
    // drawing, the overlay, a node, or nowhere.
    void followFocus() {
        GtkRoot* root = gtk_widget_get_root(layer);
        if (!root) return;
        GtkWidget* current = gtk_root_get_focus(root);
        // The keyboard in a web page stays there; otherwise it is on the
        // drawing or on an element, and follows the toolkit's focus.
        GtkWidget* area = gtk_overlay_get_child(GTK_OVERLAY(overlay));
        // Anything else holding the focus (a web page) is left alone.
        bool ours = current == nullptr || current == area || current == overlay ||
                    (current != nullptr && gtk_widget_is_ancestor(current, layer));
        if (!ours) return;
        GtkWidget* wanted = focusedWidget(roots);
        // A web page focused takes GTK's focus itself (its engine's view).
        if (const Node* node = wanted ? nodeOf(wanted, roots) : nullptr;
            node && node->role == AccessibilityRole::WebDocument)
            return;
        // With a focused element, GTK's focus goes to its node. Without one, focus on a node or
        // lost with a removed node returns to the drawing, so a reader hears the screen.
        if (wanted) {
            if (current != wanted) gtk_widget_grab_focus(wanted);
        } else if ((current != nullptr && current != area && gtk_widget_is_ancestor(current, layer)) ||
                   (current == nullptr && focusWentWithANode)) {
            // The drawing area carries the screen label set in the constructor.
            gtk_widget_grab_focus(area);
        }
        // Cleared after each pass, so only the sync that removed a focused node acts on it.
        focusWentWithANode = false;
    }

    // One full pass: build the tree, reconcile, count, allocate, then follow the focus in that
    // order, so the focus goes to widgets that exist and are placed.
    void sync() {
        Window* window = shownWindow ? shownWindow() : nullptr;
        AccessibilityNode tree;
        if (window) {
            // Lays the window out first so frames in the tree are current.
            window->layoutPass();
            tree = accessibilityTree(*window);
        }
        // Reset here so only this pass's changes trigger an allocation.
        allocationChanged = false;
        // The root elements' children become the layer's children, placed relative to an empty
        // rectangle, so top-level places equal the element frames.
        reconcile(layer, roots, tree.children, gfx::Rect{});
        count = countOf(roots);
        // Without a new allocation, changed places would never reach the node widgets.
        if (allocationChanged) gtk_widget_queue_allocate(layer);
        followFocus();
    }
};

namespace {

// The layer is a node too, but its tree stays null, so activating it does nothing.
void activateNode(GtkWidget* widget) {
    if (auto* tree = static_cast<AccessibleTree*>(reinterpret_cast<KestrelAccessibleNode*>(widget)->tree))
        tree->activate(widget);
}

}  // namespace

// The overlay must be a GtkOverlay holding the drawing as its child; the layer is added over it
// and the two notifications schedule syncs.
AccessibleTree::AccessibleTree(void* overlay, std::function<Window*()> shownWindow)
    : native_(std::make_unique<Native>()) {
    native_->owner = this;
    native_->shownWindow = std::move(shownWindow);
    native_->overlay = GTK_WIDGET(overlay);
    // The layer covers the screen over the drawing; it takes no pointer and
    // is never drawn. The drawing area itself is no element.
    native_->layer = GTK_WIDGET(
        g_object_new(kestrel_accessible_node_get_type(), "accessible-role", GTK_ACCESSIBLE_ROLE_GROUP, nullptr));
    // The layer itself is presented as one labelled group.
    gtk_accessible_update_property(GTK_ACCESSIBLE(native_->layer), GTK_ACCESSIBLE_PROPERTY_LABEL, "Contenu", -1);
    // The overlay holds the drawing, this layer and the web pages: the screen.
    gtk_accessible_update_property(GTK_ACCESSIBLE(overlay), GTK_ACCESSIBLE_PROPERTY_LABEL, "\u00c9cran", -1);
    // The drawing holds GTK's focus while no control has the toolkit's (a
    // menu slid away with the keyboard on it): a reader then hears the
    // screen, never the type's name GTK makes up for a nameless widget.
    if (GtkWidget* area = gtk_overlay_get_child(GTK_OVERLAY(overlay)))
        gtk_accessible_update_property(GTK_ACCESSIBLE(area), GTK_ACCESSIBLE_PROPERTY_LABEL, "\u00c9cran", -1);
    // The overlay holds the layer from here on; the destructor removes it.
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), native_->layer);
    // Both observers capture this, so the destructor removes them before anything else.
    native_->treeChanged = core::NotificationCenter::defaultCenter().addObserver(
        AccessibilityTreeDidChangeNotification, nullptr, [this](const core::Notification&) { syncSoon(); });
    native_->focusChanged = core::NotificationCenter::defaultCenter().addObserver(
        WindowFocusedViewDidChangeNotification, nullptr, [this](const core::Notification&) { syncSoon(); });
}

// Tears down in an order that stops new work first: observers, then the pending idle whose data is
// this, then the nodes, then the layer.
AccessibleTree::~AccessibleTree() {
    core::NotificationCenter::defaultCenter().removeObserver(native_->treeChanged);
    core::NotificationCenter::defaultCenter().removeObserver(native_->focusChanged);
    // A pending idle would call into this object after it is gone.
    if (native_->idle) g_source_remove(native_->idle);
    // Node widgets are unparented from the layer before the layer leaves the overlay.
    native_->roots.clear();
    if (gtk_widget_get_parent(native_->layer))
        gtk_overlay_remove_overlay(GTK_OVERLAY(native_->overlay), native_->layer);
}

// Runs a pass now and drops any pending idle, since it would only repeat the same work.
void AccessibleTree::sync() {
    if (native_->idle) {
        g_source_remove(native_->idle);
        native_->idle = 0;
    }
    native_->sync();
}

// Coalesces bursts of notifications into one pass, run at low priority after higher-priority work.
void AccessibleTree::syncSoon() {
    if (native_->idle) return;
    native_->idle = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<AccessibleTree*>(data);
            // Cleared before the pass, so notifications posted during it can queue another.
            self->native_->idle = 0;
            self->native_->sync();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

// As of the last completed sync, not the window's current tree.
int AccessibleTree::nodeCount() const { return native_->count; }

// True for the layer or any widget below it, i.e. the node widgets.
bool AccessibleTree::contains(void* widget) const {
    auto* gtkWidget = static_cast<GtkWidget*>(widget);
    return gtkWidget != nullptr && (gtkWidget == native_->layer || gtk_widget_is_ancestor(gtkWidget, native_->layer));
}

// Returns false when the widget is no node, no window is shown, the view is gone, or the element
// no longer exists.
bool AccessibleTree::activate(void* widget) {
    const Native::Node* node = native_->nodeOf(static_cast<GtkWidget*>(widget), native_->roots);
    Window* window = native_->shownWindow ? native_->shownWindow() : nullptr;
    if (!node || !window || node->view.expired()) return false;
    // The element as the window shows it now.
    AccessibilityNode tree = accessibilityTree(*window);
    // Matched by view and part only, since the element may have changed since the reader saw it.
    const AccessibilityNode* element =
        tree.find([&](const AccessibilityNode& e) { return e.view == node->raw && e.part == node->part; });
    return element && accessibilityActivate(*window, *element);
}

}  // namespace ui
