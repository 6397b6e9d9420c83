/*
 * Shared base of the article and dossier searches. setUp stores the instance, files the list in
 * the news store context and applies any query. listObjectsRemotelyWithOptions then checks the
 * instance and the query before it hands each page to the subclass's search, aimed at the
 * instance's host.
 */
#include "news/services/lists/BCSearchRemoteArrayController.h"

CORE_DEFINE_CLASS(BCSearchRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCSearchRemoteArrayController>& c) { c.noFactory(); })

void BCSearchRemoteArrayController::setUp(core::Ref<BCInstance> instance, std::optional<std::string> query,
                                          const char* entityName, const char* sortKey) {
    CORE_CHECK_THREAD(threadChecker_);
    instance_ = std::move(instance);
    setUpList(BCRemoteArrayController::newsStoreContext(), entityName, sortKey, false);
    // Only a present query is applied, so creating the controller with none does not empty the
    // content.
    if (query) setQuery(std::move(query));
}

void BCSearchRemoteArrayController::setQuery(std::optional<std::string> query) {
    CORE_CHECK_THREAD(threadChecker_);
    query_ = std::move(query);
    // Emptying here keeps results of the previous text from showing under the new one.
    setContent(core::Value(core::Array{}));
}

void BCSearchRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                   RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!instance_) {
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("instance"));
        return;
    }
    // An absent text and an empty text are treated alike: the completion is answered with no error
    // and no request.
    if (!query_ || query_->empty()) {
        BCRemoteArrayController::answerLater(std::move(completion));
        return;
    }
    search(*client(), *query_, instance_->hostURL(), options, BCRemoteArrayController::toList(std::move(completion)));
}
