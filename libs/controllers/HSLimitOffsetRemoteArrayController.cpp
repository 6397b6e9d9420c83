#include "libs/controllers/HSLimitOffsetRemoteArrayController.h"

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/threads/DispatchQueue.h"

CORE_DEFINE_CLASS(HSLimitOffsetRemoteArrayController, HSRemoteArrayController,
                  [](core::ClassBuilder<HSLimitOffsetRemoteArrayController>& c) {
                      c.property("hasRetrievedAll", &HSLimitOffsetRemoteArrayController::hasRetrievedAll,
                                 &HSLimitOffsetRemoteArrayController::setHasRetrievedAll);
                  })

HSLimitOffsetRemoteArrayController::HSLimitOffsetRemoteArrayController(std::uint32_t pageSize)
    : pageSize_(pageSize), range_{0, pageSize} {
    CORE_ASSERT(pageSize > 0, "A paged list needs a page size of at least 1.");
    resetRange();
}

void HSLimitOffsetRemoteArrayController::resetRange() {
    CORE_CHECK_THREAD(threadChecker_);
    // Kept from the last pages answered: a reset after a reset that nothing
    // answered knows no more than before it.
    if (!beforeReset_ && nextExpectedLocation_ > 0)
        beforeReset_ = Paging{hasRetrievedAll_, nextExpectedLocation_, pagedObjects_, listedObjects_};
    pendingClientRequests_.clear();
    range_ = {0, pageSize_};
    nextExpectedLocation_ = 0;
    pagedObjects_.clear();
    listedObjects_.clear();
    setHasRetrievedAll(false);
}

void HSLimitOffsetRemoteArrayController::setNextRange() {
    CORE_CHECK_THREAD(threadChecker_);
    pendingClientRequests_.clear();
    range_ = {range_.location + range_.length, range_.length};
}

HSRange HSLimitOffsetRemoteArrayController::range() const {
    CORE_CHECK_THREAD(threadChecker_);
    return range_;
}

void HSLimitOffsetRemoteArrayController::setRange(HSRange range) {
    CORE_CHECK_THREAD(threadChecker_);
    range_ = range;
}

bool HSLimitOffsetRemoteArrayController::hasRetrievedAll() const {
    CORE_CHECK_THREAD(threadChecker_);
    return hasRetrievedAll_;
}

void HSLimitOffsetRemoteArrayController::setHasRetrievedAll(bool retrieved) {
    CORE_CHECK_THREAD(threadChecker_);
    setProperty("hasRetrievedAll", hasRetrievedAll_, retrieved);
}

void HSLimitOffsetRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) {
    CORE_CHECK_THREAD(threadChecker_);
    // A page is only worth asking for when the pages before it are held;
    // otherwise the missing one is asked for first.
    if (range_.location > nextExpectedLocation_) range_.location = nextExpectedLocation_;
    const std::uint64_t token = ++lastToken_;
    pendingClientRequests_.insert(token);
    const HSRange asked = range_;
    core::Dictionary options{{"a", core::Value(asked.length)}, {"de", core::Value(asked.location)}};
    auto self = std::static_pointer_cast<HSLimitOffsetRemoteArrayController>(ref());
    listObjectsRemotelyWithOptions(options, [self, token, asked, completion = std::move(completion)](
                                                const core::Value& objects, core::ErrorPtr error) {
        self->handleAnswer(token, asked, objects, error, completion);
    });
}

void HSLimitOffsetRemoteArrayController::handleAnswer(std::uint64_t token, HSRange asked, const core::Value& objects,
                                                      const core::ErrorPtr& error, const RemoteCompletion& completion) {
    CORE_CHECK_THREAD(threadChecker_);
    if (!pendingClientRequests_.count(token)) {
        requestWasAborted();
        return;
    }
    // Appended only in place: right after the pages already held (a second
    // answer for the same page leaves the list as it is).
    bool complete = false;
    bool inPlace = asked.location == 0 || asked.location == nextExpectedLocation_;
    if (objects.isArray() && !error && inPlace) {
        if (asked.location == 0) {
            pagedObjects_.clear();
            listedObjects_.clear();
        }
        std::size_t added = 0;
        for (const core::Value& object : objects.array()) {
            if (!listedObjects_.insert(object).second) continue;  // listed already
            pagedObjects_.push_back(object);
            ++added;
        }
        // A short page is the last one, and so is a page with nothing new.
        complete = objects.count() < asked.length || added == 0;
        nextExpectedLocation_ = asked.location + asked.length;
    }
    if (asked.location == 0 && inPlace) {
        if (objects.isArray() && !error)
            beforeReset_.reset();
        else
            restorePagingBeforeReset();
    }
    core::Value result(asked.location != 0 || (objects.isArray() && !error) ? pagedObjects_ : core::Array{});
    if (complete) setHasRetrievedAll(true);
    if (asked.location == 0 && objects.isArray() && !error) setContent(result);
    if (!completion) return;
    core::Value reported = error ? core::Value() : result;
    core::DispatchQueue::main().async([completion, reported, error] { completion(reported, error); });
}

void HSLimitOffsetRemoteArrayController::restorePagingBeforeReset() {
    if (!beforeReset_) return;
    Paging before = std::move(*beforeReset_);
    beforeReset_.reset();
    // Only while every object of the pages it held is still shown, in any
    // order and among others: a refresh shows the stored objects at once,
    // which may hold more than those pages (objects another list stored
    // that match this one's fetch, or kept from earlier runs), and the
    // pages are still the ones the paging knew. The content goes back to
    // those pages alone: what the list showed before the refresh, with the
    // paging's state that goes with it.
    std::unordered_set<core::Value, ValueHash, ValueEqual> stillShown;
    const core::Array& shown = contentArray();
    for (const core::Value& object : shown)
        if (before.listedObjects.count(object)) stillShown.insert(object);
    if (stillShown.size() != before.listedObjects.size()) return;
    bool othersShown = shown.size() != before.pagedObjects.size();
    pagedObjects_ = std::move(before.pagedObjects);
    listedObjects_ = std::move(before.listedObjects);
    nextExpectedLocation_ = before.nextExpectedLocation;
    setHasRetrievedAll(before.hasRetrievedAll);
    if (othersShown) setContent(core::Value(pagedObjects_));
}
