/*
 * Keeps a monotonic count and a wall offset under one mutex; now() adds them, so setNow moves only
 * the offset while advancing moves both.
 */
#include "platform/core/threads/ManualClock.h"

#include "platform/core/diagnostics/Assert.h"

namespace core {

ManualClock::ManualClock(Date start) : wallOffset_(start.secondsSince1970) {}

std::shared_ptr<ManualClock> ManualClock::startingAt(double secondsSince1970) {
    return std::make_shared<ManualClock>(Date{secondsSince1970});
}

Date ManualClock::now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return Date{wallOffset_ + monotonic_};
}

double ManualClock::monotonicSeconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return monotonic_;
}

void ManualClock::advance(double seconds) {
    CORE_ASSERT(seconds >= 0, "a manual clock cannot go back (advance by %g seconds)", seconds);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        monotonic_ += seconds;
    }
    // Called after the lock is released, so whatever it triggers can read now() or
    // monotonicSeconds() without blocking on mutex_.
    notifyAdvanced();
}

void ManualClock::advanceTo(double monotonicSeconds) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A target at or before the current time changes nothing and notifies nothing: at 30,
        // advanceTo(20) returns here.
        if (monotonicSeconds <= monotonic_) return;
        monotonic_ = monotonicSeconds;
    }
    notifyAdvanced();
}

void ManualClock::setNow(Date date) {
    std::lock_guard<std::mutex> lock(mutex_);
    // With monotonic 30 and a date of 1000, the offset becomes 970; now() reads 1000, and 1005
    // after advance(5).
    wallOffset_ = date.secondsSince1970 - monotonic_;
}

}  // namespace core
