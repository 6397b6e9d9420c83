#pragma once
// What BCResetPasswordViewController tells its delegate.
// Every method is sent only when the delegate answers it.

#include <string>

class BCResetPasswordViewController;

class BCResetPasswordViewControllerDelegate {
public:
    virtual ~BCResetPasswordViewControllerDelegate() = default;
    virtual bool answersDidCancel() const { return false; }
    virtual void didCancel(BCResetPasswordViewController&) {}
    virtual bool answersDidResetPassword() const { return false; }
    virtual void didResetPasswordForUsername(BCResetPasswordViewController&, const std::string& username) {}
};
