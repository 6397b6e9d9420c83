/*
 * Lists the tracks a radio played over the last HistoryInterval seconds, and shows that radio's
 * stored tracks with the latest end first. setRadio sets both the filter and the fetch predicate.
 * canListObjectsRemotelyWithError allows a listing only for a radio with an identifier.
 * listObjectsRemotelyWithCompletionBlock relies on that check when it dereferences radio_.
 */
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"

#include "radio/core/model/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRTrackHistoryRemoteArrayController, HSRemoteArrayController,
                  [](core::ClassBuilder<KRTrackHistoryRemoteArrayController>& c) {
                      c.factory([] { return KRTrackHistoryRemoteArrayController::create(); });
                  })

core::Ref<KRTrackHistoryRemoteArrayController> KRTrackHistoryRemoteArrayController::create() {
    auto controller = std::make_shared<KRTrackHistoryRemoteArrayController>();
    controller->setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    controller->setEntityName("Track");
    controller->setSortDescriptors({store::SortDescriptor("dateEnd", false)});
    controller->setAutomaticallyRearrangesObjects(true);
    return controller;
}

void KRTrackHistoryRemoteArrayController::setRadio(core::Ref<KRRadio> radio) {
    if (radio == radio_) return;
    radio_ = std::move(radio);
    store::PredicateRef predicate =
        radio_ ? store::Predicate::withFormat("radio == %@", {core::Value(radio_)}) : nullptr;
    setFilterPredicate(predicate);
    setFetchPredicate(predicate);
}

const core::Ref<KRClient>& KRTrackHistoryRemoteArrayController::client() {
    if (!client_) client_ = std::make_shared<KRClient>();
    return client_;
}

bool KRTrackHistoryRemoteArrayController::canListObjectsRemotelyWithError(core::ErrorPtr*) {
    return radio_ && !radio_->identifier().isNilOrNull();
}

void KRTrackHistoryRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) {
    // The start is now minus 3600 seconds, so the answer covers the last hour.
    core::Dictionary options{{"start", core::Value(core::Date::now().addingSeconds(-HistoryInterval))}};
    client()->listTrackHistoryForRadio(radio_->identifier(), options, std::move(completion));
}
