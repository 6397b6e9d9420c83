/*
 * Declares the login wrapper's optional callbacks, each paired with an answers query that returns
 * false by default, so the wrapper skips any callback a delegate does not override.
 */
#pragma once
// What BCBrivoLoginViewController tells its delegate.
// Both optional.

#include "platform/core/objects/Object.h"

class BCBrivoLoginViewController;
class BCUser;

class BCBrivoLoginViewControllerDelegate {
public:
    virtual ~BCBrivoLoginViewControllerDelegate() = default;
    virtual bool answersDidLogin() const { return false; }
    virtual void didLogin(BCBrivoLoginViewController&, const core::Ref<BCUser>&) {}
    virtual bool answersDidCancel() const { return false; }
    virtual void didCancel(BCBrivoLoginViewController&) {}
};
