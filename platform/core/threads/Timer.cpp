/*
 * Runs a timer on the main run loop. scheduleAt hands the run loop a call to fired that holds a
 * shared_ptr to the timer. fired copies the callback under the lock and plans a repeating timer's
 * next deadline before calling back; a one-shot timer is invalidated after its callback.
 * invalidate and the accessors may run on other threads, so valid_, callback_, scheduled_ and
 * deadline_ change only under mutex_, and callbacks run with it released.
 */
#include "platform/core/threads/Timer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/threads/Clock.h"

namespace core {

Timer::Timer(double interval, bool repeats, Value userInfo, Callback callback)
    : interval_(std::max(interval, MinimumInterval)),
      repeats_(repeats),
      userInfo_(std::move(userInfo)),
      callback_(std::move(callback)) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Value userInfo, Callback callback) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(userInfo), std::move(callback)));
    // shared_from_this in scheduleAt needs the timer already owned by a shared_ptr, so scheduling
    // follows construction rather than happening in the constructor.
    timer->scheduleAt(Clock::current()->monotonicSeconds() + timer->interval_);
    return timer;
}

void Timer::scheduleAt(double deadline) {
    // The run loop holds the timer through the scheduled call until it is
    // made or cancelled.
    auto scheduled =
        RunLoop::main().scheduleAt(deadline, [self = shared_from_this(), deadline] { self->fired(deadline); });
    std::shared_ptr<RunLoop::Scheduled> stale;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (valid_) {
            scheduled_ = std::move(scheduled);
            return;
        }
        stale = std::move(scheduled);
    }
    // Invalidated meanwhile from another thread.
    RunLoop::main().cancel(stale);
}

void Timer::fired(double deadline) {
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!valid_) return;
        // The callback is copied rather than called under the lock, so a callback that calls
        // invalidate or fireDate does not deadlock.
        callback = callback_;
        scheduled_ = nullptr;
        deadline_ = deadline;
    }
    if (repeats_) {
        // Keep the rhythm; skip the firings that were missed.
        double now = Clock::current()->monotonicSeconds();
        double next = deadline + interval_;
        // For example, with interval 1, deadline 10 and now 12.5: next is 11, floor(1.5 + 1) * 1
        // adds 2, and next becomes 13, the first beat after now.
        if (next <= now) next += std::floor((now - next) / interval_ + 1) * interval_;
        scheduleAt(next);
    }
    if (callback) callback(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    std::shared_ptr<RunLoop::Scheduled> scheduled;
    Callback released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!valid_) return;
        valid_ = false;
        // Keeps the pending deadline, so fireDate still reports it after scheduled_ is dropped.
        if (scheduled_) deadline_ = RunLoop::main().deadlineOf(scheduled_);
        scheduled = std::move(scheduled_);
        released = std::move(callback_);
        callback_ = nullptr;
    }
    // Cancelling drops the run loop's hold on this timer; `self` keeps it
    // alive until this function returns.
    auto self = weak_from_this().lock();
    RunLoop::main().cancel(scheduled);
}

bool Timer::isValid() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return valid_;
}

Date Timer::fireDate() const {
    double deadline = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline = scheduled_ ? RunLoop::main().deadlineOf(scheduled_) : deadline_;
    }
    return Clock::dateForMonotonic(deadline);
}

void Timer::fire() {
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!valid_) return;
        callback = callback_;
    }
    if (callback) callback(*this);
    if (!repeats_) invalidate();
}

}  // namespace core
