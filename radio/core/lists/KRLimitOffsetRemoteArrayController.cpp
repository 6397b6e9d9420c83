/*
 * Reads a remote list in consecutive pages and keeps the pages received so far, in order.
 * listObjectsRemotelyWithCompletionBlock asks the subclass's listObjectsRemotelyWithOptions for
 * range_ and tags the request with a token. handleAnswer appends an answer only when it continues
 * the held pages, then reports the accumulated list on the main queue. resetRange and setNextRange
 * both clear the pending tokens, so answers to requests made before them are dropped as aborted.
 * Every accessor checks that it runs on the controller's thread.
 */
#include "radio/core/lists/KRLimitOffsetRemoteArrayController.h"

#include "platform/core/threads/DispatchQueue.h"

CORE_DEFINE_CLASS(KRLimitOffsetRemoteArrayController, HSRemoteArrayController,
                  [](core::ClassBuilder<KRLimitOffsetRemoteArrayController>& c) {
                      c.property("hasRetrievedAll", &KRLimitOffsetRemoteArrayController::hasRetrievedAll,
                                 &KRLimitOffsetRemoteArrayController::setHasRetrievedAll);
                  })

KRLimitOffsetRemoteArrayController::KRLimitOffsetRemoteArrayController() { resetRange(); }

void KRLimitOffsetRemoteArrayController::resetRange() {
    CORE_CHECK_THREAD(threadChecker_);
    pendingClientRequests_.clear();
    range_ = {0, PageSize};
    nextExpectedLocation_ = 0;
    pagedObjects_.clear();
    setHasRetrievedAll(false);
}

void KRLimitOffsetRemoteArrayController::setNextRange() {
    CORE_CHECK_THREAD(threadChecker_);
    pendingClientRequests_.clear();
    // Moves one page on, so {0, 30} becomes {30, 30}; answers still outstanding for the old range
    // are dropped.
    range_ = {range_.location + range_.length, range_.length};
}

KRRange KRLimitOffsetRemoteArrayController::range() const {
    CORE_CHECK_THREAD(threadChecker_);
    return range_;
}

void KRLimitOffsetRemoteArrayController::setRange(KRRange range) {
    CORE_CHECK_THREAD(threadChecker_);
    range_ = range;
}

bool KRLimitOffsetRemoteArrayController::hasRetrievedAll() const {
    CORE_CHECK_THREAD(threadChecker_);
    return hasRetrievedAll_;
}

void KRLimitOffsetRemoteArrayController::setHasRetrievedAll(bool retrieved) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("hasRetrievedAll", hasRetrievedAll_, retrieved);
}

void KRLimitOffsetRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // A page is only worth asking for when the pages before it are held;
    // otherwise the missing one is asked for first.
    if (range_.location > nextExpectedLocation_) range_.location = nextExpectedLocation_;
    // Each request gets a fresh token, and handleAnswer serves only tokens that are still in the
    // pending set.
    const std::uint64_t token = ++lastToken_;
    pendingClientRequests_.insert(token);
    const KRRange asked = range_;
    // The length goes out as "a" and the location as "de", so the second page of 30 is sent as
    // a=30, de=30.
    core::Dictionary options{{"a", core::Value(asked.length)}, {"de", core::Value(asked.location)}};
    // The callback holds a strong reference, so the controller lives until the answer arrives.
    auto self = std::static_pointer_cast<KRLimitOffsetRemoteArrayController>(ref());
    listObjectsRemotelyWithOptions(options, [self, token, asked, completion = std::move(completion)](
                                                const core::Value& objects, core::ErrorPtr error) {
        self->handleAnswer(token, asked, objects, error, completion);
    });
}

void KRLimitOffsetRemoteArrayController::handleAnswer(std::uint64_t token, KRRange asked, const core::Value& objects,
                                                      const core::ErrorPtr& error, const RemoteCompletion& completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // A token that resetRange or setNextRange has cleared marks an answer to an abandoned request.
    if (!pendingClientRequests_.count(token)) {
        requestWasAborted();
        return;
    }
    // Appended only in place: right after the pages already held (a second
    // answer for the same page leaves the list as it is).
    bool complete = false;
    bool inPlace = asked.location == 0 || asked.location == nextExpectedLocation_;
    if (objects.isArray() && !error && inPlace) {
        // A page shorter than asked is the last one: 12 objects for a=30 marks the list as fully
        // retrieved.
        complete = objects.count() < asked.length;
        // A first-page answer replaces whatever pages were held.
        if (asked.location == 0) pagedObjects_.clear();
        pagedObjects_.insert(pagedObjects_.end(), objects.array().begin(), objects.array().end());
        nextExpectedLocation_ = asked.location + asked.length;
    }
    // A later page reports the whole held list, even on error; a failed first page reports an
    // empty array.
    core::Value result(asked.location != 0 || (objects.isArray() && !error) ? pagedObjects_ : core::Array{});
    if (complete) setHasRetrievedAll(true);
    // Only a successful first page replaces the controller's content.
    if (asked.location == 0 && objects.isArray() && !error) setContent(result);
    if (!completion) return;
    core::Value reported = error ? core::Value() : result;
    // The completion runs in a later turn on the main queue, with an empty value when there was an
    // error.
    core::DispatchQueue::main().async([completion, reported, error] { completion(reported, error); });
}
