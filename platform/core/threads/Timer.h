#pragma once
// core::Timer: a one-shot or repeating timer on the main run loop. The
// callback runs on the main thread. The run loop keeps a scheduled timer
// alive until it is invalidated (a non-repeating timer invalidates itself
// after it fired), so a caller may keep the returned pointer only to
// invalidate the timer later.
//
//   timer_ = core::Timer::scheduledTimer(30, false, track, [this](core::Timer& t) { reload(t.userInfo()); });
//   ...
//   if (timer_) timer_->invalidate();
//
// Times come from core::Clock: with a ManualClock installed, a 86,400-second
// timer fires as soon as the run loop has nothing else to do.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/core/formats/Date.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/objects/Value.h"

namespace core {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer& timer)>;

    // The shortest interval: shorter ones are taken as this one, so that a
    // repeating timer never fires in a tight loop.
    static constexpr double MinimumInterval = 0.0001;

    // Schedules a timer that fires `interval` seconds from now, and then
    // every `interval` seconds when it repeats. A repeating timer that missed
    // firings (the main thread was busy) fires once, then keeps its rhythm.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Value userInfo, Callback callback);
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Callback callback) {
        return scheduledTimer(interval, repeats, Value(), std::move(callback));
    }

    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    // Stops the timer for good and releases its callback. Safe from any
    // thread and from the timer's own callback; idempotent.
    void invalidate();
    bool isValid() const;
    // When the timer fires next (the last planned firing once invalid).
    Date fireDate() const;
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    const Value& userInfo() const { return userInfo_; }
    // Calls the callback now, on the calling thread; a non-repeating timer is
    // invalidated afterwards, a repeating one keeps its schedule.
    void fire();

private:
    Timer(double interval, bool repeats, Value userInfo, Callback callback);
    void scheduleAt(double deadline);
    void fired(double deadline);

    const double interval_;
    const bool repeats_;
    const Value userInfo_;

    mutable std::mutex mutex_;
    Callback callback_;
    bool valid_ = true;
    double deadline_ = 0;  // on the clock's monotonic time line, when not scheduled
    std::shared_ptr<RunLoop::Scheduled> scheduled_;
};

}  // namespace core
