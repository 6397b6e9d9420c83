/*
 * Hosts an HSFormController's table as a full-size, flexible subview of its own view and passes
 * editing changes on to it. It observes keyboard show and hide notifications for its whole life,
 * so that it can shrink its view away from the keyboard and later restore it. shrunk_ and
 * viewOriginalFrame_ carry the state from one notification to the next.
 */
#include "libs/formsui/HSFormViewController.h"

#include "libs/formsui/HSFindFirstResponder.h"
#include "platform/core/objects/Class.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/ValueConversions.h"
#include "platform/ui/core/Window.h"

CORE_DEFINE_CLASS(HSFormViewController, ui::ViewController)

namespace {
constexpr double kResizeDuration = 0.3;
}  // namespace

HSFormViewController::HSFormViewController() {
    auto& center = core::NotificationCenter::defaultCenter();
    // Both observers capture this; the destructor removes both tokens.
    showToken_ = center.addObserver(ui::KeyboardWillShowNotification, nullptr,
                                    [this](const core::Notification& note) { keyboardWillShow(note); });
    hideToken_ = center.addObserver(ui::KeyboardWillHideNotification, nullptr,
                                    [this](const core::Notification& note) { keyboardWillHide(note); });
}

HSFormViewController::~HSFormViewController() {
    core::NotificationCenter::defaultCenter().removeObserver(showToken_);
    core::NotificationCenter::defaultCenter().removeObserver(hideToken_);
}

const core::Ref<HSFormController>& HSFormViewController::formController() {
    // With no form, make gives null, so creation is tried again on each call. setForm after
    // creation does not replace an existing controller.
    if (!formController_) formController_ = HSFormController::make(form_);
    return formController_;
}

void HSFormViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Without a form the view stays empty.
    if (!formController()) return;
    auto table = formController_->view();
    table->setFrame(view()->bounds());
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->addSubview(table);
}

void HSFormViewController::setEditing(bool editing, bool animated) {
    if (editing == isEditing()) return;
    ui::ViewController::setEditing(editing, animated);
    if (formController_) formController_->setEditing(editing, animated);
    // Only leaving editing with a loaded view resigns the keyboard and notifies the delegate.
    if (editing || !isViewLoaded()) return;
    if (auto responder = HSFindFirstResponder(*view())) responder->resignFirstResponder();
    if (auto delegate = delegate_.lock()) delegate->formViewControllerDidDismissKeyboard(*this);
}

void HSFormViewController::keyboardWillShow(const core::Notification& notification) {
    if (!resizes_ || !isViewLoaded()) return;
    const auto& view = *this->view();
    auto screen = ui::Screen::mainScreen();
    double allowance = screen && screen->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? 0.0 : 53.0;
    gfx::Rect keyboard = core::ValueConversion<gfx::Rect>::from(notification.userInfo[ui::KeyboardFrameEndUserInfoKey]);
    // Converts the keyboard frame from window coordinates into the superview's coordinates, the
    // same space as view.frame().
    if (view.superview() && view.window()) keyboard = view.superview()->convertRectFromView(keyboard, view.window());
    // Shrink from the frame the view had before the keyboard came, however
    // often the keyboard announces itself while it is up.
    gfx::Rect base = shrunk_ ? viewOriginalFrame_ : view.frame();
    // Base y 0, height 480, keyboard top 264 on a phone: 480 − 264 − 53 = 163, so the height
    // becomes 317.
    double overlap = base.origin.y + base.size.height - keyboard.origin.y - allowance;
    // With no overlap, the animation still runs but leaves the current frame unchanged.
    gfx::Rect target = view.frame();
    if (overlap > 0) {
        if (!shrunk_) viewOriginalFrame_ = base;
        shrunk_ = true;
        target = base;
        target.size.height -= overlap;
    }
    auto self = this->view();
    ui::View::animate(kResizeDuration, [self, target] { self->setFrame(target); });
}

void HSFormViewController::keyboardWillHide(const core::Notification&) {
    // A hide with no earlier shrink leaves the frame alone.
    if (!resizes_ || !isViewLoaded() || !shrunk_) return;
    shrunk_ = false;
    auto self = view();
    gfx::Rect original = viewOriginalFrame_;
    ui::View::animate(kResizeDuration, [self, original] { self->setFrame(original); });
}
