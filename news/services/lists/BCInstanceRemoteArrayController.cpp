#include "news/services/lists/BCInstanceRemoteArrayController.h"

CORE_DEFINE_CLASS(BCInstanceRemoteArrayController, BCRemoteArrayController,
                  [](core::ClassBuilder<BCInstanceRemoteArrayController>& c) {
                      c.factory([] { return BCInstanceRemoteArrayController::create(); });
                  })

core::Ref<BCInstanceRemoteArrayController> BCInstanceRemoteArrayController::create() {
    auto controller = std::make_shared<BCInstanceRemoteArrayController>();
    controller->setUp();
    return controller;
}

void BCInstanceRemoteArrayController::setUp() {
    CORE_CHECK_THREAD(threadChecker_);
    setManagedObjectContext(newsStoreContext());
    setEntityName("Instance");
    setSortDescriptors({store::SortDescriptor("identifier", true)});
    setAutomaticallyRearrangesObjects(true);
}

const core::Ref<BCClient>& BCInstanceRemoteArrayController::client() {
    CORE_CHECK_THREAD(threadChecker_);
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCInstanceRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    client()->listInstance([completion = std::move(completion)](const core::Value& objects, core::ErrorPtr error) {
        completion(error ? core::Value() : objects, error);
    });
}
