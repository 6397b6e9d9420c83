/*
 * Implements the forgotten-password form. One name field, filled from originalUsername_ when the
 * view loads, gates the reset button together with the resetting_ flag. reset sends the field's
 * text to BCClient::resetPassword. resetDidComplete then clears the busy state and either shows an
 * alert and tells the delegate the name, or shows the service's refusal or a generic message and
 * gives the keyboard back.
 */
#include "news/screens/account/BCResetPasswordViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/service/BCClient.h"
#include "news/services/service/BCServiceRefusal.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/sheets/AlertView.h"

CORE_DEFINE_CLASS(BCResetPasswordViewController, BCAccountForm,
                  [](core::ClassBuilder<BCResetPasswordViewController>& c) {
                      using C = BCResetPasswordViewController;
                      ui::registerAction(c, "reset:", &C::reset);
                      ui::registerAction(c, "cancel:", &C::cancel);
                  })

core::Ref<BCResetPasswordViewController> BCResetPasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCResetPasswordViewController>();
    setUp(*screen, std::move(instance));
    return screen;
}

void BCResetPasswordViewController::viewDidLoad() {
    BCAccountForm::viewDidLoad();
    gfx::Color color = instanceColor();
    for (const auto& button : {resetPasswordButton_, cancelButton()}) roundButton(*button, bc_menuCellFontWith);
    for (const auto& label : allLabels()) refont(*label, bc_menuCellFontWith);
    // This header text comes from the main bundle's table, while the alerts below use the kit's
    // strings.
    headerLabel_->setText(core::Bundle::mainBundle()->localizedString("Oublié ?"));
    headerLabel_->setTextColor(color);
    refont(*headerLabel_, bc_mediumFontWith);
    // titleLabel may be absent. When it is present, the title wraps by word and is centred, so a
    // long title takes several lines.
    if (resetPasswordButton_->titleLabel()) {
        resetPasswordButton_->titleLabel()->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        resetPasswordButton_->titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
    }
    // Weak, because the handler is stored on the form's own field.
    std::weak_ptr<BCResetPasswordViewController> weak = std::static_pointer_cast<BCResetPasswordViewController>(ref());
    usernameTextField_->setDelegate(std::static_pointer_cast<BCResetPasswordViewController>(ref()));
    usernameTextField_->addHandler(ui::ControlEventEditingChanged, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->updateResetButtonState();
    });
    // The name given before loading goes in after the handler is attached. The explicit update
    // below enables the button when that name is non-empty.
    usernameTextField_->setText(originalUsername_);
    resetPasswordButton_->setBackgroundColor(color);
    updateResetButtonState();
}

// Empty before the view loads.
std::string BCResetPasswordViewController::username() const { return isViewLoaded() ? usernameTextField_->text() : ""; }

bool BCResetPasswordViewController::canReset() const { return hasText(*usernameTextField_); }

// Inactive while a reset runs, so that a second tap sends nothing.
void BCResetPasswordViewController::updateResetButtonState() {
    resetPasswordButton_->setEnabled(canReset() && !resetting_);
}

// With the name as the only field, Return on any non-empty text submits directly.
bool BCResetPasswordViewController::shouldReturn(ui::TextField& textField) {
    if (textField.text().empty()) return false;
    reset(nullptr);
    return true;
}

void BCResetPasswordViewController::reset(core::Object*) {
    // A reset already running makes this a no-op.
    if (resetting_) return;
    putKeyboardAway();
    activityIndicator()->startAnimating();
    resetting_ = true;
    // Disables the button before the request, so a second tap sends nothing.
    updateResetButtonState();
    std::weak_ptr<BCResetPasswordViewController> weak = std::static_pointer_cast<BCResetPasswordViewController>(ref());
    // The name is read when the request is sent; a weak reference lets a released form ignore the
    // answer.
    BCClient::sharedClient()->resetPassword(username(), [weak](bool success, core::ErrorPtr error) {
        if (auto self = weak.lock()) self->resetDidComplete(success, error);
    });
}

void BCResetPasswordViewController::resetDidComplete(bool success, const core::ErrorPtr& error) {
    activityIndicator()->stopAnimating();
    resetting_ = false;
    updateResetButtonState();
    // Success needs both a true flag and no error.
    if (success && !error) {
        auto alert = std::make_shared<ui::AlertView>(
            BCKitLocalizedString("Effectué"),
            BCKitLocalizedString("Un nouveau mot de passe vient d'être envoyé par email"),
            std::weak_ptr<ui::AlertViewDelegate>(), BCKitLocalizedString("Ok"));
        alert->show();
        auto delegate = delegate_.lock();
        // Passes the name still in the field once the request completes.
        if (delegate && delegate->answersDidResetPassword()) delegate->didResetPasswordForUsername(*this, username());
        return;
    }
    std::string message = BCKitLocalizedString("Impossible de ré-initialiser le mot de passe");
    // When BCServiceRefusalText yields the service's own text for the reset error code, it
    // replaces the generic message.
    if (auto refusal = BCServiceRefusalText(error, BCClientAPIErrorResetPassword)) message = *refusal;
    showErrorLabel(&message);
    // Only failure gives the keyboard back, so the person can correct the name and retry.
    giveKeyboardBack();
}

void BCResetPasswordViewController::cancel(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidCancel()) delegate->didCancel(*this);
}
