#include "platform/ui/core/Accessibility.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/threads/Clock.h"
#include "platform/ui/core/Event.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/Window.h"

namespace ui {

namespace {

struct RoleName {
    AccessibilityRole role;
    const char* name;
};

constexpr RoleName kRoleNames[] = {
    {AccessibilityRole::None, "none"},
    {AccessibilityRole::Group, "group"},
    {AccessibilityRole::Button, "button"},
    {AccessibilityRole::ToggleButton, "toggle button"},
    {AccessibilityRole::Switch, "switch"},
    {AccessibilityRole::Label, "label"},
    {AccessibilityRole::Heading, "heading"},
    {AccessibilityRole::TextField, "text field"},
    {AccessibilityRole::PasswordField, "password field"},
    {AccessibilityRole::Slider, "slider"},
    {AccessibilityRole::ProgressBar, "progress bar"},
    {AccessibilityRole::List, "list"},
    {AccessibilityRole::ListItem, "list item"},
    {AccessibilityRole::Image, "image"},
    {AccessibilityRole::TabList, "tab list"},
    {AccessibilityRole::Tab, "tab"},
    {AccessibilityRole::ToolBar, "tool bar"},
    {AccessibilityRole::Alert, "alert"},
    {AccessibilityRole::Dialog, "dialog"},
    {AccessibilityRole::WebDocument, "web document"},
    {AccessibilityRole::Link, "link"},
};

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Roles that are nothing to a reader without a name: a nameless text, a
// picture no screen named (decoration), a group of nothing in particular.
bool needsName(AccessibilityRole role) {
    return role == AccessibilityRole::Label || role == AccessibilityRole::Heading || role == AccessibilityRole::Image ||
           role == AccessibilityRole::Group;
}

// Whether a view takes the touches in its bounds (so hides from them, and
// from sight, what lies wholly behind it).
bool takesTouches(const View& view) {
    return !view.isHidden() && view.alpha() >= 0.01 && view.isUserInteractionEnabled();
}

// Reading order: lines top to bottom (tops within a point are one line),
// each left to right; as the keyboard's focus goes round a screen.
bool readsBefore(const gfx::Rect& a, const gfx::Rect& b) {
    double ta = std::round(a.minY()), tb = std::round(b.minY());
    if (ta != tb) return ta < tb;
    return a.minX() < b.minX();
}

// Reorders `children` from `first` on, made of `groups` (ranges, in the
// order they were made), by where each group's first node sits; a group
// keeps its own order.
void putInReadingOrder(std::vector<AccessibilityNode>& children, std::size_t first,
                       const std::vector<std::pair<std::size_t, std::size_t>>& groups) {
    if (groups.size() < 2) return;
    std::vector<std::size_t> order(groups.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return readsBefore(children[groups[a].first].frame, children[groups[b].first].frame);
    });
    bool sorted = true;
    for (std::size_t i = 0; i < order.size(); ++i) sorted = sorted && order[i] == i;
    if (sorted) return;
    std::vector<AccessibilityNode> read;
    read.reserve(children.size() - first);
    for (std::size_t index : order)
        for (std::size_t i = groups[index].first; i < groups[index].second; ++i) read.push_back(std::move(children[i]));
    children.resize(first);
    for (AccessibilityNode& node : read) children.push_back(std::move(node));
}

struct Builder {
    Window* window = nullptr;
    const View* focused = nullptr;

    // `covers`: the places, in the window, of the views in front of this
    // one that take the touches there (a panel slid under the screen beside
    // it); `touchable`: whether its superviews take touches at all.
    void visit(View& view, AccessibilityNode& parent, bool inRow, const std::vector<gfx::Rect>& covers,
               bool touchable) {
        if (view.isHidden() || view.alpha() <= 0.01 || view.isAccessibilityHidden()) return;
        // Wholly behind a view in front, it is out of a person's reach: no
        // tap, no key, no reader reaches it or what it holds.
        if (gfx::Rect shown = view.visibleRectInWindow(); !shown.isEmpty())
            for (const gfx::Rect& cover : covers)
                if (cover.contains(shown)) return;
        AccessibilityNode node;
        node.view = &view;
        view.describeAccessibility(node);
        if (!view.accessibilityLabel().empty()) {
            node.name = view.accessibilityLabel();
            if (node.role == AccessibilityRole::None) node.role = AccessibilityRole::Group;
        }
        if (AccessibilityRole given = accessibilityRoleFromName(view.accessibilityRoleOverride());
            given != AccessibilityRole::None)
            node.role = given;
        // A view a tap acts on (it takes the keyboard's focus by a tap
        // recogniser) that says nothing of itself is a button to a reader,
        // named by the texts it holds: the focus is never on nothing.
        if ((node.role == AccessibilityRole::None || node.role == AccessibilityRole::Group) &&
            view.canBecomeFocused()) {
            node.role = AccessibilityRole::Button;
            if (blank(node.name)) node.name = accessibilityTexts(view);
        }
        bool element = node.role != AccessibilityRole::None && !(needsName(node.role) && blank(node.name));
        // A row's texts are its name already; its controls stay elements.
        if (element && inRow && !node.isControl()) element = false;
        if (element) {
            node.frame = view.visibleRectInWindow();
            if (node.frame.isEmpty()) {
                // Out of sight (scrolled away, clipped): neither it nor what it holds.
                if (view.clipsToBounds() || !view.accessibilityHasChildren()) return;
                element = false;
            }
        }
        // Focusable where Tab could take it: never behind something in front.
        if (element && node.part == 0 && view.canBecomeFocused() && window->isReachableByFocus(view))
            node.states |= AccessibilityStateFocusable;
        if (element && &view == focused) node.states |= AccessibilityStateFocused;
        AccessibilityNode& holder = element ? node : parent;
        if (!element || view.accessibilityHasChildren()) {
            bool row = inRow || (element && node.role == AccessibilityRole::ListItem);
            // A copy: describing never changes the tree, but a view may be
            // let go of by its superview's list in a layout elsewhere.
            std::vector<core::Ref<View>> subviews = view.subviews();
            bool touches = touchable && view.isUserInteractionEnabled();
            std::vector<gfx::Rect> fronts(subviews.size());
            for (std::size_t i = 0; touches && i < subviews.size(); ++i)
                if (takesTouches(*subviews[i]))
                    fronts[i] = subviews[i]->convertRectToView(subviews[i]->bounds(), nullptr);
            // What each subview gives is one group; the groups are read in
            // the order Tab visits them (readsBefore), not in the order the
            // views were added (a list's rows, its header, a bar's items).
            std::size_t first = holder.children.size();
            std::vector<std::pair<std::size_t, std::size_t>> groups;
            for (std::size_t i = 0; i < subviews.size(); ++i) {
                std::vector<gfx::Rect> inner = covers;
                for (std::size_t j = i + 1; j < subviews.size(); ++j)
                    if (!fronts[j].isEmpty()) inner.push_back(fronts[j]);
                std::size_t from = holder.children.size();
                visit(*subviews[i], holder, row, inner, touches);
                if (holder.children.size() > from) groups.emplace_back(from, holder.children.size());
            }
            putInReadingOrder(holder.children, first, groups);
        }
        if (element) parent.children.push_back(std::move(node));
    }
};

void describeInto(const AccessibilityNode& node, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += accessibilityRoleName(node.role);
    out += " \"" + node.name + "\"";
    if (!node.value.empty()) out += " [" + node.value + "]";
    static const std::pair<unsigned, const char*> kStates[] = {
        {AccessibilityStateFocused, "focused"}, {AccessibilityStateSelected, "selected"},
        {AccessibilityStateChecked, "checked"}, {AccessibilityStateDisabled, "disabled"},
        {AccessibilityStateBusy, "busy"},       {AccessibilityStateFocusable, "focusable"}};
    std::string states;
    for (const auto& [bit, name] : kStates)
        if (node.has(bit)) states += (states.empty() ? "" : " ") + std::string(name);
    if (!states.empty()) out += " {" + states + "}";
    out += "\n";
    for (const AccessibilityNode& child : node.children) describeInto(child, depth + 1, out);
}

}  // namespace

const char* accessibilityRoleName(AccessibilityRole role) {
    for (const RoleName& entry : kRoleNames)
        if (entry.role == role) return entry.name;
    return "none";
}

AccessibilityRole accessibilityRoleFromName(std::string_view name) {
    if (name.empty()) return AccessibilityRole::None;
    for (const RoleName& entry : kRoleNames)
        if (name == entry.name) return entry.role;
    return AccessibilityRole::None;
}

bool AccessibilityNode::isControl() const {
    switch (role) {
        case AccessibilityRole::Button:
        case AccessibilityRole::ToggleButton:
        case AccessibilityRole::Switch:
        case AccessibilityRole::TextField:
        case AccessibilityRole::PasswordField:
        case AccessibilityRole::Slider:
        case AccessibilityRole::ListItem:
        case AccessibilityRole::Tab:
        case AccessibilityRole::Link:
            return true;
        default:
            return false;
    }
}

std::vector<const AccessibilityNode*> AccessibilityNode::flatten() const {
    std::vector<const AccessibilityNode*> all;
    find([&](const AccessibilityNode& node) {
        all.push_back(&node);
        return false;
    });
    return all;
}

std::string AccessibilityNode::describe() const {
    std::string out;
    describeInto(*this, 0, out);
    return out;
}

AccessibilityNode accessibilityTree(Window& window) {
    AccessibilityNode root;
    root.frame = window.bounds();
    Builder builder;
    builder.window = &window;
    // The keyboard's focus, else the first responder (a field being edited).
    builder.focused = window.focusedView();
    if (builder.focused == nullptr) builder.focused = dynamic_cast<const View*>(window.firstResponder());
    // What is in front and takes the keys (an alert, a sheet) is all a
    // person can reach: what lies behind it is left out.
    if (View* front = window.viewTakingKeys()) {
        builder.visit(*front, root, false, {}, true);
        return root;
    }
    builder.visit(window, root, false, {}, true);
    // The window itself is the root: its own description (none) is not an element.
    if (root.children.size() == 1 && root.children.front().view == &window) {
        AccessibilityNode only = std::move(root.children.front());
        root.children = std::move(only.children);
    }
    return root;
}

AccessibilityNode accessibilityPart(const View& view, int part, AccessibilityRole role, std::string name,
                                    const gfx::Rect& rectInView) {
    AccessibilityNode node;
    node.view = const_cast<View*>(&view);
    node.part = part;
    node.role = role;
    node.name = std::move(name);
    node.frame = view.convertRectToView(rectInView, nullptr).intersection(view.visibleRectInWindow());
    return node;
}

std::string accessibilityTexts(const View& view) {
    std::string texts;
    for (const core::Ref<View>& subview : view.subviews()) {
        if (subview->isHidden() || subview->alpha() <= 0.01 || subview->isAccessibilityHidden()) continue;
        AccessibilityNode node;
        subview->describeAccessibility(node);
        // A control in it is an element of its own, not part of its text.
        if (node.isControl()) continue;
        std::string text = !subview->accessibilityLabel().empty() ? subview->accessibilityLabel() : node.name;
        if ((node.role == AccessibilityRole::Label || node.role == AccessibilityRole::Heading ||
             !subview->accessibilityLabel().empty()) &&
            !blank(text)) {
            texts += (texts.empty() ? "" : ", ") + text;
        } else if (subview->accessibilityHasChildren()) {
            std::string inner = accessibilityTexts(*subview);
            if (!inner.empty()) texts += (texts.empty() ? "" : ", ") + inner;
        }
    }
    return texts;
}

std::string accessibilityNeighbourLabel(const View& view) {
    const View* superview = view.superview();
    // Its neighbours are asked what they are: a control beside it, asking
    // its own neighbours in turn, is no label and is not asked again.
    static bool asking = false;
    if (superview == nullptr || asking) return {};
    struct Asking {
        Asking() { asking = true; }
        ~Asking() { asking = false; }
    } scope;
    gfx::Rect frame = view.frame();
    double middle = frame.midY();
    const View* best = nullptr;
    double bestDistance = 0;
    for (const core::Ref<View>& sibling : superview->subviews()) {
        if (sibling.get() == &view || sibling->isHidden()) continue;
        AccessibilityNode node;
        sibling->describeAccessibility(node);
        if (node.role != AccessibilityRole::Label || blank(node.name)) continue;
        gfx::Rect other = sibling->frame();
        // On the same line, before it; or just above it.
        double distance = -1;
        if (other.minY() <= middle && other.maxY() >= middle && other.maxX() <= frame.minX() + 1)
            distance = frame.minX() - other.maxX();
        else if (other.maxY() <= frame.minY() + 1 && frame.minY() - other.maxY() < 30 && other.minX() < frame.maxX() &&
                 other.maxX() > frame.minX())
            distance = 1000 + frame.minY() - other.maxY();
        if (distance >= 0 && (best == nullptr || distance < bestDistance)) {
            best = sibling.get();
            bestDistance = distance;
        }
    }
    if (best == nullptr) return {};
    AccessibilityNode node;
    best->describeAccessibility(node);
    return node.name;
}

bool accessibilityActivate(Window& window, const AccessibilityNode& node) {
    if (node.view == nullptr || node.frame.isEmpty()) return false;
    core::Ref<core::Object> keep = node.view->ref();
    if (node.part == 0 && node.view->accessibilityPress()) return true;
    if (!node.isControl()) return false;
    // As Return on it does, where the view answers the keyboard.
    if (node.part == 0 && node.view->activateFromKeyboard()) return true;
    // As a person's tap at the middle of what shows of it.
    gfx::Point middle{node.frame.midX(), node.frame.midY()};
    double now = core::Clock::current()->monotonicSeconds();
    window.sendTouch(TouchPhase::Began, middle, now);
    window.sendTouch(TouchPhase::Ended, middle, now + 0.05);
    return true;
}

}  // namespace ui
