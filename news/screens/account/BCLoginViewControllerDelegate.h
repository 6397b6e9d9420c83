#pragma once
// What BCLoginViewController tells its delegate.
// Every method is sent only when the delegate answers it.

#include "platform/core/objects/Object.h"

class BCLoginViewController;
class BCUser;

class BCLoginViewControllerDelegate {
public:
    virtual ~BCLoginViewControllerDelegate() = default;
    virtual bool answersShouldCreateUserAccount() const { return false; }
    virtual void shouldCreateUserAccount(BCLoginViewController&) {}
    virtual bool answersDidLogin() const { return false; }
    virtual void didLogin(BCLoginViewController&, const core::Ref<BCUser>&) {}
    virtual bool answersDidCancel() const { return false; }
    virtual void didCancel(BCLoginViewController&) {}
    virtual bool answersShouldResetPassword() const { return false; }
    virtual void shouldResetPassword(BCLoginViewController&) {}
};
