/*
 * Both hooks do nothing by default; BCProfileViewController calls didSelectDossier only on a live
 * delegate whose answersDidSelectDossier returns true.
 */
#pragma once
// What BCProfileViewController tells its delegate.

#include "platform/core/objects/Object.h"

class BCDossier;
class BCProfileViewController;

class BCProfileViewControllerDelegate {
public:
    virtual ~BCProfileViewControllerDelegate() = default;
    virtual bool answersDidSelectDossier() const { return false; }
    virtual void didSelectDossier(BCProfileViewController&, const core::Ref<BCDossier>&) {}
};
