#pragma once
// core::ManualClock: a clock for tests that moves only when told to.
//
// Install it with Clock::setCurrent (tests use ScopedManualClock from
// tests/support). From then on the run loop's drivers (runUntil, runFor, run)
// move it forward by themselves to the next due timer, perform or delayed
// dispatch whenever the main loop has nothing ready and no dispatch queue has
// work pending, so a test of a 86,400-second timer takes microseconds. A test
// can also move it explicitly with advance(); what falls due then runs on the
// next turn of the run loop (delayed dispatch onto other queues is handed to
// its queue at once).
//
//   auto clock = std::make_shared<core::ManualClock>();
//   core::Clock::setCurrent(clock);
//   auto timer = core::Timer::scheduledTimer(86400, false, {}, [&](core::Timer&) { fired = true; });
//   core::RunLoop::main().runUntil([&] { return fired; });  // instantly
//   clock->advance(30);

#include <mutex>

#include "platform/core/threads/Clock.h"

namespace core {

class ManualClock : public Clock {
public:
    // Starts at `start` on the wall clock (the real date by default).
    explicit ManualClock(Date start = Clock::real()->now());
    // Starts at `secondsSince1970`.
    static std::shared_ptr<ManualClock> startingAt(double secondsSince1970);

    Date now() const override;
    double monotonicSeconds() const override;
    bool isManual() const override { return true; }

    // Moves both times forward by `seconds` (>= 0; negative is an assertion).
    void advance(double seconds);
    // Moves forward to `monotonicSeconds` on the monotonic time line; a point
    // in the past leaves the clock where it is.
    void advanceTo(double monotonicSeconds);
    // Sets the wall-clock date without moving the monotonic time, as a change
    // of the system clock does: pending timers keep their remaining delays.
    void setNow(Date date);

private:
    mutable std::mutex mutex_;
    double monotonic_ = 0;
    double wallOffset_ = 0;  // now() = wallOffset_ + monotonic_
};

}  // namespace core
