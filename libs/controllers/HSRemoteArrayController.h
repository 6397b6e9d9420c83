#pragma once
// HSRemoteArrayController: an array controller whose content comes from a
// remote service. A subclass says whether it can list now and performs the
// remote call; the base counts the reads in flight, keeps an observable
// remote state, replaces (list) or extends (update) the content with the
// objects that come back, saves the managed object context after a
// successful read and reports to a completion. Optionally it throttles read
// requests and defers a list while the network is unreachable.
//
//   class KRRadioRemoteArrayController : public HSRemoteArrayController {
//       void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) override {
//           client_->listRadios([completion](core::Value radios, core::ErrorPtr error) { completion(radios, error); });
//       }
//   };
//   controller->listObjectsWithCompletionBlock([](bool success, core::ErrorPtr error) { ... });
//
// Main thread only. Completions of overlapping reads run in the order the
// subclass calls them; only the last read to end sets the final state and
// saves. The controller must be owned through a core::Ref: a read in flight
// keeps it alive until its completion runs.

#include <functional>
#include <optional>

#include "libs/controllers/HSArrayController.h"
#include "libs/controllers/HSRemoteState.h"
#include "platform/core/formats/Date.h"
#include "platform/core/objects/NotificationCenter.h"
#include "platform/net/Reachability.h"

class HSRemoteArrayController : public HSArrayController {
    CORE_OBJECT(HSRemoteArrayController)

public:
    // (success, error)
    using CompletionBlock = std::function<void(bool, core::ErrorPtr)>;
    // What a subclass reports: the objects (an array, or nothing) and an error.
    using RemoteCompletion = std::function<void(const core::Value& objects, core::ErrorPtr error)>;

    enum ListOption : int { ListOptionList = 0, ListOptionUpdate = 1 };

    // The domain and code of the error reported for a list deferred while offline.
    static constexpr const char* DeferredListErrorDomain = "diz.tenvora.error";

    HSRemoteArrayController();
    ~HSRemoteArrayController() override;

    // ---- reading ---------------------------------------------------------------------
    // A list that replaces the content; true when the read started now.
    bool listObjectsWithCompletionBlock(CompletionBlock completion);
    // A read whose objects are added after the current content.
    bool updateObjectsWithCompletionBlock(CompletionBlock completion);
    bool listObjectsWithOptions(int option, CompletionBlock completion);
    // Actions: a list (subject to offline deferral) or an update reported to
    // listCompletionHandler; cancel does nothing.
    void list(core::Object* sender = nullptr);
    void update(core::Object* sender = nullptr);
    void cancel(core::Object* sender = nullptr) {}

    // ---- hooks for subclasses --------------------------------------------------------
    // Whether a read can be made now. A false answer ends the call without a
    // completion; its error is not passed on.
    virtual bool canListObjectsRemotelyWithError(core::ErrorPtr* error) { return true; }
    virtual void listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion);
    virtual void updateObjectsRemotelyWithCompletionBlock(RemoteCompletion completion);
    // For a subclass that drops the answer of a superseded request instead of
    // calling its completion: the read ends without a completion or a change
    // of content. When it was the last read in flight, the overlapping reads
    // end as the last answered one ended them (a success sets the read state
    // and saves the context); when none was answered, the state goes back to
    // what it was before the reads began.
    void requestWasAborted();

    // ---- properties ------------------------------------------------------------------
    long remoteState() const noexcept { return remoteState_; }
    void setRemoteState(long state) { setProperty("remoteState", remoteState_, state); }
    bool isSyncing() const noexcept;
    bool isUpdating() const noexcept { return isSyncing(); }
    bool automaticallySavesManagedObjectContextOnSuccess() const noexcept { return autoSaves_; }
    void setAutomaticallySavesManagedObjectContextOnSuccess(bool saves) { autoSaves_ = saves; }
    const core::ErrorPtr& lastRemoteError() const noexcept { return lastRemoteError_; }
    void setLastRemoteError(core::ErrorPtr error) {
        setProperty("lastRemoteError", lastRemoteError_, std::move(error));
    }
    bool throttlesReadRequests() const noexcept { return throttlesReadRequests_; }
    void setThrottlesReadRequests(bool throttles) { throttlesReadRequests_ = throttles; }
    double readRequestThrottleTimeInterval() const noexcept { return throttleInterval_; }
    void setReadRequestThrottleTimeInterval(double seconds) { throttleInterval_ = seconds; }
    const std::optional<core::Date>& lastReadStartDate() const noexcept { return lastReadStartDate_; }
    const CompletionBlock& listCompletionHandler() const noexcept { return listCompletionHandler_; }
    void setListCompletionHandler(CompletionBlock handler) { listCompletionHandler_ = std::move(handler); }
    bool delayListRequestsOnConnectionError() const noexcept { return delayListRequests_; }
    void setDelayListRequestsOnConnectionError(bool delay);
    bool connectionErrorOnListRequest() const noexcept { return connectionErrorOnListRequest_; }
    // Made on first use.
    const core::Ref<net::Reachability>& reachability();
    bool observeReachability() const noexcept { return observeReachability_; }
    bool waitingForConnection() const noexcept { return waitingForConnection_; }
    void setWaitingForConnection(bool waiting) { waitingForConnection_ = waiting; }
    // No successful read yet and nothing to show.
    bool requiresRemoteReadBeforePresentedToTheUser() const noexcept;
    // Reads started and not yet ended (for tests and diagnostics).
    long readsInFlight() const noexcept { return readsInFlight_; }

    // ---- steps -----------------------------------------------------------------------
    void startReachabilityObservation();
    void stopReachabilityObservation();
    void reachabilityDidChange(const core::Notification& notification);
    void onConnectionRecover();
    // Whether the throttle holds a read back now.
    bool shouldDelayReadCall() const;
    // Cancels the pending throttled read and schedules this one after the interval.
    void executeBlockDelayed(int option, CompletionBlock completion);

private:
    void finishRead(bool isUpdate, const core::Value& objects, const core::ErrorPtr& error,
                    const CompletionBlock& completion);
    // The end of a read once its objects are the content: the remote state,
    // the save and the completion.
    void endRead(bool objectsCameBack, const core::ErrorPtr& error, const CompletionBlock& completion);
    // Sets the final state once no read is in flight and, after a success,
    // saves the context; answers the save's error.
    core::ErrorPtr endReads(bool succeeded);

    long remoteState_ = HSRemoteStateIdle;
    long stateBeforeReads_ = HSRemoteStateIdle;
    long readsInFlight_ = 0;
    // Whether the last read answered while others were still in flight
    // succeeded; empty when none was answered yet.
    std::optional<bool> lastAnswerSucceeded_;
    bool autoSaves_ = true;
    core::ErrorPtr lastRemoteError_;
    bool throttlesReadRequests_ = false;
    double throttleInterval_ = 1.0;
    std::optional<core::Date> lastReadStartDate_;
    CompletionBlock listCompletionHandler_;
    bool delayListRequests_ = false;
    bool connectionErrorOnListRequest_ = false;
    core::Ref<net::Reachability> reachability_;
    bool observeReachability_ = false;
    bool waitingForConnection_ = false;
    core::NotificationCenter::Token reachabilityToken_;
};
