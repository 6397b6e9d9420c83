/*
 * Lists an article's comments newest first, one page at a time, from the host of the instance
 * behind the article's thema. create builds the controller and runs setUp. setUp takes the store
 * context from the article, sets the "Comment" entity sorted by publishedDate descending, and
 * makes the article the subject, which limits both content and fetch to "article == article". Each
 * page then goes through listObjectsRemotelyWithOptions, which calls the client's comments
 * request.
 */
#include "news/services/lists/BCArticleCommentsRemoteArrayController.h"

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"

CORE_DEFINE_CLASS(BCArticleCommentsRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCArticleCommentsRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCArticleCommentsRemoteArrayController> BCArticleCommentsRemoteArrayController::create(
    core::Ref<BCArticle> article) {
    auto controller = std::make_shared<BCArticleCommentsRemoteArrayController>();
    controller->setUp(std::move(article));
    return controller;
}

void BCArticleCommentsRemoteArrayController::setUp(core::Ref<BCArticle> article) {
    CORE_CHECK_THREAD(threadChecker_);
    // The context is the article's own, so a null article or one outside any context gives a null
    // context here.
    setUpList(BCRemoteArrayController::contextOfObject(article.get()), "Comment", "publishedDate", false);
    setPreservesSelection(false);
    setArticle(std::move(article));
}

void BCArticleCommentsRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                            RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto article = this->article();
    // With no subject nothing is requested, and the completion gets the missing-subject error on a
    // later main-loop turn.
    if (!article) {
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("article"));
        return;
    }
    // The host stays empty when the article has no thema or the thema has no instance, and it is
    // passed on empty; this list does not substitute the client's host.
    std::optional<core::URL> host;
    if (auto thema = article->thema()) {
        if (auto instance = thema->instance()) host = instance->hostURL();
    }
    client()->listCommentsForArticle(article->identifier(), host, options,
                                     BCRemoteArrayController::toList(std::move(completion)));
}
