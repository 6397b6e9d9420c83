#include "news/services/lists/BCThemaArticlesRemoteArrayController.h"

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"

CORE_DEFINE_CLASS(BCThemaArticlesRemoteArrayController, BCLimitOffsetRemoteArrayController,
                  [](core::ClassBuilder<BCThemaArticlesRemoteArrayController>& c) { c.noFactory(); })

core::Ref<BCThemaArticlesRemoteArrayController> BCThemaArticlesRemoteArrayController::create(core::Ref<BCThema> thema) {
    auto controller = std::make_shared<BCThemaArticlesRemoteArrayController>();
    controller->setUp(std::move(thema));
    return controller;
}

void BCThemaArticlesRemoteArrayController::setUp(core::Ref<BCThema> thema) {
    CORE_CHECK_THREAD(threadChecker_);
    setManagedObjectContext(BCRemoteArrayController::contextOfObject(thema.get()));
    setEntityName("Article");
    setSortDescriptors({store::SortDescriptor("publishedDate", false)});
    setAutomaticallyRearrangesObjects(true);
    setPreservesSelection(false);
    setThema(std::move(thema));
}

void BCThemaArticlesRemoteArrayController::setThema(core::Ref<BCThema> thema) {
    CORE_CHECK_THREAD(threadChecker_);
    if (thema == thema_) return;
    thema_ = std::move(thema);
    auto predicate = thema_ ? store::Predicate::withFormat("thema == %@", {core::Value(thema_)}) : nullptr;
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}

const core::Ref<BCClient>& BCThemaArticlesRemoteArrayController::client() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCThemaArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                          RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!thema_) {
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("thema"));
        return;
    }
    auto instance = thema_->instance();
    client()->listArticlesForThema(
        core::Value(thema_->identifier()), instance ? instance->hostURL() : std::nullopt, options,
        [completion = std::move(completion)](const core::Value& objects, core::ErrorPtr error) {
            completion(error ? core::Value() : objects, error);
        });
}
