#pragma once
// What KRCreateAccountViewController tells its delegate.

#include "platform/core/objects/Object.h"
#include "platform/core/objects/Value.h"

class BCInstance;
class KRCreateAccountViewController;

class KRCreateAccountViewControllerDelegate {
public:
    virtual ~KRCreateAccountViewControllerDelegate() = default;
    // {"login": the user name sent, "password": the password sent}
    virtual void createAccountControllerDidCreateUser(KRCreateAccountViewController& controller,
                                                      const core::Dictionary& user,
                                                      const core::Ref<BCInstance>& instance) {}
    virtual void createAccountControllerDidCancel(KRCreateAccountViewController& controller) {}
};
