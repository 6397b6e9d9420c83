/*
 * Shows the Instance objects stored in the default document's context, with no remote request. It
 * uses BCInstance's own sort descriptors and rearranges as objects change. A factory is
 * registered, so class-built instances are set up too.
 */
#include "news/services/lists/BCInstancesArrayController.h"

#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCInstance.h"

CORE_DEFINE_CLASS(BCInstancesArrayController, HSArrayController, [](core::ClassBuilder<BCInstancesArrayController>& c) {
    c.factory([] { return BCInstancesArrayController::create(); });
})

core::Ref<BCInstancesArrayController> BCInstancesArrayController::create() {
    auto controller = std::make_shared<BCInstancesArrayController>();
    controller->setUp();
    return controller;
}

void BCInstancesArrayController::setUp() {
    CORE_CHECK_THREAD(threadChecker_);
    setManagedObjectContext(BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext());
    setEntityName("Instance");
    // The order comes from BCInstance::instanceSortDescriptors rather than a sort key spelled out
    // here.
    setSortDescriptors(BCInstance::instanceSortDescriptors());
    setAutomaticallyRearrangesObjects(true);
}
