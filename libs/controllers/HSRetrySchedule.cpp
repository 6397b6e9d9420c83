#include "libs/controllers/HSRetrySchedule.h"

#include <algorithm>
#include <cmath>

#include "platform/core/threads/Timer.h"

double HSRetrySchedule::intervalAfter(int failures) {
    // 2^(failures - 1) grows past the cap long before it could overflow.
    int doublings = std::clamp(failures, 1, 16) - 1;
    return std::min(FirstInterval * std::ldexp(1.0, doublings), LongestInterval);
}

HSRetrySchedule::HSRetrySchedule(std::function<void()> attempt) : attempt_(std::move(attempt)) {}

HSRetrySchedule::~HSRetrySchedule() { cancelPending(); }

void HSRetrySchedule::cancelPending() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void HSRetrySchedule::scheduleNext() {
    if (ended_) return;
    cancelPending();
    if (failures_ < 16) ++failures_;
    // The schedule invalidates its timer when it goes: `this` outlives it.
    timer_ = core::Timer::scheduledTimer(intervalAfter(failures_), false, [this](core::Timer&) { fire(); });
}

void HSRetrySchedule::tryNow() {
    if (ended_) return;
    cancelPending();
    // The attempt may ask for the next try, or stop the schedule: it runs on
    // a copy.
    auto attempt = attempt_;
    if (attempt) attempt();
}

void HSRetrySchedule::fire() {
    timer_.reset();
    auto attempt = attempt_;
    if (attempt) attempt();
}

void HSRetrySchedule::stop() {
    cancelPending();
    failures_ = 0;
}

void HSRetrySchedule::end() {
    stop();
    ended_ = true;
}

bool HSRetrySchedule::isScheduled() const { return timer_ && timer_->isValid(); }
