/*
 * Builds a purely local controller over stored tracks, sorted by end date with the latest first
 * and rearranged automatically; nothing is listed remotely.
 */
#include "radio/core/lists/KRTrackArrayController.h"

#include "radio/core/model/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRTrackArrayController, HSArrayController, [](core::ClassBuilder<KRTrackArrayController>& c) {
    c.factory([] { return KRTrackArrayController::create(); });
})

core::Ref<KRTrackArrayController> KRTrackArrayController::create() {
    auto controller = std::make_shared<KRTrackArrayController>();
    controller->setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    controller->setEntityName("Track");
    // Descending dateEnd puts the track that ended last at the top.
    controller->setSortDescriptors({store::SortDescriptor("dateEnd", false)});
    controller->setAutomaticallyRearrangesObjects(true);
    return controller;
}
