/*
 * Keeps a single list that holds both target-action entries and handler entries, each with an
 * event mask, and turns touches into control events. touchesBegan highlights the control and sends
 * touch down. touchesMoved tracks entering and leaving the bounds widened by a slop margin.
 * touchesEnded or touchesCancelled clears the highlight and sends the final event. The enabled,
 * selected and highlighted setters call stateDidChange only on a real change, and subclasses
 * override it to redraw. Keyboard activation replays a touch that begins and ends at the centre.
 */
#include "platform/ui/controls/Control.h"

#include "platform/ui/core/Accessibility.h"
#include "platform/ui/core/Window.h"

#include <algorithm>

#include "platform/core/diagnostics/Assert.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/GestureRecognizer.h"

namespace ui {

namespace {
// How far outside its bounds a touch may wander and still count as inside.
constexpr double kTouchSlop = 70;
}  // namespace

Control::Control() = default;

Control::Control(const gfx::Rect& frame) : View(frame) {}

bool Control::pointInside(gfx::Point point, const Event*) const {
    gfx::Rect area = bounds();
    // Grows the hit area only where the bounds are smaller than minimumHitSize_: bounds 20 wide
    // with a minimum of 44 extend 12 on each side. Bounds that are already wider get 0 and are
    // never shrunk.
    double dx = std::max(0.0, (minimumHitSize_.width - area.width()) / 2);
    double dy = std::max(0.0, (minimumHitSize_.height - area.height()) / 2);
    return area.inset(-dx, -dy).contains(point);
}

void Control::addTarget(const core::Ref<core::Object>& target, std::string action, unsigned events) {
    // A second add with the same action and the same target merges its events into the existing
    // entry rather than adding a duplicate. Handler entries are skipped.
    for (auto& t : targets_) {
        if (t.handler) continue;
        // Comparing hasTarget keeps an entry whose target has died, where lock() returns null,
        // from matching a call made with a null target.
        if (t.action == action && t.hasTarget == static_cast<bool>(target) && t.target.lock() == target) {
            t.events |= events;
            return;
        }
    }
    TargetAction t;
    t.target = target;
    t.hasTarget = static_cast<bool>(target);
    t.action = std::move(action);
    t.events = events;
    targets_.push_back(std::move(t));
}

void Control::removeTarget(const core::Object* target, std::string_view action, unsigned events) {
    for (auto& t : targets_) {
        if (t.handler) continue;  // removed by their token only
        // A null target or an empty action matches any. Matching entries lose only the given event
        // bits.
        bool sameTarget = target == nullptr || t.target.lock().get() == target;
        bool sameAction = action.empty() || t.action == action;
        if (sameTarget && sameAction) t.events &= ~events;
    }
    // Entries left with no event bits are dropped, so passing ControlEventAllEvents with a null
    // target and an empty action removes every target-action entry.
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const auto& t) { return t.events == 0; }),
                   targets_.end());
}

std::vector<std::string> Control::actionsForControlEvent(unsigned event) const {
    std::vector<std::string> out;
    for (const auto& t : targets_)
        if ((t.events & event) && !t.handler) out.push_back(t.action);
    return out;
}

// Tokens are pre-incremented from 0, so the first one is 1. Handlers share the list with
// target-actions and fire in the order they were added.
Control::HandlerToken Control::addHandler(unsigned events, EventHandler handler) {
    CORE_ASSERT(static_cast<bool>(handler), "a control's handler must be a function");
    TargetAction t;
    t.events = events;
    t.handler = std::move(handler);
    t.token = ++lastToken_;
    targets_.push_back(std::move(t));
    return lastToken_;
}

void Control::removeHandler(HandlerToken token) {
    // An unknown token matches nothing and removes nothing.
    std::erase_if(targets_, [token](const auto& t) { return t.handler && t.token == token; });
}

bool Control::hasActionsForControlEvent(unsigned event) const {
    // Counts handlers as well as target-actions, unlike actionsForControlEvent.
    return std::any_of(targets_.begin(), targets_.end(), [event](const auto& t) { return (t.events & event) != 0; });
}

void Control::sendActionsForControlEvents(unsigned events) {
    // Holds a reference to itself and walks a copy of the list. A handler may therefore edit
    // targets_ without breaking the loop: entries removed during the send still fire this time,
    // and entries added wait for the next send.
    auto keep = ref();
    auto targets = targets_;
    for (const auto& t : targets) {
        if ((t.events & events) == 0) continue;
        if (t.handler) {
            t.handler(*this);
        } else if (t.hasTarget) {
            auto target = t.target.lock();
            if (!target) continue;  // the target is gone
            Application::sharedApplication()->sendAction(t.action, target.get(), this);
        } else {
            // With a null target, sendAction finds the receiver along the responder chain.
            Application::sharedApplication()->sendAction(t.action, nullptr, this);
        }
    }
}

void Control::setEnabled(bool enabled) {
    // Setting the same value changes no property and does not call stateDidChange.
    if (enabled == enabled_) return;
    setProperty("enabled", enabled_, enabled);
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) return;
    setProperty("selected", selected_, selected);
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    setProperty("highlighted", highlighted_, highlighted);
    stateDidChange();
}

const EnumNames& controlEventNames() {
    static const EnumNames names = {
        {"touchDown", ControlEventTouchDown},
        {"touchDownRepeat", ControlEventTouchDownRepeat},
        {"touchDragInside", ControlEventTouchDragInside},
        {"touchDragOutside", ControlEventTouchDragOutside},
        {"touchDragEnter", ControlEventTouchDragEnter},
        {"touchDragExit", ControlEventTouchDragExit},
        {"touchUpInside", ControlEventTouchUpInside},
        {"touchUpOutside", ControlEventTouchUpOutside},
        {"touchCancel", ControlEventTouchCancel},
        {"valueChanged", ControlEventValueChanged},
        {"editingDidBegin", ControlEventEditingDidBegin},
        {"editingChanged", ControlEventEditingChanged},
        {"editingDidEnd", ControlEventEditingDidEnd},
        {"editingDidEndOnExit", ControlEventEditingDidEndOnExit},
    };
    return names;
}

const EnumNames& controlStateNames() {
    static const EnumNames names = {
        {"normal", ControlStateNormal},
        {"highlighted", ControlStateHighlighted},
        {"disabled", ControlStateDisabled},
        {"selected", ControlStateSelected},
    };
    return names;
}

bool Control::keepsTouchFromSuperviewRecognizer(const GestureRecognizer& recognizer) const {
    // Returns true only for recognisers that recognise taps.
    return recognizer.recognizesTaps();
}

unsigned Control::state() const {
    // Normal is 0, so the state is a mask of the other three bits: selected and highlighted
    // together give 5.
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) {
    // A disabled control takes the touch and ignores it.
    if (!enabled_) return;
    // tracking_ gates moves, ends and cancels, so a touch that began while the control was
    // disabled produces no events even if the control is enabled meanwhile.
    tracking_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMoved(const std::vector<TouchPtr>& touches, const Event& event) {
    if (!tracking_ || touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    // The test uses the bounds widened by kTouchSlop on each side, not pointInside, so a finger
    // may drift 70 points out and still count as inside.
    bool inside = bounds().inset(-kTouchSlop, -kTouchSlop).contains(p);
    // Enter and exit are sent only when the touch crosses the edge; drag inside or drag outside is
    // sent on every move.
    if (inside != highlighted_) {
        setHighlighted(inside);
        sendActionsForControlEvents(inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit);
    }
    sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside);
}

void Control::touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) {
    if (!tracking_ || touches.empty()) return;
    tracking_ = false;
    gfx::Point p = touches.front()->locationInView(this);
    bool inside = bounds().inset(-kTouchSlop, -kTouchSlop).contains(p);
    // The highlight is cleared before the up event is sent, so targets see the unhighlighted
    // state.
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event) {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

void Control::describeAccessibility(AccessibilityNode& node) const {
    node.role = AccessibilityRole::Button;
    node.states |= AccessibilityStateFocusable;
    if (!isEnabled()) node.states |= AccessibilityStateDisabled;
    if (isSelected()) node.states |= AccessibilityStateSelected;
}

bool Control::activateFromKeyboard() {
    // Needs a window to convert the centre to window coordinates for the synthetic touch.
    if (!enabled_ || window() == nullptr) return false;
    auto keep = ref();
    auto touch = std::make_shared<Touch>();
    touch->windowLocation = convertPointToView(bounds().center(), nullptr);
    touch->previousWindowLocation = touch->windowLocation;
    touch->view = std::static_pointer_cast<View>(ref());
    touch->window = std::static_pointer_cast<Window>(window()->ref());
    Event event;
    event.touches = {touch};
    std::vector<TouchPtr> touches{touch};
    // The single touch lies at the centre, which is inside, so targets get touch down and then
    // touch up inside, as for a tap.
    touchesBegan(touches, event);
    touch->phase = TouchPhase::Ended;
    touchesEnded(touches, event);
    return true;
}

}  // namespace ui

// Registers enabled, selected and highlighted as key-value properties backed by the setters above.
CORE_DEFINE_CLASS(ui::Control, ui::View, [](core::ClassBuilder<ui::Control>& c) {
    using ui::Control;
    c.property("enabled", &Control::isEnabled, &Control::setEnabled);
    c.property("selected", &Control::isSelected, &Control::setSelected);
    c.property("highlighted", &Control::isHighlighted, &Control::setHighlighted);
})
