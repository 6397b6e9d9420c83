/*
 * Reads one item of a radio through the client and fetches the stored item with a radio predicate.
 * A subclass calls configure and overrides itemPath and readItem; the base versions report that
 * they are not implemented. canReadObjectRemotelyWithError allows a read only for a radio whose
 * itemPath is not empty.
 */
#include "radio/core/lists/KRRadioItemRemoteObjectController.h"

#include "platform/core/diagnostics/Assert.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"

CORE_DEFINE_CLASS(KRRadioItemRemoteObjectController, HSRemoteObjectController,
                  [](core::ClassBuilder<KRRadioItemRemoteObjectController>& c) { c.noFactory(); })

void KRRadioItemRemoteObjectController::configure(const char* entityName, core::Ref<KRRadio> radio) {
    setManagedObjectContext(KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext());
    setEntityName(entityName);
    setRadio(std::move(radio));
}

void KRRadioItemRemoteObjectController::setRadio(core::Ref<KRRadio> radio) {
    // For the same radio, the fetch predicate is left as it is.
    if (radio == radio_) return;
    radio_ = std::move(radio);
    // A null radio clears the fetch predicate, rather than matching items that have no radio.
    setFetchPredicate(radio_ ? store::Predicate::withFormat("radio == %@", {core::Value(radio_)}) : nullptr);
}

const core::Ref<KRClient>& KRRadioItemRemoteObjectController::client() {
    if (!client_) client_ = std::make_shared<KRClient>();
    return client_;
}

bool KRRadioItemRemoteObjectController::canReadObjectRemotelyWithError(core::ErrorPtr*) {
    return radio_ && !itemPath(*radio_).empty();
}

void KRRadioItemRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) {
    readItem(*client(), radio_, [completion = std::move(completion)](const core::Value& object, core::ErrorPtr error) {
        // On error the object is dropped, so only the error is reported.
        completion(error ? core::Value() : object, error);
    });
}

std::string KRRadioItemRemoteObjectController::itemPath(const KRRadio&) const { CORE_NOT_IMPLEMENTED(); }

void KRRadioItemRemoteObjectController::readItem(KRClient&, const core::Ref<KRRadio>&, KRClient::Completion) {
    CORE_NOT_IMPLEMENTED();
}
