/*
 * Reads one stored Dossier and refreshes it from a news host. setUp keeps the text identifier and
 * host, binds the default document's context, and fetches the Dossier whose identifier matches. A
 * remote read is allowed only for a non-empty identifier. The read goes through the client, which
 * is the shared one unless setClient gave another. The completion gets the object, or an empty
 * value with the error.
 */
#include "news/services/BCDossierRemoteObjectController.h"

#include "news/services/BCBrivoServicesDocumentController.h"

CORE_DEFINE_CLASS(BCDossierRemoteObjectController, BCRemoteObjectController,
                  [](core::ClassBuilder<BCDossierRemoteObjectController>& c) { c.noFactory(); })

core::Ref<BCDossierRemoteObjectController> BCDossierRemoteObjectController::create(std::string dossierIdentifier,
                                                                                   std::optional<core::URL> hostURL) {
    auto controller = std::make_shared<BCDossierRemoteObjectController>();
    controller->setUp(std::move(dossierIdentifier), std::move(hostURL));
    return controller;
}

void BCDossierRemoteObjectController::setUp(std::string dossierIdentifier, std::optional<core::URL> hostURL) {
    dossierIdentifier_ = std::move(dossierIdentifier);
    hostURL_ = std::move(hostURL);
    setManagedObjectContext(BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext());
    setEntityName("Dossier");
    // The predicate keeps the identifier given here: a later change of
    // identifier changes what is read, not what a fetch finds.
    setFetchPredicate(store::Predicate::withFormat("identifier == %@", {core::Value(dossierIdentifier_)}));
}

const core::Ref<BCClient>& BCDossierRemoteObjectController::client() {
    // The shared client is taken on first use, so a client given earlier through setClient is
    // kept.
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

bool BCDossierRemoteObjectController::canReadObjectRemotelyWithError(core::ErrorPtr*) {
    core::Value identifier(dossierIdentifier_);
    // The same check as for articles. For a text identifier, it comes down to refusing the empty
    // string: "a1" passes and "" fails.
    return !identifier.isNilOrNull() && !(identifier.isString() && identifier.string().empty());
}

void BCDossierRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion completion) {
    client()->readDossier(core::Value(dossierIdentifier_), hostURL_,
                          [completion = std::move(completion)](const core::Value& object, core::ErrorPtr error) {
                              // When there is an error, the object the client gave is dropped, so
                              // a failed read never passes an object along with its error.
                              completion(error ? core::Value() : object, error);
                          });
}
