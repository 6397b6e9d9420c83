#include "news/screens/account/BCChangePasswordViewController.h"

#include "news/screens/account/BCAccountForm.h"
#include "news/screens/base/BCBrivoKitBundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "news/services/service/BCServiceRefusal.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/sheets/AlertView.h"
#include "platform/ui/text/Keyboard.h"

CORE_DEFINE_CLASS(BCChangePasswordViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCChangePasswordViewController>& c) {
                      using C = BCChangePasswordViewController;
                      c.property("allLabels", &C::allLabels, &C::setAllLabels);
                      ui::registerAction(c, "change:", &C::change);
                      ui::registerAction(c, "cancel:", &C::cancel);
                  })

core::Ref<BCChangePasswordViewController> BCChangePasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCChangePasswordViewController>();
    screen->instance_ = std::move(instance);
    std::weak_ptr<BCChangePasswordViewController> weak = screen;
    BCObserve(screen->tokens_, ui::KeyboardDidShowNotification, nullptr, weak,
              &BCChangePasswordViewController::keyboardDidShow);
    BCObserve(screen->tokens_, ui::KeyboardWillHideNotification, nullptr, weak,
              &BCChangePasswordViewController::keyboardWillBeHidden);
    return screen;
}

BCChangePasswordViewController::~BCChangePasswordViewController() {
    core::RunLoop::main().cancelPreviousPerformRequests(*this);
    BCStopObserving(tokens_);
}

void BCChangePasswordViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    BCPinContentToRoot(*view(), *contentView_);
    for (const auto& button : {changePasswordButton_, cancelButton_}) BCRoundButton(*button, bc_menuCellFontWith);
    for (const auto& label : allLabels_) BCRefont(*label, bc_menuCellFontWith);
    std::weak_ptr<BCChangePasswordViewController> weak =
        std::static_pointer_cast<BCChangePasswordViewController>(ref());
    for (const auto& field : {oldPasswordTextField_, wantedPasswordTextField_, confirmedPasswordTextField_}) {
        // Secure entries whatever the interface file says.
        field->setSecureTextEntry(true);
        field->setDelegate(std::static_pointer_cast<BCChangePasswordViewController>(ref()));
        field->addHandler(ui::ControlEventEditingChanged, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->updateChangeButtonState();
        });
    }
    gfx::Color color = bc_brivoAppColor().value_or(gfx::Color::black());
    if (instance_)
        if (auto ambient = instance_->systemAmbientColor()) color = *ambient;
    changePasswordButton_->setBackgroundColor(color);
    updateChangeButtonState();
}

void BCChangePasswordViewController::viewWillAppear(bool animated) {
    BCBaseViewController::viewWillAppear(animated);
    oldPasswordTextField_->becomeFirstResponder();
}

void BCChangePasswordViewController::viewDidAppear(bool animated) {
    BCBaseViewController::viewDidAppear(animated);
    // Pushed, the form was not in the window yet when it was about to appear.
    if (!oldPasswordTextField_->isFirstResponder() && !wantedPasswordTextField_->isFirstResponder() &&
        !confirmedPasswordTextField_->isFirstResponder())
        oldPasswordTextField_->becomeFirstResponder();
}

void BCChangePasswordViewController::viewDidLayoutSubviews() {
    BCBaseViewController::viewDidLayoutSubviews();
    BCFitScrollContent(*scrollView_, *contentView_);
}

bool BCChangePasswordViewController::canChange() const {
    return BCFieldHasText(*oldPasswordTextField_) && BCFieldHasText(*wantedPasswordTextField_) &&
           BCFieldHasText(*confirmedPasswordTextField_);
}

// Inactive while a change runs, so that a second tap sends nothing.
void BCChangePasswordViewController::updateChangeButtonState() {
    changePasswordButton_->setEnabled(canChange() && !changing_);
}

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
    if (canChange())
        change(nullptr);
    else
        oldPasswordTextField_->becomeFirstResponder();
    return true;
}

bool BCChangePasswordViewController::shouldChangeCharactersInRange(ui::TextField&, ui::TextRange, const std::string&) {
    hideErrorLabel();
    return true;
}

void BCChangePasswordViewController::change(core::Object*) {
    if (changing_ || !isViewLoaded()) return;
    if (wantedPasswordTextField_->text() != confirmedPasswordTextField_->text()) {
        showErrorLabel(BCKitLocalizedString("Les 2 mots de passe sont différents..."));
        return;
    }
    // The keyboard stays open.
    activityIndicator_->startAnimating();
    changing_ = true;
    updateChangeButtonState();
    std::weak_ptr<BCChangePasswordViewController> weak =
        std::static_pointer_cast<BCChangePasswordViewController>(ref());
    BCClient::sharedClient()->updatePassword(oldPasswordTextField_->text(), wantedPasswordTextField_->text(),
                                             [weak](bool success, core::ErrorPtr error) {
                                                 if (auto self = weak.lock()) self->changeDidComplete(success, error);
                                             });
}

void BCChangePasswordViewController::changeDidComplete(bool success, const core::ErrorPtr& error) {
    activityIndicator_->stopAnimating();
    changing_ = false;
    updateChangeButtonState();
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
    if (auto refusal = BCServiceRefusalText(error, BCClientAPIErrorUpdatePassword)) message = *refusal;
    showErrorLabel(message);
}

void BCChangePasswordViewController::cancel(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidCancel()) delegate->didCancel(*this);
}

void BCChangePasswordViewController::showErrorLabel(const std::string& text) {
    BCShowErrorLabel(*this, *errorLabel_, &text);
}

void BCChangePasswordViewController::hideErrorLabel() { BCHideErrorLabel(*this, *errorLabel_); }

void BCChangePasswordViewController::keyboardDidShow(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    BCInsetForKeyboard(*view(), *scrollView_, notification);
    for (const auto& field : {oldPasswordTextField_, wantedPasswordTextField_, confirmedPasswordTextField_})
        if (BCScrollToFieldWhenEditing(*scrollView_, *field)) break;
}

void BCChangePasswordViewController::keyboardWillBeHidden(const core::Notification&) {
    if (isViewLoaded()) BCResetKeyboardInset(*scrollView_);
}
