/*
 * Implements the change-password form. Three secure fields feed canChange, which with the
 * changing_ flag gates the change button. change checks that the two new entries match, then sends
 * the old and new passwords to BCClient::updatePassword. changeDidComplete clears the flag, then
 * either shows an alert and notifies the delegate, or shows the service's refusal or a generic
 * message. Callbacks capture only weak references, so a form released during a request ignores the
 * answer.
 */
#include "news/screens/account/BCChangePasswordViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/service/BCClient.h"
#include "news/services/service/BCServiceRefusal.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/sheets/AlertView.h"

CORE_DEFINE_CLASS(BCChangePasswordViewController, BCAccountForm,
                  [](core::ClassBuilder<BCChangePasswordViewController>& c) {
                      using C = BCChangePasswordViewController;
                      // Registers change and cancel under these selector names, so actions that
                      // name them reach these methods.
                      ui::registerAction(c, "change:", &C::change);
                      ui::registerAction(c, "cancel:", &C::cancel);
                  })

core::Ref<BCChangePasswordViewController> BCChangePasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCChangePasswordViewController>();
    setUp(*screen, std::move(instance));
    return screen;
}

void BCChangePasswordViewController::viewDidLoad() {
    BCAccountForm::viewDidLoad();
    for (const auto& button : {changePasswordButton_, cancelButton()}) roundButton(*button, bc_menuCellFontWith);
    for (const auto& label : allLabels()) refont(*label, bc_menuCellFontWith);
    // Weak, because the handlers are stored on the form's own fields; a strong capture would keep
    // the form alive through its outlets.
    std::weak_ptr<BCChangePasswordViewController> weak =
        std::static_pointer_cast<BCChangePasswordViewController>(ref());
    for (const auto& field : {oldPasswordTextField_, wantedPasswordTextField_, confirmedPasswordTextField_}) {
        // Secure entries whatever the interface file says.
        field->setSecureTextEntry(true);
        field->setDelegate(std::static_pointer_cast<BCChangePasswordViewController>(ref()));
        // Re-evaluates the button on every edit, so it enables as soon as all three fields hold
        // text.
        field->addHandler(ui::ControlEventEditingChanged, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->updateChangeButtonState();
        });
    }
    changePasswordButton_->setBackgroundColor(instanceColor());
    // Sets the initial state, e.g. disabled when the form opens with all three fields empty.
    updateChangeButtonState();
}

bool BCChangePasswordViewController::canChange() const {
    return hasText(*oldPasswordTextField_) && hasText(*wantedPasswordTextField_) &&
           hasText(*confirmedPasswordTextField_);
}

// Inactive while a change runs, so that a second tap sends nothing.
void BCChangePasswordViewController::updateChangeButtonState() {
    changePasswordButton_->setEnabled(canChange() && !changing_);
}

// Return walks the fields old → wanted → confirmed and submits from the last. An empty field
// refuses the return: e.g. Return in an empty wanted field skips the second branch and returns
// false at the empty check.
bool BCChangePasswordViewController::shouldReturn(ui::TextField& textField) {
    if (&textField == oldPasswordTextField_.get()) {
        if (textField.text().empty()) return false;
        wantedPasswordTextField_->becomeFirstResponder();
        return true;
    }
    if (&textField == wantedPasswordTextField_.get() && !textField.text().empty()) {
        confirmedPasswordTextField_->becomeFirstResponder();
        return true;
    }
    if (textField.text().empty()) return false;
    // Reached from the confirmation field. If an earlier field was emptied meanwhile, canChange is
    // false and focus goes back to the old password.
    if (canChange())
        change(nullptr);
    else
        oldPasswordTextField_->becomeFirstResponder();
    return true;
}

void BCChangePasswordViewController::change(core::Object*) {
    // Blocks a second submit while a request runs, and any use before the outlets exist, since
    // change can arrive as an action before the view loads.
    if (changing_ || !isViewLoaded()) return;
    // Exact string comparison: "abc" and "abc " differ, so no request is sent and the mismatch
    // text shows instead; the length rule is left to the service.
    if (wantedPasswordTextField_->text() != confirmedPasswordTextField_->text()) {
        std::string mismatch = BCKitLocalizedString("Les 2 mots de passe sont différents...");
        showErrorLabel(&mismatch);
        return;
    }
    // The keyboard stays open.
    activityIndicator()->startAnimating();
    // Set before sending, so the button disables at once and any re-entrant call returns early.
    changing_ = true;
    updateChangeButtonState();
    std::weak_ptr<BCChangePasswordViewController> weak =
        std::static_pointer_cast<BCChangePasswordViewController>(ref());
    // The texts are read now; later edits to the fields don't change the request in flight.
    BCClient::sharedClient()->updatePassword(oldPasswordTextField_->text(), wantedPasswordTextField_->text(),
                                             [weak](bool success, core::ErrorPtr error) {
                                                 if (auto self = weak.lock()) self->changeDidComplete(success, error);
                                             });
}

void BCChangePasswordViewController::changeDidComplete(bool success, const core::ErrorPtr& error) {
    // The flag is cleared and the button re-evaluated on both paths, so a failed attempt can be
    // retried at once.
    activityIndicator()->stopAnimating();
    changing_ = false;
    updateChangeButtonState();
    // Success needs both a true flag and no error; a true flag with an error takes the failure
    // path.
    if (success && !error) {
        auto alert = std::make_shared<ui::AlertView>(
            BCKitLocalizedString("Effectué"), BCKitLocalizedString("Votre mot de passe a été modifié"),
            std::weak_ptr<ui::AlertViewDelegate>(), BCKitLocalizedString("Ok"));
        alert->show();
        auto delegate = delegate_.lock();
        if (delegate && delegate->answersDidChangePassword()) delegate->didChangePassword(*this);
        return;
    }
    std::string message = BCKitLocalizedString("Impossible de modifier le mot de passe");
    // When BCServiceRefusalText yields the service's own text for the update-password error code,
    // it replaces the generic message.
    if (auto refusal = BCServiceRefusalText(error, BCClientAPIErrorUpdatePassword)) message = *refusal;
    showErrorLabel(&message);
}

// Only forwards to the delegate; the form never dismisses itself.
void BCChangePasswordViewController::cancel(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidCancel()) delegate->didCancel(*this);
}
