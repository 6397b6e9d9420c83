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
    setManagedObjectContext(BCRemoteArrayController::contextOfObject(article.get()));
    setEntityName("Comment");
    setSortDescriptors({store::SortDescriptor("publishedDate", false)});
    setAutomaticallyRearrangesObjects(true);
    setPreservesSelection(false);
    setArticle(std::move(article));
}

void BCArticleCommentsRemoteArrayController::setArticle(core::Ref<BCArticle> article) {
    CORE_CHECK_THREAD(threadChecker_);
    if (article == article_) return;
    article_ = std::move(article);
    auto predicate = article_ ? store::Predicate::withFormat("article == %@", {core::Value(article_)}) : nullptr;
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}

const core::Ref<BCClient>& BCArticleCommentsRemoteArrayController::client() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCArticleCommentsRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                            RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!article_) {
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("article"));
        return;
    }
    std::optional<core::URL> host;
    if (auto thema = article_->thema()) {
        if (auto instance = thema->instance()) host = instance->hostURL();
    }
    client()->listCommentsForArticle(
        article_->identifier(), host, options,
        [completion = std::move(completion)](const core::Value& objects, core::ErrorPtr error) {
            completion(error ? core::Value() : objects, error);
        });
}
