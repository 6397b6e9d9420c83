/*
 * Implements the login form. Two fields gate the connect button through canConnect and the
 * loggingIn_ flag. connect stores the user name in user defaults and sends name and password to
 * BCClient::loginWithOptions. loginDidComplete only resets the busy state or shows the error
 * label. The delegate hears of a login through the client's login notification, and failure and
 * logout notifications update the error label. These are observed from construction on, so they
 * can arrive before the view loads. The remaining buttons only forward to the delegate.
 */
#include "news/screens/account/BCLoginViewController.h"

#include "news/screens/base/BCBrivoKitBundle.h"
#include "platform/core/files/Bundle.h"
#include "news/screens/base/BCFonts.h"
#include "news/services/resources/BCColors.h"
#include "news/services/service/BCClient.h"
#include "platform/core/files/UserDefaults.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/ui/core/Action.h"
#include "platform/ui/core/Application.h"

CORE_DEFINE_CLASS(BCLoginViewController, BCAccountForm, [](core::ClassBuilder<BCLoginViewController>& c) {
    using C = BCLoginViewController;
    ui::registerAction(c, "connect:", &C::connect);
    ui::registerAction(c, "registerUser:", &C::registerUser);
    ui::registerAction(c, "resetPassword:", &C::resetPassword);
    ui::registerAction(c, "cancel:", &C::cancel);
    ui::registerAction(c, "updateConnectButtonState", &C::updateConnectButtonState);
})

namespace {

// The login form's texts are the application's (the main bundle's table).
std::string appText(std::string_view key) { return core::Bundle::mainBundle()->localizedString(key); }

}  // namespace

core::Ref<BCLoginViewController> BCLoginViewController::initFromInstance(core::Ref<BCInstance> instance) {
    auto screen = std::make_shared<BCLoginViewController>();
    setUp(*screen, std::move(instance));
    auto client = BCClient::sharedClient();
    // Observed at creation rather than in viewDidLoad, so a login finishing before the view loads
    // still reaches didLogin; the failure and logout handlers check isViewLoaded for that reason.
    screen->observe(BCClientDidLoginNotification, client.get(), &BCLoginViewController::didLogin);
    screen->observe(BCClientDidLogoutNotification, client.get(), &BCLoginViewController::didLogout);
    screen->observe(BCClientDidFailToLoginNotification, client.get(), &BCLoginViewController::didFailToLogin);
    return screen;
}

void BCLoginViewController::viewDidLoad() {
    BCAccountForm::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::white());

    // Set only for an instance with a non-empty name, yet the text formatted in is the
    // application's display name.
    if (instance() && !instance()->name().empty())
        instanceNameLabel_->setText(core::formatString(appText("à %@"), {core::Bundle::applicationDisplayName()}));

    headerLabel_->setText(appText("Connecte-toi"));
    usernameTextField_->setPlaceholder(appText("Nom d'utilisateur ou email"));
    passwordTextField_->setPlaceholder(appText("Mot de passe"));
    notSubscribedLabel_->setText(appText("Tu n'as pas encore de compte ?"));
    cancelButton()->setTitle(appText("ANNULER"), ui::ControlStateNormal);
    connectButton_->setTitle(appText("SE CONNECTER"), ui::ControlStateNormal);
    registerButton_->setTitle(appText("INSCRIS-TOI"), ui::ControlStateNormal);
    resetPasswordButton_->setTitle(appText("Mot de passe oublié ?"), ui::ControlStateNormal);

    auto color = instanceColor();
    for (const auto& label : allLabels()) {
        label->setTextColor(color);
        refont(*label, bc_mediumFontWith);
    }
    notSubscribedLabel_->setTextColor(color);

    registerButton_->setBackgroundColor(color);
    connectButton_->setBackgroundColor(color);
    // Keeps the button's current point size, or 15 when it has no font, and swaps only the face.
    resetPasswordButton_->setFont(
        bc_mediumFontWith(resetPasswordButton_->font() ? resetPasswordButton_->font()->pointSize() : 15));
    resetPasswordButton_->setTitleColor(color, ui::ControlStateNormal);
    for (const auto& button : {registerButton_, cancelButton(), connectButton_}) roundButton(*button, bc_boldFontWith);

    // Weak, because the handlers live on the form's own fields; a strong capture would make a
    // cycle.
    std::weak_ptr<BCLoginViewController> weak = std::static_pointer_cast<BCLoginViewController>(ref());
    for (const auto& field : {usernameTextField_, passwordTextField_}) {
        // Re-applies each placeholder set above, now drawn in light gray.
        field->setAttributedPlaceholder(field->placeholder(), bc_brivoLightGrayColor());
        field->setDelegate(std::static_pointer_cast<BCLoginViewController>(ref()));
        field->addHandler(ui::ControlEventEditingChanged, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->updateConnectButtonState();
        });
    }
    // The password is a secure entry whatever the interface file says.
    passwordTextField_->setSecureTextEntry(true);

    // Prefills the name remembered from the last attempt, empty when none is stored. The update
    // below then reflects it: e.g. a stored name with an empty password leaves the button
    // disabled.
    usernameTextField_->setText(
        core::UserDefaults::standardUserDefaults()->stringForKey(BCLastUsernameDefaultsKey).value_or(""));
    updateConnectButtonState();
}

void BCLoginViewController::viewWillAppear(bool animated) {
    // Hides the status bar before the base class's appearance work, and shows it again on
    // disappearing, animated as the transition is.
    ui::Application::sharedApplication()->setStatusBarHidden(true, animated);
    BCAccountForm::viewWillAppear(animated);
}

void BCLoginViewController::viewWillDisappear(bool animated) {
    ui::Application::sharedApplication()->setStatusBarHidden(false, animated);
    BCAccountForm::viewWillDisappear(animated);
}

// Empty before the view loads, since the field doesn't exist yet.
std::string BCLoginViewController::username() const { return isViewLoaded() ? usernameTextField_->text() : ""; }

bool BCLoginViewController::canConnect() const { return hasText(*usernameTextField_) && hasText(*passwordTextField_); }

// The connect button is active while both fields hold text and no login
// runs, so that a second tap during a login sends nothing.
void BCLoginViewController::updateConnectButtonState() { connectButton_->setEnabled(canConnect() && !loggingIn_); }

// Does nothing before the view loads. A missing or non-string value becomes empty text, so a
// dictionary holding only the login clears the password field and connects nothing.
void BCLoginViewController::fill(const core::Dictionary& values) {
    if (!isViewLoaded()) return;
    auto text = [&](const char* key) {
        const core::Value& value = values.get(key);
        return value.isString() ? value.string() : std::string();
    };
    usernameTextField_->setText(text(BCClientLoginKey));
    passwordTextField_->setText(text(BCClientPasswordKey));
    updateConnectButtonState();
    // Submits only when both fields now hold text.
    if (canConnect()) connect(nullptr);
}

// An empty field refuses the return. In the name field, Return moves to the password field. In the
// password field, it connects when both hold text, or else sends focus back to the name.
bool BCLoginViewController::shouldReturn(ui::TextField& textField) {
    if (textField.text().empty()) return false;
    if (&textField == usernameTextField_.get()) {
        passwordTextField_->becomeFirstResponder();
        return true;
    }
    if (canConnect())
        connect(nullptr);
    else
        usernameTextField_->becomeFirstResponder();
    return true;
}

void BCLoginViewController::connect(core::Object*) {
    // A login in flight makes this a no-op. The button is disabled then, but fill and Return can
    // still call here.
    if (loggingIn_) return;
    putKeyboardAway();
    // With a field empty nothing is sent: the error label shows and the keyboard is given back.
    if (!canConnect()) {
        showErrorLabel();
        giveKeyboardBack();
        return;
    }
    // Only the user name is remembered; the password goes to the client alone.
    auto defaults = core::UserDefaults::standardUserDefaults();
    // Stored and synchronized before the request, so the name is remembered even when the login
    // fails.
    defaults->setObject(core::Value(username()), BCLastUsernameDefaultsKey);
    defaults->synchronize();
    hideErrorLabel();
    activityIndicator()->startAnimating();
    loggingIn_ = true;
    updateConnectButtonState();
    std::weak_ptr<BCLoginViewController> weak = std::static_pointer_cast<BCLoginViewController>(ref());
    // Both values are read from the fields now. Only a weak reference rides with the callback, so
    // a dismissed form ignores the answer.
    BCClient::sharedClient()->loginWithOptions(
        {{BCClientLoginKey, core::Value(username())}, {BCClientPasswordKey, core::Value(passwordTextField_->text())}},
        [weak](bool granted, core::ErrorPtr error) {
            if (auto self = weak.lock()) self->loginDidComplete(granted, error);
        });
}

void BCLoginViewController::loginDidComplete(bool granted, const core::ErrorPtr& error) {
    // The busy state is reset first, so the button is usable again whether or not access was
    // granted.
    loggingIn_ = false;
    activityIndicator()->stopAnimating();
    updateConnectButtonState();
    // Nothing more on success: didLogin, observed on the client's login notification, tells the
    // delegate.
    if (granted && !error) return;
    // Shown here without a text of its own; a message carried by the failure notification comes
    // through didFailToLogin.
    showErrorLabel();
    // Typing goes on where it was: the field that had the keyboard.
    giveKeyboardBack();
}

void BCLoginViewController::registerUser(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersShouldCreateUserAccount()) delegate->shouldCreateUserAccount(*this);
}

void BCLoginViewController::resetPassword(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersShouldResetPassword()) delegate->shouldResetPassword(*this);
}

void BCLoginViewController::cancel(core::Object*) {
    auto delegate = delegate_.lock();
    if (delegate && delegate->answersDidCancel()) delegate->didCancel(*this);
}

void BCLoginViewController::didLogin(const core::Notification&) {
    auto delegate = delegate_.lock();
    // Passes BCUser::currentUser() as read when the notification arrives, without a null check
    // here.
    if (delegate && delegate->answersDidLogin()) delegate->didLogin(*this, BCUser::currentUser());
}

// Reads userInfo["error"]["userInfo"][localized description key]. A missing or non-string value at
// any level falls back to the generic text, e.g. an error with no userInfo shows the translated
// "Connexion impossible".
void BCLoginViewController::didFailToLogin(const core::Notification& notification) {
    if (!isViewLoaded()) return;
    const core::Value& error = notification.userInfo.get("error");
    std::string text;
    if (error.isDictionary()) {
        const core::Value& info = error.dictionary().get("userInfo");
        if (info.isDictionary()) {
            const core::Value& description = info.dictionary().get(core::Error::LocalizedDescriptionKey);
            if (description.isString()) text = description.string();
        }
    }
    if (text.empty()) text = appText("Connexion impossible");
    showErrorLabel(&text);
}

void BCLoginViewController::didLogout(const core::Notification&) {
    // A logout while the form is loaded shows the error label without a text of its own.
    if (isViewLoaded()) showErrorLabel();
}
