/*
 * Lists an instance's latest articles page by page from the instance's host. setUp takes the
 * context from the instance and sorts Article by publishedDate ascending. The instance is stored
 * as the subject without a key, so no predicate limits the shown or fetched articles.
 * listObjectsRemotelyWithOptions asks the client for the latest articles of the instance's host.
 */
#include "news/services/lists/BCLatestArticlesRemoteArrayController.h"

CORE_DEFINE_CLASS(BCLatestArticlesRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCLatestArticlesRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCLatestArticlesRemoteArrayController> BCLatestArticlesRemoteArrayController::create(
    core::Ref<BCInstance> instance) {
    auto controller = std::make_shared<BCLatestArticlesRemoteArrayController>();
    controller->setUp(std::move(instance));
    return controller;
}

void BCLatestArticlesRemoteArrayController::setUp(core::Ref<BCInstance> instance) {
    CORE_CHECK_THREAD(threadChecker_);
    // Ascending: oldest first, the opposite of the comment and dossier lists.
    setUpList(BCRemoteArrayController::contextOfObject(instance.get()), "Article", "publishedDate", true);
    // The null key leaves filter and fetch predicates unset, so every stored Article in the
    // context is shown, not only this instance's.
    setInstance(std::move(instance));
}

void BCLatestArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                           RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto instance = this->instance();
    if (!instance) {
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("instance"));
        return;
    }
    // The instance's host is passed as it is, with no fallback to the client's host.
    client()->listLatestArticlesFromHostname(instance->hostURL(), options,
                                             BCRemoteArrayController::toList(std::move(completion)));
}
