#pragma once
// What BCSearchViewController tells its delegate.
// Both optional: each is sent only when answered.

#include "platform/core/objects/Object.h"

class BCArticle;
class BCSearchViewController;

class BCSearchViewControllerDelegate {
public:
    virtual ~BCSearchViewControllerDelegate() = default;
    virtual bool answersDidCancelSearchViewController() const { return false; }
    virtual void didCancelSearchViewController(BCSearchViewController& viewController) {}
    virtual bool answersDidSelectArticle() const { return false; }
    virtual void didSelectArticle(BCSearchViewController& viewController, const core::Ref<BCArticle>& article) {}
};
