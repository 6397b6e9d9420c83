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
};
