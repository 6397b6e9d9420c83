#pragma once
// What BCLeftSideMenuViewController tells its delegate.
// Both optional (the defaults do nothing).

#include "platform/core/objects/Object.h"

class BCInstance;
class BCLeftSideMenuViewController;
class BCThema;

class BCLeftSideMenuViewControllerDelegate {
public:
    virtual ~BCLeftSideMenuViewControllerDelegate() = default;
    virtual void didSelectThema(BCLeftSideMenuViewController&, const core::Ref<BCThema>&) {}
    virtual void didSelectInstance(BCLeftSideMenuViewController&, const core::Ref<BCInstance>&) {}
};
