#pragma once
// The small keyboard-dismiss button that the text field cells put above the
// keyboard on phones: 57 × 36 points, hugging the right edge of whatever it
// is placed in, its button in the bottom-right corner. A tap sends the action
// to the target (held weakly), with the view as the sender.
#include "platform/core/objects/Class.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/View.h"

class HSInputAccessoryView : public ui::View {
    CORE_OBJECT(HSInputAccessoryView)

public:
    static core::Ref<HSInputAccessoryView> inputAccessoryViewWithTarget(const core::Ref<core::Object>& target,
                                                                        std::string action);
    HSInputAccessoryView();

    const core::Ref<ui::Button>& button() const { return button_; }
    // The image "btn-keyboard-down-<state>-47x26.png" of the forms bundle;
    // null when the bundle or the file is missing.
    static gfx::ImagePtr imageForState(const std::string& state);

    gfx::Size sizeThatFits(gfx::Size size) const override { return {57.0, 36.0}; }
    void layoutSubviews() override;
    void buttonTapped(core::Object* sender);

private:
    std::string action_;
    core::WeakRef<core::Object> target_;
    bool sizeToFitDone_ = false;
    core::Ref<ui::Button> button_;
};
