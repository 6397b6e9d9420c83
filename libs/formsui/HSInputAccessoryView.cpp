/*
 * Builds the keyboard-dismiss accessory: a fixed-size view holding one image button, which lays
 * itself out against its superview's right edge and forwards taps to a weakly held target.
 */
#include "libs/formsui/HSInputAccessoryView.h"

#include "libs/formsui/HSFormsNibCache.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/ValueConversions.h"

CORE_DEFINE_CLASS(HSInputAccessoryView, ui::View, [](core::ClassBuilder<HSInputAccessoryView>&) {});

core::Ref<HSInputAccessoryView> HSInputAccessoryView::inputAccessoryViewWithTarget(
    const core::Ref<core::Object>& target, std::string action) {
    auto view = std::make_shared<HSInputAccessoryView>();
    // This placeholder size is replaced by sizeThatFits (57 × 36) at the first layout.
    view->setFrame({0, 0, 320, 36});
    view->target_ = target;
    view->action_ = std::move(action);
    std::weak_ptr<HSInputAccessoryView> weak = view;
    // The handler holds the view weakly; the view owns the button, so a strong capture would keep
    // both alive forever.
    view->button_->addHandler(ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto accessory = weak.lock()) accessory->buttonTapped(&sender);
    });
    return view;
}

HSInputAccessoryView::HSInputAccessoryView() {
    button_ = std::make_shared<ui::Button>();
    // Null when the forms bundle is absent, leaving the button without an image.
    button_->setNormalImage(imageForState("normal"));
    button_->setFrame({0, 0, 47, 26});
    addSubview(button_);
    setAutoresizingMask(ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleBottomMargin);
}

gfx::ImagePtr HSInputAccessoryView::imageForState(const std::string& state) {
    auto bundle = HSFormsNibCache::formsBundle();
    if (!bundle) return nullptr;
    return ui::imageNamed("btn-keyboard-down-" + state + "-47x26.png", bundle);
}

void HSInputAccessoryView::layoutSubviews() {
    ui::View::layoutSubviews();
    gfx::Rect frame = this->frame();
    // Sized to fit only once; a frame set later keeps its size.
    if (!sizeToFitDone_) {
        frame.size = sizeThatFits(frame.size);
        sizeToFitDone_ = true;
    }
    // In a 320-point-wide superview the view sits at x = 320 − 57 = 263.
    if (superview()) frame.origin.x = superview()->bounds().size.width - frame.size.width;
    setFrame(frame);
    gfx::Size buttonSize = button_->frame().size;
    // Keeps the button 5 points from the right and bottom: 57 − 47 − 5 = 5 and 36 − 26 − 5 = 5.
    button_->setFrame({frame.size.width - buttonSize.width - 5, frame.size.height - buttonSize.height - 5,
                       buttonSize.width, buttonSize.height});
}

void HSInputAccessoryView::buttonTapped(core::Object*) {
    // Nothing is sent once the target has gone.
    if (auto target = target_.lock()) ui::Application::sharedApplication()->sendAction(action_, target.get(), this);
}
