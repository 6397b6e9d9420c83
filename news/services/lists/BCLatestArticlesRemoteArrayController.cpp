#include "news/services/lists/BCLatestArticlesRemoteArrayController.h"

#include "news/services/model/BCInstance.h"
#include "news/services/model/BCThema.h"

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
    setManagedObjectContext(BCRemoteArrayController::contextOfObject(instance.get()));
    setEntityName("Article");
    setSortDescriptors({store::SortDescriptor("publishedDate", true)});
    setAutomaticallyRearrangesObjects(true);

    setInstance(std::move(instance));
}

void BCLatestArticlesRemoteArrayController::setInstance(core::Ref<BCInstance> instance) {
    CORE_CHECK_THREAD(threadChecker_);
    instance_ = std::move(instance);
}

const core::Ref<BCClient>& BCLatestArticlesRemoteArrayController::client() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCLatestArticlesRemoteArrayController::listObjectsRemotelyWithOptions(const core::Dictionary& options,
                                                                           RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!instance_) {
        BCRemoteArrayController::answerLater(std::move(completion),
                                             BCRemoteArrayController::missingSubjectError("instance"));
        return;
    }
    client()->listLatestArticlesFromHostname(
        instance_->hostURL(), options,
        [completion = std::move(completion)](const core::Value& objects, core::ErrorPtr error) {
            completion(error ? core::Value() : objects, error);
        });
}
