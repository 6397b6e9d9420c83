#pragma once
// ui::Control: a view that sends actions to targets when the user acts on it
// (a touch that lifts inside it is "touch up inside"). Targets are held
// weakly; a null target sends the action along the responder chain
// (Application::sendAction). The states (enabled, selected, highlighted)
// change how subclasses draw.

#include <string>
#include <vector>

#include "platform/ui/View.h"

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

class Control : public View {
    CORE_OBJECT(Control)
public:
    Control();
    explicit Control(const gfx::Rect& frame);

    // `target` null: the responder chain. Held weakly otherwise.
    void addTarget(const core::Ref<core::Object>& target, std::string action, unsigned events);
    void removeTarget(const core::Object* target, std::string_view action, unsigned events);
    // The actions registered for `event` (for tests and tools).
    std::vector<std::string> actionsForControlEvent(unsigned event) const;
    void sendActionsForControlEvents(unsigned events);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    unsigned state() const;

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
    };
    std::vector<TargetAction> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
};

}  // namespace ui
