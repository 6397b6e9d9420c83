/*
 * Declares the callbacks a dossier page can send its host: an article tapped, the subscribe button
 * toggled, and the result of a follow or an unfollow, where each failure also carries its error.
 * Each callback has an answers… query that returns false unless overridden, and each callback does
 * nothing by default.
 */
#pragma once
// What BCDossierViewController tells its delegate.
// Every method is optional: a host says which it answers.

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Object.h"

// Forward declarations are enough here, since the callbacks only take these types by reference.
class BCArticle;
class BCDossier;
class BCDossierViewController;

class BCDossierViewControllerDelegate {
public:
    virtual ~BCDossierViewControllerDelegate() = default;
    // Override a callback and its query together: a host whose query still returns false does not
    // answer that callback.
    virtual bool answersDidSelectArticle() const { return false; }
    virtual void didSelectArticle(BCDossierViewController&, const core::Ref<BCArticle>&) {}
    virtual bool answersHandleSubscribeToDossierToggle() const { return false; }
    virtual void handleSubscribeToDossierToggle(BCDossierViewController&, const core::Ref<BCDossier>&) {}
    virtual bool answersDidSucceedToSubscribe() const { return false; }
    virtual void didSucceedToSubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&) {}
    virtual bool answersDidFailToSubscribe() const { return false; }
    // The error is passed next to the dossier so the host can report why the follow failed.
    virtual void didFailToSubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&,
                                             const core::ErrorPtr&) {}
    virtual bool answersDidSucceedToUnsubscribe() const { return false; }
    virtual void didSucceedToUnsubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&) {}
    virtual bool answersDidFailToUnsubscribe() const { return false; }
    virtual void didFailToUnsubscribeToDossier(BCDossierViewController&, const core::Ref<BCDossier>&,
                                               const core::ErrorPtr&) {}
};
