/*
 * Callbacks a reset-password form sends its delegate, each paired with an answers… query. The
 * defaults answer false and do nothing, so a subclass overrides both halves of any pair it wants
 * to receive.
 */
#pragma once
// What BCBrivoResetPasswordViewController tells its delegate.
// Both optional.

#include <string>

#include "platform/core/objects/Object.h"

class BCBrivoResetPasswordViewController;
class BCInstance;

class BCBrivoResetPasswordViewControllerDelegate {
public:
    virtual ~BCBrivoResetPasswordViewControllerDelegate() = default;
    virtual bool answersDidResetPassword() const { return false; }
    virtual void didResetPasswordForUsername(BCBrivoResetPasswordViewController&, const std::string& username,
                                             const core::Ref<BCInstance>& instance) {}
    virtual bool answersDidCancel() const { return false; }
    virtual void didCancel(BCBrivoResetPasswordViewController&) {}
};
