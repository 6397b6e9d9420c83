/*
 * A remote object controller for the track on air on one radio: initWithRadio ties it to the
 * default document's store and the Track entity, and setRadio narrows the stored fetch to that
 * radio's tracks. A remote read is allowed only for a radio with a currentTrackURL; it asks the
 * client, made on first use unless setClient gave one, and passes on its object.
 */
#include "radio/core/KRCurrentTrackRemoteObjectController.h"

#include "radio/core/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRCurrentTrackRemoteObjectController, HSRemoteObjectController,
                  [](core::ClassBuilder<KRCurrentTrackRemoteObjectController>& c) { c.noFactory(); })

core::Ref<KRCurrentTrackRemoteObjectController> KRCurrentTrackRemoteObjectController::initWithRadio(
    core::Ref<KRRadio> radio) {
    auto controller = std::make_shared<KRCurrentTrackRemoteObjectController>();
    controller->setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    controller->setEntityName("Track");
    controller->setRadio(std::move(radio));
    return controller;
}

void KRCurrentTrackRemoteObjectController::setRadio(core::Ref<KRRadio> radio) {
    // Setting the same radio again returns here and leaves the predicate as it is; a null radio
    // clears the predicate.
    if (radio == radio_) return;
    radio_ = std::move(radio);
    setFetchPredicate(radio_ ? store::Predicate::withFormat("radio == %@", {core::Value(radio_)}) : nullptr);
}

const core::Ref<KRClient>& KRCurrentTrackRemoteObjectController::client() {
    if (!client_) client_ = std::make_shared<KRClient>();
    return client_;
}

bool KRCurrentTrackRemoteObjectController::canReadObjectRemotelyWithError(core::ErrorPtr*) {
    return radio_ && !radio_->currentTrackURL().empty();
}

void KRCurrentTrackRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) {
    client()->currentTrackForRadio(
        radio_, [completion = std::move(completion)](const core::Value& object, core::ErrorPtr error) {
            // On an error the object is dropped: the completion gets an empty value together with
            // the error.
            completion(error ? core::Value() : object, error);
        });
}
