#pragma once
// What the radio's login screen tells the screen that presented it; the
// presenter dismisses the login in both cases. Both optional.

#include "platform/core/objects/Object.h"

class BCUser;
class KRLoginViewController;

class KRLoginViewControllerDelegate {
public:
    virtual ~KRLoginViewControllerDelegate() = default;
    virtual void loginViewControllerDidLogin(KRLoginViewController& login, const core::Ref<BCUser>& user) {}
    virtual void loginViewControllerDidCancel(KRLoginViewController& login) {}
};
