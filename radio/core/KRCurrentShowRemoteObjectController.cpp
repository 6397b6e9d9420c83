/*
 * A remote object controller for the show on air on one radio: initWithRadio ties it to the
 * default document's store and the Show entity, and setRadio narrows the stored fetch to that
 * radio's shows. A remote read is allowed only for a radio with a currentShowURL; it asks the
 * client, made on first use unless one was set, and passes on its object.
 */
#include "radio/core/KRCurrentShowRemoteObjectController.h"

#include "radio/core/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRCurrentShowRemoteObjectController, HSRemoteObjectController,
                  [](core::ClassBuilder<KRCurrentShowRemoteObjectController>& c) { c.noFactory(); })

core::Ref<KRCurrentShowRemoteObjectController> KRCurrentShowRemoteObjectController::initWithRadio(
    core::Ref<KRRadio> radio) {
    auto controller = std::make_shared<KRCurrentShowRemoteObjectController>();
    controller->setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    controller->setEntityName("Show");
    controller->setRadio(std::move(radio));
    return controller;
}

void KRCurrentShowRemoteObjectController::setRadio(core::Ref<KRRadio> radio) {
    // Setting the same radio again returns here and leaves the predicate as it is; a null radio
    // clears the predicate.
    if (radio == radio_) return;
    radio_ = std::move(radio);
    setFetchPredicate(radio_ ? store::Predicate::withFormat("radio == %@", {core::Value(radio_)}) : nullptr);
}

const core::Ref<KRClient>& KRCurrentShowRemoteObjectController::client() {
    if (!client_) client_ = std::make_shared<KRClient>();
    return client_;
}

bool KRCurrentShowRemoteObjectController::canReadObjectRemotelyWithError(core::ErrorPtr*) {
    return radio_ && !radio_->currentShowURL().empty();
}

void KRCurrentShowRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) {
    client()->currentShowForRadio(
        radio_, [completion = std::move(completion)](const core::Value& object, core::ErrorPtr error) {
            // On an error the object is dropped: the completion gets an empty value together with
            // the error.
            completion(error ? core::Value() : object, error);
        });
}
