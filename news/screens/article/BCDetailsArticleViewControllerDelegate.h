#pragma once
// What BCDetailsArticleViewController tells its delegate.
// Every method is optional: a host says which it answers. A selection the
// host does not answer is pushed by the screen itself (the article or the
// dossier page on its navigation controller); a failure it does not answer
// shows an alert.

#include <string>

#include "platform/core/objects/Error.h"
#include "platform/core/objects/Value.h"

class BCDetailsArticleViewController;

class BCDetailsArticleViewControllerDelegate {
public:
    virtual ~BCDetailsArticleViewControllerDelegate() = default;
    virtual bool answersHandleSubscriptionForDossier() const { return false; }
    virtual void handleSubscriptionForDossier(const std::string& dossierIdentifier) {}
    virtual bool answersDidSelectArticle() const { return false; }
    virtual void didSelectArticle(BCDetailsArticleViewController& viewController,
                                  const core::Value& articleIdentifier) {}
    virtual bool answersDidSelectDossier() const { return false; }
    virtual void didSelectDossier(BCDetailsArticleViewController& viewController,
                                  const std::string& dossierIdentifier) {}
    virtual bool answersDidSucceedToSubscribe() const { return false; }
    virtual void didSucceedToSubscribeToDossier(BCDetailsArticleViewController&, const std::string&) {}
    virtual bool answersDidFailToSubscribe() const { return false; }
    virtual void didFailToSubscribeToDossier(BCDetailsArticleViewController&, const std::string&, core::ErrorPtr) {}
    virtual bool answersDidSucceedToUnsubscribe() const { return false; }
    virtual void didSucceedToUnsubscribeToDossier(BCDetailsArticleViewController&, const std::string&) {}
    virtual bool answersDidFailToUnsubscribe() const { return false; }
    virtual void didFailToUnsubscribeToDossier(BCDetailsArticleViewController&, const std::string&, core::ErrorPtr) {}
};
