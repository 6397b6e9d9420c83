#pragma once
// What BCListArticlesViewController tells its delegate.

#include "platform/core/objects/Object.h"

class BCArticle;
class BCListArticlesViewController;

class BCListArticlesViewControllerDelegate {
public:
    virtual ~BCListArticlesViewControllerDelegate() = default;
    virtual bool answersDidSelectArticle() const { return true; }
    virtual void didSelectArticle(BCListArticlesViewController& viewController, const core::Ref<BCArticle>& article) {}
    // The user's feed shown to nobody signed in offers the way in when the
    // delegate answers: a tap on it asks the delegate to open the login.
    virtual bool answersShouldLogin() const { return false; }
    virtual void shouldLogin(BCListArticlesViewController& viewController) {}
};
