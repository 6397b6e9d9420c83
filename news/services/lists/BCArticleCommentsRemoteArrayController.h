#pragma once
// BCArticleCommentsRemoteArrayController: the comments of an article, newest
// first, page by page from the host of the article's instance. Without an
// article the list ends with BCClientErrorMissingSubject.
#include "news/services/model/BCArticle.h"
#include "news/services/service/BCClient.h"
#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"

class BCArticleCommentsRemoteArrayController : public BCLimitOffsetRemoteArrayController {
    CORE_OBJECT(BCArticleCommentsRemoteArrayController)

public:
    // initWithArticle
    static core::Ref<BCArticleCommentsRemoteArrayController> create(core::Ref<BCArticle> article);
    BCArticleCommentsRemoteArrayController() = default;

    const core::Ref<BCArticle>& article() const { return article_; }
    void setArticle(core::Ref<BCArticle> article);
    const core::Ref<BCClient>& client();
    void setClient(core::Ref<BCClient> client) {
        CORE_CHECK_THREAD(threadChecker_);
        client_ = std::move(client);
    }

    void listObjectsRemotelyWithOptions(const core::Dictionary& options, RemoteCompletion completion) override;

protected:
    void setUp(core::Ref<BCArticle> article);

private:
    core::Ref<BCArticle> article_;
    core::Ref<BCClient> client_;
};
