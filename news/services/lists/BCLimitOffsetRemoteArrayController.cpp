#include "news/services/lists/BCLimitOffsetRemoteArrayController.h"

CORE_DEFINE_CLASS(BCLimitOffsetRemoteArrayController, BCRemoteArrayController,
                  [](core::ClassBuilder<BCLimitOffsetRemoteArrayController>& c) {
                      c.property("hasRetrievedAll", &BCLimitOffsetRemoteArrayController::hasRetrievedAll,
                                 &BCLimitOffsetRemoteArrayController::setHasRetrievedAll);
                  })

BCLimitOffsetRemoteArrayController::BCLimitOffsetRemoteArrayController() { resetRange(); }

void BCLimitOffsetRemoteArrayController::resetRange() {
    rangeWorkingQueue_.sync([this] {
        pendingClientRequests_.clear();
        range_ = {0, PageSize};
        nextExpectedLocation_ = 0;
        pagedObjects_.clear();
    });
    setHasRetrievedAll(false);
}

void BCLimitOffsetRemoteArrayController::setNextRange() {
    rangeWorkingQueue_.sync([this] {
        pendingClientRequests_.clear();
        range_ = {range_.location + range_.length, range_.length};
    });
}

BCRange BCLimitOffsetRemoteArrayController::range() const {
    return rangeWorkingQueue_.sync([this] { return range_; });
}

void BCLimitOffsetRemoteArrayController::setRange(BCRange range) {
    rangeWorkingQueue_.sync([this, range] { range_ = range; });
}

bool BCLimitOffsetRemoteArrayController::hasRetrievedAll() const { return hasRetrievedAll_; }

void BCLimitOffsetRemoteArrayController::setHasRetrievedAll(bool retrieved) {
    setProperty("hasRetrievedAll", hasRetrievedAll_, retrieved);
}

void BCLimitOffsetRemoteArrayController::listObjectsRemotelyWithCompletionBlock(RemoteCompletion completion) {
    auto [token, asked] = rangeWorkingQueue_.sync([this] {
        // A page is only worth asking for when the pages before it are held;
        // otherwise the missing one is asked for first.
        if (range_.location > nextExpectedLocation_) range_.location = nextExpectedLocation_;
        std::uint64_t newToken = ++lastToken_;
        pendingClientRequests_.insert(newToken);
        return std::make_pair(newToken, range_);
    });
    core::Dictionary options{{"a", core::Value(asked.length)}, {"de", core::Value(asked.location)}};
    auto self = std::static_pointer_cast<BCLimitOffsetRemoteArrayController>(ref());
    listObjectsRemotelyWithOptions(options, [self, token, asked, completion = std::move(completion)](
                                                const core::Value& objects, core::ErrorPtr error) {
        self->handleAnswer(token, asked, objects, error, completion);
    });
}

void BCLimitOffsetRemoteArrayController::handleAnswer(std::uint64_t token, BCRange asked, const core::Value& objects,
                                                      const core::ErrorPtr& error, const RemoteCompletion& completion) {
    struct Outcome {
        bool dropped = false;
        bool complete = false;
        core::Value result;
    };
    Outcome outcome = rangeWorkingQueue_.sync([&] {
        Outcome o;
        if (!pendingClientRequests_.count(token)) {
            o.dropped = true;
            return o;
        }
        // Appended only in place: right after the pages already held (a
        // second answer for the same page leaves the list as it is).
        bool inPlace = asked.location == 0 || asked.location == nextExpectedLocation_;
        if (objects.isArray() && !error && inPlace) {
            o.complete = objects.count() == 0 || objects.count() < asked.length;
            if (asked.location == 0) pagedObjects_.clear();
            pagedObjects_.insert(pagedObjects_.end(), objects.array().begin(), objects.array().end());
            nextExpectedLocation_ = asked.location + asked.length;
        }
        o.result = core::Value(asked.location != 0 || (objects.isArray() && !error) ? pagedObjects_ : core::Array{});
        return o;
    });
    if (outcome.dropped) {
        requestWasAborted();
        return;
    }
    if (outcome.complete) setHasRetrievedAll(true);
    if (asked.location == 0 && objects.isArray() && !error) setContent(outcome.result);
    if (!completion) return;
    core::Value reported = error ? core::Value() : outcome.result;
    core::DispatchQueue::main().async([completion, reported, error] { completion(reported, error); });
}
