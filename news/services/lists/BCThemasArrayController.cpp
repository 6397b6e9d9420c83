/*
 * Shows the stored themas of one instance from the default news document, without any request.
 * setUp sets the context, the entity, the thema sort order and a filter on the instance. It also
 * turns on automatic rearranging, so stored changes are re-sorted and re-filtered.
 */
#include "news/services/lists/BCThemasArrayController.h"

#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCThema.h"

CORE_DEFINE_CLASS(BCThemasArrayController, HSArrayController,
                  [](core::ClassBuilder<BCThemasArrayController>& c) { c.noFactory(); })

core::Ref<BCThemasArrayController> BCThemasArrayController::create(core::Ref<BCInstance> instance) {
    auto controller = std::make_shared<BCThemasArrayController>();
    controller->setUp(std::move(instance));
    return controller;
}

void BCThemasArrayController::setUp(core::Ref<BCInstance> instance) {
    CORE_CHECK_THREAD(threadChecker_);
    instance_ = std::move(instance);
    setManagedObjectContext(BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext());
    setEntityName("Thema");
    setSortDescriptors(BCThema::themaSortDescriptors());
    // The filter holds the instance as it was at setUp; a later setInstance changes only
    // instance_, not this predicate.
    setFilterPredicate(store::Predicate::withFormat("instance == %@", {core::Value(instance_)}));
    setAutomaticallyRearrangesObjects(true);
}
