#pragma once
// core::Clock: where the time of the process comes from. Date::now(), every
// timer of the run loop, performAfterDelay and DispatchQueue::after read the
// current clock, so a test that installs a ManualClock controls all of them:
// a 30-second or 86,400-second timer then fires in microseconds.
//
// A clock answers two times:
//  - now(): the wall-clock date, as Date::now() answers it;
//  - monotonicSeconds(): seconds on a time line that never goes back, on
//    which timers are scheduled, so that a change of the wall clock (by the
//    user, by NTP) never makes a timer fire early or late.
//
//   auto clock = std::make_shared<core::ManualClock>();
//   core::Clock::setCurrent(clock);  // tests: see also ScopedManualClock
//   ...
//   core::Clock::setCurrent(nullptr);  // back to the real clock

#include <functional>
#include <memory>

#include "platform/core/formats/Date.h"

namespace core {

class Clock {
public:
    virtual ~Clock() = default;

    // The wall-clock date.
    virtual Date now() const = 0;
    // Seconds on a time line that never goes back; its origin is arbitrary.
    virtual double monotonicSeconds() const = 0;
    // A manual clock moves only when told to (see ManualClock); the run loop
    // moves it to the next due timer when it has nothing else to do.
    virtual bool isManual() const { return false; }

    // The clock in force. Safe to call from any thread.
    static std::shared_ptr<Clock> current();
    // Replaces the clock in force; null puts the real clock back. Timers and
    // delayed work that are pending keep their remaining delay: they are
    // moved onto the new clock's time line.
    static void setCurrent(std::shared_ptr<Clock> clock);
    // The system's clock (CLOCK_REALTIME and CLOCK_MONOTONIC).
    static std::shared_ptr<Clock> real();
    // The real monotonic clock, with the wall-clock date counted from
    // `moment` (made now): what shows "now" reads the same on any day, and
    // timers run as they would.
    static std::shared_ptr<Clock> pinnedAt(Date moment);

    // Converts a point on the current clock's monotonic time line to a date.
    static Date dateForMonotonic(double monotonicSeconds);

    // ---- for the schedulers of the core (the run loop, delayed dispatch) ----
    // A listener hears of every jump of a manual clock (`advanced`, called on
    // the thread that moved it, after the move) and of every replacement of
    // the clock in force (`shifted` with the difference between the new and
    // the old clock's monotonic time at the moment of the change: add it to
    // pending deadlines to keep their remaining delays). Listeners live as
    // long as the process; there is no removal.
    struct Listener {
        std::function<void()> advanced;
        std::function<void(double delta)> shifted;
    };
    static void addListener(Listener listener);

protected:
    // Called by a manual clock after it moved.
    static void notifyAdvanced();
};

}  // namespace core
