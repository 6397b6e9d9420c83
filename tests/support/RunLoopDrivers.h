#pragma once
// Test drivers of the main run loop. A test that waits turns the run loop
// until its condition holds; it never sleeps.
//
//   using namespace testsupport;
//   client->process(request, [&](auto result, auto error) { done = true; });
//   ASSERT_TRUE(runUntil([&] { return done; }));
//
//   ScopedManualClock clock;  // timers, performs and delays on a manual clock
//   auto timer = core::Timer::scheduledTimer(86400, false, [&](core::Timer&) { fired = true; });
//   ASSERT_TRUE(runUntil([&] { return fired; }));  // takes microseconds
//
// Between two tests, RunLoopIsolation (installed by TestMain.cpp) puts the
// real clock back and drops whatever a test left scheduled on the run loop.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/formats/Date.h"
#include "platform/core/threads/ManualClock.h"

namespace core {
class Timer;
}

namespace testsupport {

// Turns the main run loop until `condition` holds or `timeoutSeconds` of
// real time have passed; answers whether it held. The limit only ends a hung
// test: it is generous (a minute) unless a test waits for something it
// expects not to happen. See core::RunLoop::runUntil.
bool runUntil(std::function<bool()> condition, double timeoutSeconds = 60);
// Turns the main run loop for `seconds` (of the manual clock, when one is
// installed). See core::RunLoop::runFor.
void runFor(double seconds);
// Runs what is ready now; answers whether anything ran.
bool runOnce();
// Turns the main run loop until nothing is ready (at most `maxTurns` turns).
void drainMainLoop(int maxTurns = 1000);

// Installs a manual clock for the life of the object, then puts back the
// clock that was in force.
class ScopedManualClock {
public:
    // Starts at 2014-01-01 00:00:00 UTC unless told otherwise, so that dates
    // in tests are the same on every run.
    explicit ScopedManualClock(core::Date start = core::Date{1388534400.0});
    ~ScopedManualClock();
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

    core::ManualClock& clock() { return *clock_; }
    core::ManualClock* operator->() { return clock_.get(); }
    void advance(double seconds) { clock_->advance(seconds); }
    core::Date now() const { return clock_->now(); }

private:
    std::shared_ptr<core::ManualClock> clock_;
    std::shared_ptr<core::Clock> previous_;
};

// Pins the wall-clock date for the life of the object: Date::now() answers
// `moment` plus the real time gone by since the pin, while timers and
// animations keep the real monotonic clock. What a screen shows of "now"
// (ages such as "il y a 3 heures", today's programme) then reads the same
// on any day the test runs, and nothing else about time changes.
class ScopedPinnedDate {
public:
    explicit ScopedPinnedDate(core::Date moment);
    ~ScopedPinnedDate();
    ScopedPinnedDate(const ScopedPinnedDate&) = delete;
    ScopedPinnedDate& operator=(const ScopedPinnedDate&) = delete;

private:
    std::shared_ptr<core::Clock> previous_;
};

// The longest time the main thread worked without turning its run loop,
// from construction (or restart()) until stop(): a timer every 5 ms reads
// the thread's processor time at each turn, so a loaded machine's waits do
// not count.
class LongestTurnWatch {
public:
    LongestTurnWatch();
    ~LongestTurnWatch();
    LongestTurnWatch(const LongestTurnWatch&) = delete;
    LongestTurnWatch& operator=(const LongestTurnWatch&) = delete;
    // Counts the next turn from now (work before it, such as filling a
    // store, is not a turn the test judges).
    void restart();
    void stop();
    double longestSeconds() const { return longest_; }

private:
    std::shared_ptr<core::Timer> timer_;
    double last_ = 0;
    double longest_ = 0;
};

// Puts the real clock back and drops the run loop's pending work after each
// test.
class RunLoopIsolation : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo& testInfo) override;
};

}  // namespace testsupport
