/*
 * Callbacks from the reset-password page: a reset with the name and instance, or a cancel. Both
 * have empty default bodies, so a delegate overrides only the ones it needs.
 */
#pragma once
// What KRResetPasswordViewController tells its delegate.

#include <string>

#include "platform/core/objects/Object.h"

class BCInstance;
class KRResetPasswordViewController;

class KRResetPasswordViewControllerDelegate {
public:
    virtual ~KRResetPasswordViewControllerDelegate() = default;
    virtual void resetPasswordControllerDidReset(KRResetPasswordViewController& controller, const std::string& username,
                                                 const core::Ref<BCInstance>& instance) {}
    virtual void resetPasswordControllerDidCancel(KRResetPasswordViewController& controller) {}
};
