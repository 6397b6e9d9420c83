/*
 * Base of the article and dossier object controllers. setUp fixes the host, the default document's
 * context, the entity and a fetch predicate on the identifier given. Subclasses check
 * isReadableIdentifier before a read and read through readIdentified, which calls a BCClient
 * member function with the stored host.
 */
#include "news/services/lists/BCRemoteObjectController.h"

#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"

CORE_DEFINE_CLASS(BCRemoteObjectController, HSRemoteObjectController)

void BCRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_NOT_IMPLEMENTED();
}

void BCRemoteObjectController::didFailToSaveBeforeRemoteRead(const core::ErrorPtr& error) {
    CORE_CHECK_THREAD(threadChecker_);
    // Only logged; the remote read still goes ahead.
    CORE_LOG("failed to save prior remote read %@", error);
}

const core::Ref<BCClient>& BCRemoteObjectController::client() {
    CORE_CHECK_THREAD(threadChecker_);
    // The shared client is taken lazily and kept, unless setClient replaced it.
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCRemoteObjectController::setUp(const char* entityName, const core::Value& identifier,
                                     std::optional<core::URL> hostURL) {
    CORE_CHECK_THREAD(threadChecker_);
    hostURL_ = std::move(hostURL);
    setManagedObjectContext(BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext());
    setEntityName(entityName);
    // The predicate binds the identifier's value at this call; later identifier changes do not
    // reach it.
    setFetchPredicate(store::Predicate::withFormat("identifier == %@", {identifier}));
}

bool BCRemoteObjectController::isReadableIdentifier(const core::Value& identifier) {
    // Example: nil or null gives false, "" gives false, "42" gives true, and a number such as 0
    // gives true.
    return !identifier.isNilOrNull() && !(identifier.isString() && identifier.string().empty());
}

void BCRemoteObjectController::readIdentified(ClientRead read, const core::Value& identifier,
                                              RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    (client().get()->*read)(identifier, hostURL_,
                            [completion = std::move(completion)](const core::Value& object, core::ErrorPtr error) {
                                // On error any returned object is dropped, so the completion gets
                                // an empty value and the error.
                                completion(error ? core::Value() : object, error);
                            });
}
