// HSRetrySchedule on a manual clock: the waits between failed tries, a try
// at once, and nothing tried once stopped or ended.
#include <gtest/gtest.h>

#include <vector>

#include "libs/controllers/HSRetrySchedule.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Every try fails and asks for the next: the waits double from 2 s and stay
// at 50 s; a try at once keeps the count of failures.
TEST(RetrySchedule, FailedTriesWaitLongerEachTimeUpToFiftySeconds) {
    testsupport::ScopedManualClock clock;
    std::vector<double> tries;  // seconds since the first failure
    const double start = clock.now().secondsSince1970;
    HSRetrySchedule* schedule = nullptr;
    HSRetrySchedule retry([&] {
        tries.push_back(clock.now().secondsSince1970 - start);
        schedule->scheduleNext();
    });
    schedule = &retry;
    retry.scheduleNext();
    ASSERT_TRUE(testsupport::runUntil([&] { return tries.size() == 8; }));
    EXPECT_EQ(tries, (std::vector<double>{2, 6, 14, 30, 62, 112, 162, 212}));
    EXPECT_EQ(retry.pendingInterval(), 50);

    retry.tryNow();
    EXPECT_EQ(tries.size(), 9u) << "at once, on the clock's same second";
    EXPECT_EQ(tries.back(), 212);
    EXPECT_EQ(retry.pendingInterval(), 50) << "the failures are still counted";
}

TEST(RetrySchedule, NothingIsTriedOnceStoppedOrEnded) {
    testsupport::ScopedManualClock clock;
    int tries = 0;
    HSRetrySchedule retry([&] { ++tries; });
    retry.scheduleNext();
    retry.scheduleNext();
    EXPECT_EQ(retry.pendingInterval(), 4);
    retry.stop();
    EXPECT_FALSE(retry.isScheduled());
    testsupport::runFor(120);
    EXPECT_EQ(tries, 0);
    retry.scheduleNext();
    EXPECT_EQ(retry.pendingInterval(), 2) << "stopped: the waits start over";

    retry.end();
    EXPECT_FALSE(retry.isScheduled());
    retry.scheduleNext();
    retry.tryNow();
    EXPECT_FALSE(retry.isScheduled());
    testsupport::runFor(120);
    EXPECT_EQ(tries, 0);
}

}  // namespace
