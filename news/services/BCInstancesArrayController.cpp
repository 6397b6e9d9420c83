/*
 * Lists the stored Instance records of the default document's context, in the order that
 * instanceSortDescriptors gives, with automatic rearranging on. create and the class factory
 * registered by name both go through setUp, so a controller made either way is configured the
 * same.
 */
#include "news/services/BCInstancesArrayController.h"

#include "news/services/BCBrivoServicesDocumentController.h"
#include "news/services/BCInstance.h"

CORE_DEFINE_CLASS(BCInstancesArrayController, HSArrayController, [](core::ClassBuilder<BCInstancesArrayController>& c) {
    c.factory([] { return BCInstancesArrayController::create(); });
})

core::Ref<BCInstancesArrayController> BCInstancesArrayController::create() {
    auto controller = std::make_shared<BCInstancesArrayController>();
    controller->setUp();
    return controller;
}

void BCInstancesArrayController::setUp() {
    setManagedObjectContext(BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext());
    setEntityName("Instance");
    setSortDescriptors(BCInstance::instanceSortDescriptors());
    setAutomaticallyRearrangesObjects(true);
}
