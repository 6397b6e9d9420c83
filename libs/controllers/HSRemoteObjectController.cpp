/*
 * Registers the observable properties of the remote object controller and runs its reads. A read
 * passes the subclass's check, saves a new managed object so it gets its permanent identity,
 * enters the Reading state and hands the remote call to the subclass. The subclass's answer goes
 * to finishRead, which sets the content and the error and calls the completion. Only the read that
 * brings the count in flight to zero sets the final state and saves the context.
 */
#include "libs/controllers/HSRemoteObjectController.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"
#include "platform/store/ManagedObject.h"

CORE_DEFINE_CLASS(HSRemoteObjectController, HSObjectController, [](core::ClassBuilder<HSRemoteObjectController>& c) {
    c.property(
        "remoteState", "NSInteger",
        [](const core::Object& o) {
            return core::Value(static_cast<const HSRemoteObjectController&>(o).remoteState());
        },
        [](core::Object& o, const core::Value& v) {
            // A value that is not a number sets state 0, which is HSRemoteStateIdle.
            static_cast<HSRemoteObjectController&>(o).setRemoteState(v.isNumber() ? v.integerValue() : 0);
        });
    c.property("syncing", &HSRemoteObjectController::isSyncing);
    c.property("requiresRemoteReadBeforePresentedToTheUser",
               &HSRemoteObjectController::requiresRemoteReadBeforePresentedToTheUser);
    // Both properties are computed from remoteState, so their observers are told when remoteState
    // changes.
    c.keyPathsAffecting("syncing", {"remoteState"});
    c.keyPathsAffecting("requiresRemoteReadBeforePresentedToTheUser", {"remoteState"});
})

bool HSRemoteObjectController::readObjectWithCompletionBlock(CompletionBlock completion) {
    return readObjectWithOptions(0, std::move(completion));
}

void HSRemoteObjectController::read(core::Object*) {
    CORE_CHECK_THREAD(threadChecker_);
    // With no completion, finishRead reports to readCompletionHandler instead.
    readObjectWithCompletionBlock(nullptr);
}

bool HSRemoteObjectController::readObjectWithOptions(int, CompletionBlock completion) {
    CORE_CHECK_THREAD(threadChecker_);
    core::ErrorPtr ignored;
    // A refusal returns before the count changes, so no completion ever runs and the hook's error
    // is dropped.
    if (!canReadObjectRemotelyWithError(&ignored)) return false;
    // The count goes up before the subclass is called, so a subclass that answers at once still
    // finds this read in flight.
    ++readsInFlight_;
    // A new object must have its permanent identity before the remote read
    // refers to it; the outcome of this save is not what the read reports.
    if (auto managed = content().objectAs<store::ManagedObject>();
        managed && managed->objectID().isTemporaryID() && managed->managedObjectContext()) {
        core::ErrorPtr saveError;
        if (!managed->managedObjectContext()->save(&saveError)) didFailToSaveBeforeRemoteRead(saveError);
    }
    setRemoteState(HSRemoteStateReading);
    // The strong reference keeps the controller alive until the answer comes; shared_from_this
    // needs the controller to be owned through a core::Ref.
    auto self = std::static_pointer_cast<HSRemoteObjectController>(shared_from_this());
    readObjectRemotelyWithCompletionBlock(
        [self, completion = std::move(completion)](const core::Value& object, core::ErrorPtr error) {
            self->finishRead(object, error, completion);
        });
    return true;
}

void HSRemoteObjectController::readObjectRemotelyWithCompletionBlock(RemoteCompletion) { CORE_NOT_IMPLEMENTED(); }

void HSRemoteObjectController::finishRead(const core::Value& object, const core::ErrorPtr& remoteError,
                                          const CompletionBlock& completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // A null object with no error keeps the old content and reports false, yet the last read still
    // ends in the Read state and saves.
    bool objectCameBack = !object.isNilOrNull() && !remoteError;
    if (objectCameBack) setContent(object);
    core::ErrorPtr error = remoteError;
    // With two reads in flight, the first to end takes the count from 2 to 1: the state stays
    // Reading and no save is made.
    if (--readsInFlight_ == 0) {
        if (error) {
            setRemoteState(HSRemoteStateIdle);
        } else {
            setRemoteState(HSRemoteStateRead);
            core::ErrorPtr saveError;
            if (managedObjectContext() && autoSaves_ && !managedObjectContext()->save(&saveError)) {
                // A failed save turns a read whose content was already set into a failure carrying
                // the save error.
                error = saveError;
                objectCameBack = false;
            }
        }
    }
    setLastRemoteError(error);
    // An explicit completion wins; the handler is used only when none was given.
    if (completion) {
        completion(objectCameBack, error);
    } else if (readCompletionHandler_) {
        readCompletionHandler_(objectCameBack, error);
    }
}

std::optional<store::FetchRequest> HSRemoteObjectController::defaultFetchRequest() const {
    if (entityName().empty() || !managedObjectContext()) return std::nullopt;
    store::FetchRequest request(entityName());
    if (fetchPredicate()) request.setPredicate(fetchPredicate());
    return request;
}

bool HSRemoteObjectController::fetchWithRequest(const store::FetchRequest* request, bool, core::ErrorPtr* error) {
    CORE_CHECK_THREAD(threadChecker_);
    auto objects = executeFetch(request, error);
    if (!objects) return false;
    // An empty result clears the content; otherwise the last fetched object becomes the content.
    setContent(objects->empty() ? core::Value() : objects->back());
    return true;
}
