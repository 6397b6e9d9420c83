#pragma once
// BCResetPasswordViewController: the news kit's form for a forgotten
// password: one user name field, prefilled with the name typed on the login
// form, and a button that asks the news service to e-mail a new password
// (BCClient::resetPassword). Success is confirmed in an alert and told to
// the delegate; a failure shows in the error label for 3 s: the service's
// own message when it refuses the reset, else a generic text.
//
//   auto reset = BCResetPasswordViewController::initWithInstance(instance);
//   reset->setOriginalUsername(login->username());
//   reset->setDelegate(host);
//
// While a request runs the reset button is inactive and a second reset
// sends nothing. Main thread only.
//
// The name field takes the keyboard as the form appears, as the login's
// fields do. What the three forms share is BCAccountForm's. Before its view
// loads only the keyboard's notifications and `username` (empty then) may
// run: each checks isViewLoaded() once; every other member runs with its
// outlets there.

#include <memory>
#include <string>
#include <vector>

#include "news/screens/account/BCAccountForm.h"
#include "news/screens/account/BCResetPasswordViewControllerDelegate.h"

class BCResetPasswordViewController : public BCAccountForm {
    UI_OBJECT(BCResetPasswordViewController)
public:
    static core::Ref<BCResetPasswordViewController> initWithInstance(core::Ref<BCInstance> instance);
    BCResetPasswordViewController() = default;

    void setDelegate(std::weak_ptr<BCResetPasswordViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Read once, when the view loads.
    const std::string& originalUsername() const { return originalUsername_; }
    void setOriginalUsername(std::string username) { originalUsername_ = std::move(username); }
    std::string username() const;
    bool canReset() const;
    bool isResetting() const { return resetting_; }

    void viewDidLoad() override;

    void reset(core::Object* sender);
    void cancel(core::Object* sender);
    void updateResetButtonState();

    bool shouldReturn(ui::TextField& textField) override;

    UI_OUTLET(ui::Label, headerLabel)
    UI_OUTLET(ui::TextField, usernameTextField)
    UI_OUTLET(ui::Button, resetPasswordButton)

protected:
    std::vector<core::Ref<ui::TextField>> fields() const override { return {usernameTextField_}; }
    const core::Ref<ui::TextField>& firstField() const override { return usernameTextField_; }

private:
    void resetDidComplete(bool success, const core::ErrorPtr& error);

    std::weak_ptr<BCResetPasswordViewControllerDelegate> delegate_;
    std::string originalUsername_;
    bool resetting_ = false;
};
