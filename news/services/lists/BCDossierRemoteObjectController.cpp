/*
 * Reads one dossier by a text identifier. create stores the text, then setUp wraps it in a Value
 * for the "Dossier" fetch predicate and keeps the host. Reads are allowed only for a non-empty
 * text. They go through readIdentified with BCClient::readDossier.
 */
#include "news/services/lists/BCDossierRemoteObjectController.h"

CORE_DEFINE_CLASS(BCDossierRemoteObjectController, BCRemoteObjectController,
                  [](core::ClassBuilder<BCDossierRemoteObjectController>& c) { c.noFactory(); })

core::Ref<BCDossierRemoteObjectController> BCDossierRemoteObjectController::create(std::string dossierIdentifier,
                                                                                   std::optional<core::URL> hostURL) {
    auto controller = std::make_shared<BCDossierRemoteObjectController>();
    controller->dossierIdentifier_ = std::move(dossierIdentifier);
    // The text is wrapped as a string Value, so the predicate compares identifier against a text.
    controller->setUp("Dossier", core::Value(controller->dossierIdentifier_), std::move(hostURL));
    return controller;
}

bool BCDossierRemoteObjectController::canReadObjectRemotelyWithError(core::ErrorPtr*) {
    CORE_CHECK_THREAD(threadChecker_);
    // A std::string is never nil or null, so only the empty text is refused here.
    return isReadableIdentifier(core::Value(dossierIdentifier_));
}

void BCDossierRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // This uses the current identifier; setDossierIdentifier after create changes the read but not
    // the fetch predicate.
    readIdentified(&BCClient::readDossier, core::Value(dossierIdentifier_), std::move(completion));
}
