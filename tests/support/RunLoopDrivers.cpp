/*
 * Drives the main run loop for tests and swaps the process-wide clock: each scoped clock object
 * saves the clock in force when built and restores it when destroyed, so nested scopes must end in
 * reverse order. LongestTurnWatch samples thread processor time from a repeating timer.
 */
#include "tests/support/RunLoopDrivers.h"

#include "platform/core/threads/Clock.h"
#include "platform/core/threads/ProcessorClock.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/threads/Timer.h"

#include <algorithm>

namespace testsupport {

bool runUntil(std::function<bool()> condition, double timeoutSeconds) {
    return core::RunLoop::main().runUntil(condition, timeoutSeconds);
}

void runFor(double seconds) { core::RunLoop::main().runFor(seconds); }

bool runOnce() { return core::RunLoop::main().runOnce(); }

void drainMainLoop(int maxTurns) {
    // Ends at the first turn where nothing ran, or after maxTurns, so work that keeps rescheduling
    // itself cannot hang the test.
    for (int turn = 0; turn < maxTurns && core::RunLoop::main().runOnce(); ++turn) {}
}

ScopedManualClock::ScopedManualClock(core::Date start)
    : clock_(std::make_shared<core::ManualClock>(start)), previous_(core::Clock::current()) {
    core::Clock::setCurrent(clock_);
}

ScopedManualClock::~ScopedManualClock() { core::Clock::setCurrent(previous_); }

ScopedPinnedDate::ScopedPinnedDate(core::Date moment) : previous_(core::Clock::current()) {
    core::Clock::setCurrent(core::Clock::pinnedAt(moment));
}

ScopedPinnedDate::~ScopedPinnedDate() { core::Clock::setCurrent(previous_); }

void RunLoopIsolation::OnTestEnd(const testing::TestInfo&) {
    core::Clock::setCurrent(nullptr);
    core::RunLoop::main().discardPendingWork();
}

LongestTurnWatch::LongestTurnWatch() : last_(core::threadProcessorSeconds()) {
    // Each firing records the processor time since the last firing or restart(); last_ 1.000 and
    // now 1.040 give 0.040, which is kept if it beats longest_.
    timer_ = core::Timer::scheduledTimer(0.005, true, [this](core::Timer&) {
        double now = core::threadProcessorSeconds();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    });
}

// The timer's callback captures this, so the timer is invalidated before the object goes.
LongestTurnWatch::~LongestTurnWatch() { stop(); }

void LongestTurnWatch::restart() { last_ = core::threadProcessorSeconds(); }

void LongestTurnWatch::stop() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace testsupport
