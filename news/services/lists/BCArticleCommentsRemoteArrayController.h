#pragma once
// BCArticleCommentsRemoteArrayController: the comments of an article, newest
// first, page by page from the host of the article's instance. Without an
// article the list ends with BCClientErrorMissingSubject.
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"
#include "news/services/model/BCArticle.h"

class BCArticleCommentsRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCArticleCommentsRemoteArrayController)

public:
    // initWithArticle
    static core::Ref<BCArticleCommentsRemoteArrayController> create(core::Ref<BCArticle> article);
    BCArticleCommentsRemoteArrayController() = default;

    core::Ref<BCArticle> article() const { return subjectAs<BCArticle>(); }
    void setArticle(core::Ref<BCArticle> article) { setSubject(std::move(article), "article"); }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCArticle> article);
};
