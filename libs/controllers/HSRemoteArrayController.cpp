/*
 * Runs remote reads of the array's content and tracks them in remoteState. list and update start a
 * read through listObjectsWithOptions, which subclass hooks carry out. finishRead, endRead and
 * endReads settle the state once the answer comes back. Overlapping reads are counted in
 * readsInFlight_, and only the last to end moves the state to Read or Idle. A dropped read
 * (requestWasAborted) settles the state from the last answered read, or puts back the state from
 * before. Reads can be throttled and run again later on the main run loop. With list deferral on,
 * a list made while offline is held back and run again once reachability reports a connection.
 */
#include "libs/controllers/HSRemoteArrayController.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/objects/Class.h"
#include "platform/core/threads/RunLoop.h"

CORE_DEFINE_CLASS(HSRemoteArrayController, HSArrayController, [](core::ClassBuilder<HSRemoteArrayController>& c) {
    c.property(
        "remoteState", "NSInteger",
        [](const core::Object& o) { return core::Value(static_cast<const HSRemoteArrayController&>(o).remoteState()); },
        [](core::Object& o, const core::Value& v) {
            // A value that is not a number sets the state to 0.
            static_cast<HSRemoteArrayController&>(o).setRemoteState(v.isNumber() ? v.integerValue() : 0);
        });
    c.property("syncing", &HSRemoteArrayController::isSyncing);
    c.property("updating", &HSRemoteArrayController::isUpdating);
    c.property("requiresRemoteReadBeforePresentedToTheUser",
               &HSRemoteArrayController::requiresRemoteReadBeforePresentedToTheUser);
    c.keyPathsAffecting("syncing", {"remoteState"});
    c.keyPathsAffecting("updating", {"remoteState", "lastRemoteError"});
    c.keyPathsAffecting("requiresRemoteReadBeforePresentedToTheUser", {"remoteState", "arrangedObjects"});
})

namespace {
// The action name of the throttle's delayed read, for its cancellation.
constexpr const char* kDelayedReadAction = "executeBlockDelayed";
}  // namespace

HSRemoteArrayController::HSRemoteArrayController() = default;

HSRemoteArrayController::~HSRemoteArrayController() {
    // Drops a throttled read still waiting on the run loop, and ends the reachability observation,
    // before the controller goes away.
    core::RunLoop::main().cancelPreviousPerformRequests(*this, kDelayedReadAction, core::Value());
    stopReachabilityObservation();
}

bool HSRemoteArrayController::isSyncing() const noexcept {
    return remoteState_ == HSRemoteStateReading || remoteState_ == HSRemoteStateUpdating;
}

// True until a read has succeeded, but only while nothing is arranged. For example, an Idle
// controller that already shows cached objects answers false.
bool HSRemoteArrayController::requiresRemoteReadBeforePresentedToTheUser() const noexcept {
    return remoteState_ != HSRemoteStateRead && arrangedObjects().empty();
}

// ---- reading -------------------------------------------------------------------------

bool HSRemoteArrayController::listObjectsWithCompletionBlock(CompletionBlock completion) {
    return listObjectsWithOptions(ListOptionList, std::move(completion));
}

bool HSRemoteArrayController::updateObjectsWithCompletionBlock(CompletionBlock completion) {
    CORE_CHECK_THREAD(threadChecker_);
    return listObjectsWithOptions(ListOptionUpdate, std::move(completion));
}

// Delays while a read is under way, or when the last read started less than throttleInterval_ ago.
// With an interval of 2 seconds and the last start 0.5 seconds ago, the call is delayed. Before
// any read has started, only the state is checked.
bool HSRemoteArrayController::shouldDelayReadCall() const {
    if (remoteState_ == HSRemoteStateReading) return true;
    return lastReadStartDate_ && core::Date::now().secondsSince(*lastReadStartDate_) < throttleInterval_;
}

// Each call replaces any delayed read still waiting. The new one calls listObjectsWithOptions
// again after throttleInterval_, and it may be delayed again if a read is still running then.
void HSRemoteArrayController::executeBlockDelayed(int option, CompletionBlock completion) {
    CORE_CHECK_THREAD(threadChecker_);
    auto& runLoop = core::RunLoop::main();
    // The superseded read's completion is dropped with it: only the newest
    // request counts.
    runLoop.cancelPreviousPerformRequests(*this, kDelayedReadAction, core::Value());
    runLoop.performAfterDelay(*this, kDelayedReadAction, core::Value(), throttleInterval_,
                              [option, completion = std::move(completion)](HSRemoteArrayController& self) {
                                  self.listObjectsWithOptions(option, completion);
                              });
}

bool HSRemoteArrayController::listObjectsWithOptions(int option, CompletionBlock completion) {
    CORE_CHECK_THREAD(threadChecker_);
    core::ErrorPtr ignored;
    // When the subclass cannot list, this returns false and leaves the state alone; the reason is
    // discarded.
    if (!canListObjectsRemotelyWithError(&ignored)) return false;
    if (throttlesReadRequests_ && shouldDelayReadCall()) {
        executeBlockDelayed(option, std::move(completion));
        // A delayed read also returns false, so false does not mean that no read will happen.
        return false;
    }
    // The first read of an overlap records the state to go back to and forgets the outcome of any
    // earlier overlap.
    if (readsInFlight_ == 0) {
        stateBeforeReads_ = remoteState_;
        lastAnswerSucceeded_.reset();
    }
    ++readsInFlight_;
    setRemoteState(HSRemoteStateReading);
    lastReadStartDate_ = core::Date::now();

    // The read holds the controller until its completion, as the remote call may outlive its owner.
    auto self = std::static_pointer_cast<HSRemoteArrayController>(shared_from_this());
    bool isUpdate = option == ListOptionUpdate;
    RemoteCompletion done = [self, isUpdate, completion = std::move(completion)](const core::Value& objects,
                                                                                 core::ErrorPtr error) {
        self->finishRead(isUpdate, objects, error, completion);
    };
    if (isUpdate) {
        updateObjectsRemotelyWithCompletionBlock(std::move(done));
    } else {
        listObjectsRemotelyWithCompletionBlock(std::move(done));
    }
    return true;
}

void HSRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion) { CORE_NOT_IMPLEMENTED(); }

void HSRemoteArrayController::updateObjectsRemotelyWithCompletionBlock(RemoteCompletion) { CORE_NOT_IMPLEMENTED(); }

void HSRemoteArrayController::finishRead(bool isUpdate, const core::Value& objects, const core::ErrorPtr& error,
                                         const CompletionBlock& completion) {
    // A failed answer ends the read at once. On success an update appends the answer to the
    // current content: content [a, b] and answer [c] give [a, b, c]. A list replaces the content.
    // endRead runs only once arranging is done.
    bool objectsCameBack = objects.isArray() && !error;
    if (!objectsCameBack) {
        endRead(objectsCameBack, error, completion);
        return;
    }
    // The content arranges itself when the controller rearranges
    // automatically (a second pass over a large listing would only find the
    // same order again), over several turns for a large listing: the read
    // ends once the new content is arranged.
    finishArrangement();
    core::Value content = objects;
    if (isUpdate) {
        core::Array all = contentArray();
        all.insert(all.end(), objects.array().begin(), objects.array().end());
        content = core::Value(std::move(all));
    }
    auto self = std::static_pointer_cast<HSRemoteArrayController>(shared_from_this());
    setContentArrangingOverTurns(content, [self, error, completion] { self->endRead(true, error, completion); });
}

void HSRemoteArrayController::endRead(bool objectsCameBack, const core::ErrorPtr& error,
                                      const CompletionBlock& completion) {
    core::ErrorPtr saveError;
    // With two overlapping reads, the first to end leaves the count at 1 and records its outcome.
    // The second then settles the state through endReads.
    if (--readsInFlight_ == 0) {
        saveError = endReads(!error);
    } else {
        // Kept for a dropped read that may end the overlap later on.
        lastAnswerSucceeded_ = !error;
    }
    // A failed save is the error of the read as a whole: the caller is told
    // why it failed, not only that it did.
    core::ErrorPtr reported = saveError ? saveError : error;
    setLastRemoteError(reported);
    // Success needs both objects and a save that did not fail. A completion passed with the read
    // takes the place of listCompletionHandler_; only one of them is called.
    bool success = objectsCameBack && !saveError;
    if (completion) {
        completion(success, reported);
    } else if (listCompletionHandler_) {
        listCompletionHandler_(success, reported);
    }
}

// Success sets Read and, when autoSaves_ is on and a context is set, saves the context and returns
// any save error. Failure sets Idle.
core::ErrorPtr HSRemoteArrayController::endReads(bool succeeded) {
    lastAnswerSucceeded_.reset();
    core::ErrorPtr saveError;
    if (!succeeded) {
        setRemoteState(HSRemoteStateIdle);
    } else {
        setRemoteState(HSRemoteStateRead);
        if (managedObjectContext() && autoSaves_) managedObjectContext()->save(&saveError);
    }
    return saveError;
}

void HSRemoteArrayController::requestWasAborted() {
    CORE_CHECK_THREAD(threadChecker_);
    // A dropped read when none is counted is ignored, so the count never goes below zero. While
    // other reads are still running, they settle the state.
    if (readsInFlight_ <= 0) return;
    if (--readsInFlight_ != 0) return;
    // A dropped read has no outcome of its own: the overlap ends as the last
    // read that was answered ended it, so a success among them is kept and
    // saved. With no read answered at all, nothing would ever end "reading",
    // so the state goes back to what it was before.
    if (!lastAnswerSucceeded_) {
        setRemoteState(stateBeforeReads_);
        return;
    }
    // Example: reads A and B overlap. A succeeds (count 1, outcome true), then B is dropped (count
    // 0), so endReads(true) sets Read and saves. No completion is called; a save error only
    // becomes lastRemoteError.
    if (core::ErrorPtr saveError = endReads(*lastAnswerSucceeded_)) setLastRemoteError(std::move(saveError));
}

void HSRemoteArrayController::list(core::Object*) {
    CORE_CHECK_THREAD(threadChecker_);
    if (delayListRequests_) {
        // Offline, no read starts. The flag makes onConnectionRecover list again later, and the
        // handler is told with a DeferredListErrorDomain error. When the network is reachable, the
        // flag is cleared before listing.
        if (reachability()->currentReachabilityStatus() == net::NotReachable) {
            connectionErrorOnListRequest_ = true;
            if (listCompletionHandler_) {
                auto error = core::Error::make(DeferredListErrorDomain, 0);
                setLastRemoteError(error);
                listCompletionHandler_(false, error);
            }
            return;
        }
        connectionErrorOnListRequest_ = false;
    }
    listObjectsWithCompletionBlock(nullptr);
}

void HSRemoteArrayController::update(core::Object*) {
    CORE_CHECK_THREAD(threadChecker_);
    updateObjectsWithCompletionBlock(nullptr);
}

// ---- offline deferral -------------------------------------------------------------------

const core::Ref<net::Reachability>& HSRemoteArrayController::reachability() {
    // Made on first use; stopReachabilityObservation resets it, so the next use makes a new one.
    if (!reachability_) reachability_ = net::Reachability::reachabilityForInternetConnection();
    return reachability_;
}

void HSRemoteArrayController::setDelayListRequestsOnConnectionError(bool delay) {
    CORE_CHECK_THREAD(threadChecker_);
    if (delay == delayListRequests_) return;
    delayListRequests_ = delay;
    if (delay) {
        startReachabilityObservation();
    } else {
        stopReachabilityObservation();
    }
}

void HSRemoteArrayController::startReachabilityObservation() {
    if (observeReachability_) return;
    // The observer holds only a weak reference, so the notification center does not keep the
    // controller alive, and a notice that arrives after it is gone does nothing.
    core::WeakRef<core::Object> weak = weakRef();
    reachabilityToken_ = core::NotificationCenter::defaultCenter().addObserver(
        net::kNetworkHSReachabilityChangedNotification, nullptr, [weak](const core::Notification& notification) {
            if (auto self = std::static_pointer_cast<HSRemoteArrayController>(weak.lock()))
                self->reachabilityDidChange(notification);
        });
    reachability()->startNotifier();
    observeReachability_ = true;
}

void HSRemoteArrayController::stopReachabilityObservation() {
    if (!observeReachability_) return;
    core::NotificationCenter::defaultCenter().removeObserver(reachabilityToken_);
    reachabilityToken_ = {};
    if (reachability_) reachability_->stopNotifier();
    reachability_.reset();
    observeReachability_ = false;
}

void HSRemoteArrayController::reachabilityDidChange(const core::Notification& notification) {
    CORE_CHECK_THREAD(threadChecker_);
    // Notices from any other reachability object are ignored, as are notices that arrive after
    // observation has stopped.
    if (!reachability_ || notification.object != reachability_.get()) return;
    if (reachability_->currentReachabilityStatus() != net::NotReachable) onConnectionRecover();
}

void HSRemoteArrayController::onConnectionRecover() {
    CORE_CHECK_THREAD(threadChecker_);
    // Lists again only when a list was actually held back while offline.
    if (delayListRequests_ && connectionErrorOnListRequest_) list(nullptr);
}
