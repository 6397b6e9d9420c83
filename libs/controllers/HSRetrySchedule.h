#pragma once
// HSRetrySchedule: tries something again at growing intervals until it is
// told to stop: 2, 4, 8, 16 and 32 seconds after the failures in a row, then
// every 50 seconds. The owner asks for the next try after each failure
// (scheduleNext), may try at once (tryNow: the pending try is dropped, the
// intervals go on growing), and stops the schedule once trying again is no
// longer needed (stop: nothing pending, the intervals start over). end()
// stops it for good, for the program's end. The tries run on the main run
// loop's timers (core::Timer), so a manual clock moves them in tests. Main
// thread only.
//
//   HSRetrySchedule retry([this] { listAgain(); });
//   retry.scheduleNext();  // it failed: tried again in 2 s (then 4, 8, ...)
//   retry.stop();          // it worked: nothing left pending
//
// The longest interval stays under a minute, so that a service that comes
// back is tried, and answers, within the minute.

#include <functional>
#include <memory>

namespace core {
class Timer;
}

class HSRetrySchedule {
public:
    static constexpr double FirstInterval = 2;
    static constexpr double LongestInterval = 50;
    // The wait before the try that follows `failures` failures in a row
    // (1 for the first): twice the one before, at most LongestInterval.
    static double intervalAfter(int failures);

    explicit HSRetrySchedule(std::function<void()> attempt);
    ~HSRetrySchedule();
    HSRetrySchedule(const HSRetrySchedule&) = delete;
    HSRetrySchedule& operator=(const HSRetrySchedule&) = delete;

    // A failure: the next try after the next interval (a pending one is
    // replaced). Nothing once ended.
    void scheduleNext();
    // Drops the pending try and tries now; the failures are still counted.
    void tryNow();
    // Drops the pending try; the next failure waits FirstInterval again.
    void stop();
    // Stops for good: scheduleNext and tryNow do nothing from now on.
    void end();

    bool isScheduled() const;

private:
    void cancelPending();
    void fire();

    std::function<void()> attempt_;
    std::shared_ptr<core::Timer> timer_;
    int failures_ = 0;
    bool ended_ = false;
};
