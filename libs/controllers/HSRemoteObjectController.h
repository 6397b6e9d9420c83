#pragma once
// HSRemoteObjectController: an object controller whose content is read from
// a remote service. A subclass says whether it can read and performs the
// remote call; the base keeps the remote state, the count of reads in
// flight, the context save after a successful read and the completion, as
// HSRemoteArrayController does for a list. It has no throttle, no offline
// deferral and no update. A failed save after a read is reported with the
// save error.
//
// Main thread only. The controller must be owned through a core::Ref: a read
// in flight keeps it alive until its completion runs.

#include <functional>

#include "libs/controllers/HSObjectController.h"
#include "libs/controllers/HSRemoteState.h"

class HSRemoteObjectController : public HSObjectController {
    CORE_OBJECT(HSRemoteObjectController)

public:
    // (an object came back, error)
    using CompletionBlock = std::function<void(bool, core::ErrorPtr)>;
    // What a subclass reports: the object (or nothing) and an error.
    using RemoteCompletion = std::function<void(const core::Value& object, core::ErrorPtr error)>;

    HSRemoteObjectController() = default;

    // Reads the object; true when the read started.
    bool readObjectWithCompletionBlock(CompletionBlock completion);
    // The option is not used.
    bool readObjectWithOptions(int option, CompletionBlock completion);
    // Action: a read reported to readCompletionHandler.
    void read(core::Object* sender = nullptr);

    // The stored object before any remote read: the last object of a fetch
    // of entityName with fetchPredicate.
    std::optional<store::FetchRequest> defaultFetchRequest() const override;
    bool fetchWithRequest(const store::FetchRequest* request, bool merge, core::ErrorPtr* error) override;

    // ---- hooks for subclasses --------------------------------------------------------
    virtual bool canReadObjectRemotelyWithError(core::ErrorPtr* error) { return true; }
    virtual void readObjectRemotelyWithCompletionBlock(RemoteCompletion completion);
    // The save of a new content before a read failed; the read goes on.
    // This class ignores it.
    virtual void didFailToSaveBeforeRemoteRead(const core::ErrorPtr& error) {}

    // ---- properties ------------------------------------------------------------------
    long remoteState() const noexcept { return remoteState_; }
    void setRemoteState(long state) { setProperty("remoteState", remoteState_, state); }
    bool isSyncing() const noexcept {
        return remoteState_ == HSRemoteStateReading || remoteState_ == HSRemoteStateUpdating;
    }
    bool automaticallySavesManagedObjectContextOnSuccess() const noexcept { return autoSaves_; }
    void setAutomaticallySavesManagedObjectContextOnSuccess(bool saves) { autoSaves_ = saves; }
    const core::ErrorPtr& lastRemoteError() const noexcept { return lastRemoteError_; }
    void setLastRemoteError(core::ErrorPtr error) {
        setProperty("lastRemoteError", lastRemoteError_, std::move(error));
    }
    const CompletionBlock& readCompletionHandler() const noexcept { return readCompletionHandler_; }
    void setReadCompletionHandler(CompletionBlock handler) { readCompletionHandler_ = std::move(handler); }
    bool requiresRemoteReadBeforePresentedToTheUser() const noexcept { return remoteState_ != HSRemoteStateRead; }
    unsigned long readsInFlight() const noexcept { return readsInFlight_; }

private:
    void finishRead(const core::Value& object, const core::ErrorPtr& error, const CompletionBlock& completion);

    long remoteState_ = HSRemoteStateIdle;
    unsigned long readsInFlight_ = 0;
    bool autoSaves_ = true;
    core::ErrorPtr lastRemoteError_;
    CompletionBlock readCompletionHandler_;
};
