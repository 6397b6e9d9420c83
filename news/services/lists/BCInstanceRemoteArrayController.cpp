/*
 * Lists every news instance in one request, with no paging. The list lives in the news store
 * context, sorted by identifier ascending and rearranged as objects change. The class registers a
 * factory, so the class builder can create it with setUp already run.
 */
#include "news/services/lists/BCInstanceRemoteArrayController.h"

CORE_DEFINE_CLASS(BCInstanceRemoteArrayController, BCRemoteArrayController,
                  [](core::ClassBuilder<BCInstanceRemoteArrayController>& c) {
                      // The factory goes through create so that setUp always runs on a built
                      // instance.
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

void BCInstanceRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // listInstance takes no options, so every call is a single full request; toList drops the
    // objects when the client reports an error.
    client()->listInstance(toList(std::move(completion)));
}
