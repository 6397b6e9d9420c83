#include "news/screens/account/BCResetPasswordViewController.h"

#include "libs/formsui/HSFindFirstResponder.h"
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

CORE_DEFINE_CLASS(BCResetPasswordViewController, BCBaseViewController,
                  [](core::ClassBuilder<BCResetPasswordViewController>& c) {
                      using C = BCResetPasswordViewController;
                      c.property("allLabels", &C::allLabels, &C::setAllLabels);
                      ui::registerAction(c, "reset:", &C::reset);
                      ui::registerAction(c, "cancel:", &C::cancel);
                  })

core::Ref<BCResetPasswordViewController> BCResetPasswordViewController::initWithInstance(
    core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCResetPasswordViewController>();
    screen->instance_ = std::move(instance);
    std::weak_ptr<BCResetPasswordViewController> weak = screen;
    BCObserve(screen->tokens_, ui::KeyboardDidShowNotification, nullptr, weak,
              &BCResetPasswordViewController::keyboardDidShow);
    BCObserve(screen->tokens_, ui::KeyboardWillHideNotification, nullptr, weak,
              &BCResetPasswordViewController::keyboardWillBeHidden);
    return screen;
}

BCResetPasswordViewController::~BCResetPasswordViewController() {
    core::RunLoop::main().cancelPreviousPerformRequests(*this);
    BCStopObserving(tokens_);
}

void BCResetPasswordViewController::viewDidLoad() {
    BCBaseViewController::viewDidLoad();
    BCPinContentToRoot(*view(), *contentView_);
    gfx::Color color = bc_brivoAppColor().value_or(gfx::Color::black());
    if (instance_)
        if (auto ambient = instance_->systemAmbientColor()) color = *ambient;
    for (const auto& button : {resetPasswordButton_, cancelButton_}) BCRoundButton(*button, bc_menuCellFontWith);
    for (const auto& label : allLabels_) BCRefont(*label, bc_menuCellFontWith);
    headerLabel_->setText(core::Bundle::mainBundle()->localizedString("Oublié ?"));
    headerLabel_->setTextColor(color);
    BCRefont(*headerLabel_, bc_mediumFontWith);
    headerImageView_->setBackgroundColor(color);
    BCShowInstanceLogo(*remoteImageController_, instance_);
    if (resetPasswordButton_->titleLabel()) {
        resetPasswordButton_->titleLabel()->setLineBreakMode(gfx::LineBreakMode::WordWrap);
        resetPasswordButton_->titleLabel()->setTextAlignment(gfx::TextAlignment::Center);
    }
    std::weak_ptr<BCResetPasswordViewController> weak = std::static_pointer_cast<BCResetPasswordViewController>(ref());
    usernameTextField_->setDelegate(std::static_pointer_cast<BCResetPasswordViewController>(ref()));
    usernameTextField_->addHandler(ui::ControlEventEditingChanged, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->updateResetButtonState();
    });
    usernameTextField_->setText(originalUsername_);
    resetPasswordButton_->setBackgroundColor(color);
    updateResetButtonState();
}

void BCResetPasswordViewController::viewWillAppear(bool animated) {
    BCBaseViewController::viewWillAppear(animated);
    usernameTextField_->becomeFirstResponder();
}

void BCResetPasswordViewController::viewDidAppear(bool animated) {
    BCBaseViewController::viewDidAppear(animated);
    // Pushed, the form was not in the window yet when it was about to appear.
    if (!usernameTextField_->isFirstResponder()) usernameTextField_->becomeFirstResponder();
}

void BCResetPasswordViewController::viewDidLayoutSubviews() {
    BCBaseViewController::viewDidLayoutSubviews();
    BCFitScrollContent(*scrollView_, *contentView_);
}

std::string BCResetPasswordViewController::username() const { return isViewLoaded() ? usernameTextField_->text() : ""; }

bool BCResetPasswordViewController::canReset() const { return BCFieldHasText(*usernameTextField_); }

// Inactive while a reset runs, so that a second tap sends nothing.
void BCResetPasswordViewController::updateResetButtonState() {
    resetPasswordButton_->setEnabled(canReset() && !resetting_);
}

bool BCResetPasswordViewController::shouldReturn(ui::TextField& textField) {
    if (textField.text().empty()) return false;
    reset(nullptr);
    return true;
}

bool BCResetPasswordViewController::shouldChangeCharactersInRange(ui::TextField&, ui::TextRange, const std::string&) {
    hideErrorLabel();
    return true;
}

void BCResetPasswordViewController::reset(core::Object*) {
    if (resetting_) return;
    if (auto responder = HSFindFirstResponder(*view())) responder->resignFirstResponder();
    activityIndicator_->startAnimating();
    resetting_ = true;
    updateResetButtonState();
    std::weak_ptr<BCResetPasswordViewController> weak = std::static_pointer_cast<BCResetPasswordViewController>(ref());
    BCClient::sharedClient()->resetPassword(username(), [weak](bool success, core::ErrorPtr error) {
        if (auto self = weak.lock()) self->resetDidComplete(success, error);
    });
}

void BCResetPasswordViewController::resetDidComplete(bool success, const core::ErrorPtr& error) {
    activityIndicator_->stopAnimating();
    resetting_ = false;
    updateResetButtonState();
    if (success && !error) {
        auto alert = std::make_shared<ui::AlertView>(
            BCKitLocalizedString("Effectué"),
            BCKitLocalizedString("Un nouveau mot de passe vient d'être envoyé par email"),
            std::weak_ptr<ui::AlertViewDelegate>(), BCKitLocalizedString("Ok"));
        alert->show();
        auto delegate = delegate_.lock();
        if (delegate && delegate->answersDidResetPassword()) delegate->didResetPasswordForUsername(*this, username());
        return;
    }
    std::string message = BCKitLocalizedString("Impossible de ré-initialiser le mot de passe");
    if (auto refusal = BCServiceRefusalText(error, BCClientAPIErrorResetPassword)) message = *refusal;
    showErrorLabel(message);
}

void BCResetPasswordViewController::cancel(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidCancel()) delegate->didCancel(*this);
}

void BCResetPasswordViewController::showErrorLabel(const std::string& text) {
    BCShowErrorLabel(*this, *errorLabel_, &text);
}

void BCResetPasswordViewController::hideErrorLabel() { BCHideErrorLabel(*this, *errorLabel_); }

void BCResetPasswordViewController::keyboardDidShow(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    BCInsetForKeyboard(*view(), *scrollView_, notification);
    BCScrollToFieldWhenEditing(*scrollView_, *usernameTextField_);
}

void BCResetPasswordViewController::keyboardWillBeHidden(const core::Notification&) {
    if (isViewLoaded()) BCResetKeyboardInset(*scrollView_);
}
