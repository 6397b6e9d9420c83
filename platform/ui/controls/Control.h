#pragma once
// ui::Control: a view that sends actions to targets when the user acts on it
// (a touch that lifts inside it is "touch up inside"). Targets are held
// weakly; a null target sends the action along the responder chain
// (Application::sendAction). The states (enabled, selected, highlighted)
// change how subclasses draw.
//
// Two ways to hear a control. Interface files (and code that names an action
// a class registers, Action.h) add a target and an action by name. Code that
// makes a control adds a typed handler, a function called with the control:
//
//   button->addHandler(ControlEventTouchUpInside, [weak = weakSelf](Control&) {
//       if (auto self = weak.lock()) self->play();
//   });
//
// Both are sent in the order they were added. The control holds its handlers:
// a handler captures weakly what holds the control (its controller, the view
// it sits in), or the two keep each other alive.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/core/EnumNames.h"
#include "platform/ui/core/View.h"

namespace ui {

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

// The names of the events and states as interface files write them
// ("touchUpInside", "highlighted"; see EnumNames.h).
const EnumNames& controlEventNames();
const EnumNames& controlStateNames();

class Control : public View {
    CORE_OBJECT(Control)
public:
    void describeAccessibility(AccessibilityNode& node) const override;
    bool accessibilityHasChildren() const override { return false; }
    Control();
    explicit Control(const gfx::Rect& frame);

    // `target` null: the responder chain. Held weakly otherwise.
    void addTarget(const core::Ref<core::Object>& target, std::string action, unsigned events);
    void removeTarget(const core::Object* target, std::string_view action, unsigned events);
    // The actions registered for `event` (for tests and tools); handlers
    // have no name and are not listed.
    std::vector<std::string> actionsForControlEvent(unsigned event) const;

    using EventHandler = std::function<void(Control& sender)>;
    using HandlerToken = std::uint64_t;
    // Calls `handler` with this control on each of `events`. Answers the token
    // that removes it (never 0). An empty handler is a programming error.
    HandlerToken addHandler(unsigned events, EventHandler handler);
    // Removes the handler of `token`; nothing for an unknown token.
    void removeHandler(HandlerToken token);
    // Whether an action or a handler is registered for `event`.
    bool hasActionsForControlEvent(unsigned event) const;
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    unsigned state() const;
    // Whether a touch that began on the (enabled) control is held: from its
    // touch down to its lift or cancel.
    virtual bool isTracking() const { return tracking_; }

    // The smallest area that takes touches, centred on the control (none by
    // default: its bounds). A navigation bar gives its items its whole
    // height, so that a small icon takes taps wherever its bar shows it.
    gfx::Size minimumHitSize() const { return minimumHitSize_; }
    void setMinimumHitSize(gfx::Size size) { minimumHitSize_ = size; }
    bool pointInside(gfx::Point point, const Event* event) const override;

    // The keyboard focus rests on an enabled control that shows; Return or
    // Space presses it as a tap at its centre does.
    bool canBecomeFocused() const override { return enabled_ && isShownInWindow(); }
    bool activateFromKeyboard() override;

    // A touch on a control keeps its taps from the tap recognisers of its
    // superviews.
    bool keepsTouchFromSuperviewRecognizer(const GestureRecognizer& recognizer) const override;
    void touchesBegan(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesMoved(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesEnded(const std::vector<TouchPtr>& touches, const Event& event) override;
    void touchesCancelled(const std::vector<TouchPtr>& touches, const Event& event) override;

protected:
    virtual void stateDidChange() { setNeedsDisplay(); }

private:
    struct TargetAction {
        std::weak_ptr<core::Object> target;
        bool hasTarget = false;
        std::string action;
        unsigned events = 0;
        EventHandler handler;  // a handler's entry (no target, no action)
        HandlerToken token = 0;
    };
    std::vector<TargetAction> targets_;
    HandlerToken lastToken_ = 0;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    gfx::Size minimumHitSize_{};
};

}  // namespace ui
