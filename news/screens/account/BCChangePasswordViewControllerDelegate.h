#pragma once
// What BCChangePasswordViewController tells its delegate.
// Every method is sent only when the delegate answers it.

class BCChangePasswordViewController;

class BCChangePasswordViewControllerDelegate {
public:
    virtual ~BCChangePasswordViewControllerDelegate() = default;
    virtual bool answersDidCancel() const { return false; }
    virtual void didCancel(BCChangePasswordViewController&) {}
    virtual bool answersDidChangePassword() const { return false; }
    virtual void didChangePassword(BCChangePasswordViewController&) {}
};
