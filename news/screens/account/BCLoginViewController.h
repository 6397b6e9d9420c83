#pragma once
// BCLoginViewController: the news kit's login form for one news instance. A
// user name (or e-mail) field, a password field (a secure entry), the
// connect button, and buttons that ask the delegate to cancel, to create an
// account or to reset the password. It logs in through BCClient, remembers
// the last user name typed (never the password), tells its delegate of the
// login and shows failures in an error label that hides itself after 3 s.
// It never presents or dismisses anything itself: its host does.
//
//   auto login = BCLoginViewController::initFromInstance(instance);
//   login->setDelegate(host);
//
// While a login runs the connect button is inactive and a second connect
// sends nothing; the button comes back with the answer. Main thread only.
//
// The first empty field takes the keyboard as the form appears (the
// password field once the name is there), and again once it has appeared
// when no field holds it: coming back from a form presented over it, the
// login was not in the window yet as it was about to appear. What the three
// forms share is BCAccountForm's. Before its view loads only the
// notifications it observes from its making (the keyboard's, the client's
// login and logout), `fill` and `username` may run: each checks
// isViewLoaded() once (a fill then does nothing, the user name is empty);
// every other member runs with its outlets there.

#include <memory>
#include <string>
#include <vector>

#include "news/screens/account/BCAccountForm.h"
#include "news/screens/account/BCLoginViewControllerDelegate.h"
#include "news/services/model/BCUser.h"

// The user default that keeps the user name of the last login attempt.
inline constexpr const char* BCLastUsernameDefaultsKey = "diz.tenvora.brivo.kLastUsername";

class BCLoginViewController : public BCAccountForm {
    UI_OBJECT(BCLoginViewController)
public:
    static core::Ref<BCLoginViewController> initFromInstance(core::Ref<BCInstance> instance);
    BCLoginViewController() = default;

    void setDelegate(std::weak_ptr<BCLoginViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<BCLoginViewControllerDelegate> delegate() const { return delegate_.lock(); }

    // Puts "login" and "password" into the fields (a missing value empties
    // the field) and connects when both then hold text.
    void fill(const core::Dictionary& values);
    // The user name field's text.
    std::string username() const;
    // Whether both fields hold text.
    bool canConnect() const;
    // Whether a login runs now.
    bool isLoggingIn() const { return loggingIn_; }

    void viewDidLoad() override;
    // The status bar hides while the login shows.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Actions (the interface file's buttons).
    void connect(core::Object* sender);
    void registerUser(core::Object* sender);
    void resetPassword(core::Object* sender);
    void cancel(core::Object* sender);
    void updateConnectButtonState();

    // ui::TextFieldDelegate
    bool shouldReturn(ui::TextField& textField) override;

    // ---- outlets -------------------------------------------------------------
    UI_OUTLET(ui::Label, headerLabel)
    UI_OUTLET(ui::Label, instanceNameLabel)
    UI_OUTLET(ui::Label, notSubscribedLabel)
    UI_OUTLET(ui::TextField, usernameTextField)
    UI_OUTLET(ui::TextField, passwordTextField)
    UI_OUTLET(ui::Button, connectButton)
    UI_OUTLET(ui::Button, registerButton)
    UI_OUTLET(ui::Button, resetPasswordButton)

protected:
    std::vector<core::Ref<ui::TextField>> fields() const override { return {usernameTextField_, passwordTextField_}; }
    // The first empty one.
    const core::Ref<ui::TextField>& firstField() const override {
        return hasText(*usernameTextField_) ? passwordTextField_ : usernameTextField_;
    }

private:
    void didLogin(const core::Notification& notification);
    void didFailToLogin(const core::Notification& notification);
    void didLogout(const core::Notification& notification);
    void loginDidComplete(bool granted, const core::ErrorPtr& error);

    std::weak_ptr<BCLoginViewControllerDelegate> delegate_;
    bool loggingIn_ = false;
};
