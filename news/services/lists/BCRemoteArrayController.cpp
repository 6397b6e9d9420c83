/*
 * Base of the non-paged news lists. It supplies a lazily shared client and static helpers the
 * paged lists use too: the news store context, an object's context, deferred answers, the
 * missing-subject error and the error-filtering completion wrapper. Subclasses override
 * listObjectsRemotelyWithCompletionBlock with a client call.
 */
#include "news/services/lists/BCRemoteArrayController.h"

#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/service/BCClient.h"
#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/DispatchQueue.h"

CORE_DEFINE_CLASS(BCRemoteArrayController, HSRemoteArrayController)

const core::Ref<BCClient>& BCRemoteArrayController::client() {
    CORE_CHECK_THREAD(threadChecker_);
    // The shared client is taken on first use and kept, unless setClient set another.
    if (!client_) client_ = BCClient::sharedClient();
    return client_;
}

void BCRemoteArrayController::setClient(core::Ref<BCClient> client) {
    CORE_CHECK_THREAD(threadChecker_);
    client_ = std::move(client);
}

// A subclass must override this; the base only traps.
void BCRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_NOT_IMPLEMENTED();
}

void BCRemoteArrayController::updateObjectsRemotelyWithCompletionBlock(RemoteCompletion) {
    CORE_CHECK_THREAD(threadChecker_);
    CORE_NOT_IMPLEMENTED();
}

core::Ref<store::ManagedObjectContext> BCRemoteArrayController::newsStoreContext() {
    return BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
}

core::Ref<store::ManagedObjectContext> BCRemoteArrayController::contextOfObject(const store::ManagedObject* object) {
    // A null object, or one not in a context, gives a null context.
    if (!object || !object->managedObjectContext()) return nullptr;
    // The raw context pointer is turned back into a shared Ref, which requires the context to be
    // owned by a shared_ptr.
    return std::static_pointer_cast<store::ManagedObjectContext>(object->managedObjectContext()->shared_from_this());
}

void BCRemoteArrayController::answerLater(RemoteCompletion completion, core::ErrorPtr error) {
    // The completion never runs inside the caller's frame, only on a later main-queue turn; a null
    // completion is skipped.
    core::DispatchQueue::main().async([completion = std::move(completion), error] {
        if (completion) completion(core::Value(), error);
    });
}

core::ErrorPtr BCRemoteArrayController::missingSubjectError(const char* subject) {
    // The French text is the user-facing description. The debug text names the subject, e.g. "the
    // list has no article".
    return core::Error::make(BCClientErrorDomain, BCClientErrorMissingSubject,
                             core::Dictionary{{"NSLocalizedDescription", "Cette liste ne peut pas être chargée."},
                                              {"NSDebugDescription", std::string("the list has no ") + subject}});
}

BCRemoteArrayController::RemoteCompletion BCRemoteArrayController::toList(RemoteCompletion completion) {
    return [completion = std::move(completion)](const core::Value& objects, core::ErrorPtr error) {
        // An error wins: any objects delivered with it are replaced by an empty value.
        completion(error ? core::Value() : objects, error);
    };
}
