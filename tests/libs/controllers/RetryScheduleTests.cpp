// HSRetrySchedule on a manual clock: the waits between failed tries, a try
// at once, and nothing tried once stopped or ended. HSErrorScreenRetry over
// it, for an owner whose listings the test ends: the tries while the error
// screen shows, none beside a listing under way or off the screen, at once
// on becoming active, none after will-terminate.
#include <gtest/gtest.h>

#include <vector>

#include "libs/controllers/HSDocumentController.h"
#include "libs/controllers/HSErrorScreenRetry.h"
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

    retry.tryNow();
    EXPECT_EQ(tries.size(), 9u) << "at once, on the clock's same second";
    EXPECT_EQ(tries.back(), 212);
    ASSERT_TRUE(testsupport::runUntil([&] { return tries.size() == 10; }));
    EXPECT_EQ(tries.back(), 262) << "the failures are still counted";
}

TEST(RetrySchedule, NothingIsTriedOnceStoppedOrEnded) {
    testsupport::ScopedManualClock clock;
    std::vector<double> tries;  // the clock's seconds of each try
    HSRetrySchedule retry([&] { tries.push_back(clock.now().secondsSince1970); });
    const double start = clock.now().secondsSince1970;
    retry.scheduleNext();
    retry.scheduleNext();
    ASSERT_TRUE(testsupport::runUntil([&] { return tries.size() == 1; }));
    EXPECT_EQ(tries[0] - start, 4) << "the second failure waits 4 s, in place of the first's try";
    retry.scheduleNext();
    retry.stop();
    EXPECT_FALSE(retry.isScheduled());
    testsupport::runFor(120);
    EXPECT_EQ(tries.size(), 1u);
    const double stopped = clock.now().secondsSince1970;
    retry.scheduleNext();
    ASSERT_TRUE(testsupport::runUntil([&] { return tries.size() == 2; }));
    EXPECT_EQ(tries[1] - stopped, 2) << "stopped: the waits start over";

    retry.end();
    EXPECT_FALSE(retry.isScheduled());
    retry.scheduleNext();
    retry.tryNow();
    EXPECT_FALSE(retry.isScheduled());
    testsupport::runFor(120);
    EXPECT_EQ(tries.size(), 2u);
}

// An application's start-up as the retry sees it: the error screen shown or
// not, and the listings it started, which the test ends.
struct ErrorScreenOwner {
    bool errorShown = true;
    bool startsListing = true;
    int inFlight = 0;
    std::vector<double> listings;   // the clock's seconds of each start
    std::vector<bool> listedAgain;  // isListingAgain() during each start
    HSErrorScreenRetry* retry = nullptr;

    HSErrorScreenRetry::Owner owner(const testsupport::ScopedManualClock& clock) {
        return {.listNow =
                    [this, &clock] {
                        listings.push_back(clock.now().secondsSince1970);
                        listedAgain.push_back(retry->isListingAgain());
                        if (startsListing) ++inFlight;
                    },
                .showsErrorScreen = [this] { return errorShown; },
                .listingUnderWay = [this] { return inFlight > 0; }};
    }
    void fail() {
        --inFlight;
        retry->listingDidFail();
    }
};

void postApplication(const char* name) { core::NotificationCenter::defaultCenter().post(name, nullptr); }

class ErrorScreenRetry : public ::testing::Test {
protected:
    ErrorScreenRetry() { app.retry = &retry; }

    testsupport::ScopedManualClock clock;
    ErrorScreenOwner app;
    HSErrorScreenRetry retry{app.owner(clock)};
    const double start = clock.now().secondsSince1970;
};

// Failed listings on the error screen are tried again 2, then 4 s later, a
// try keeping the screen (isListingAgain); one that starts nothing is tried
// again later; leaving the screen stops the tries.
TEST_F(ErrorScreenRetry, ListsAgainOnTheScheduleUntilTheScreenIsLeft) {
    EXPECT_FALSE(retry.isListingAgain());
    retry.listingDidFail();
    ASSERT_TRUE(testsupport::runUntil([&] { return app.listings.size() == 1; }));
    EXPECT_EQ(app.listings[0] - start, 2);
    EXPECT_EQ(app.listedAgain, std::vector<bool>{true});
    EXPECT_FALSE(retry.isListingAgain());
    testsupport::runFor(120);
    EXPECT_EQ(app.listings.size(), 1u) << "nothing tried beside a listing under way";
    const double failed = clock.now().secondsSince1970;
    app.fail();
    ASSERT_TRUE(testsupport::runUntil([&] { return app.listings.size() == 2; }));
    EXPECT_EQ(app.listings[1] - failed, 4);

    // A try that starts no listing (one throttled, say) is tried again later.
    app.startsListing = false;
    app.fail();
    ASSERT_TRUE(testsupport::runUntil([&] { return app.listings.size() == 4; }));
    EXPECT_EQ(app.listings[3] - app.listings[2], 16);

    // Off the error screen: nothing more, and the waits start over.
    app.startsListing = true;
    app.errorShown = false;
    retry.rootDidChange();
    testsupport::runFor(120);
    EXPECT_EQ(app.listings.size(), 4u);
    retry.listingDidFail();
    testsupport::runFor(120);
    EXPECT_EQ(app.listings.size(), 4u) << "a failure off the error screen schedules nothing";
    app.errorShown = true;
    const double again = clock.now().secondsSince1970;
    retry.listingDidFail();
    ASSERT_TRUE(testsupport::runUntil([&] { return app.listings.size() == 5; }));
    EXPECT_EQ(app.listings[4] - again, 2);
}

// Becoming active lists at once on the error screen (not beside a listing
// under way, not off the screen); after will-terminate nothing is listed.
TEST_F(ErrorScreenRetry, BecomingActiveListsAtOnceUntilTheProgramEnds) {
    retry.listingDidFail();
    postApplication(HSApplicationDidBecomeActiveNotification);
    ASSERT_EQ(app.listings.size(), 1u);
    EXPECT_EQ(app.listings[0], start) << "at once";
    EXPECT_EQ(app.listedAgain, std::vector<bool>{true});
    postApplication(HSApplicationDidBecomeActiveNotification);
    EXPECT_EQ(app.listings.size(), 1u) << "a listing is under way";
    app.fail();

    app.errorShown = false;
    postApplication(HSApplicationDidBecomeActiveNotification);
    EXPECT_EQ(app.listings.size(), 1u) << "off the error screen";

    app.errorShown = true;
    postApplication(HSApplicationWillTerminateNotification);
    postApplication(HSApplicationDidBecomeActiveNotification);
    retry.listingDidFail();
    testsupport::runFor(120);
    EXPECT_EQ(app.listings.size(), 1u);
}

}  // namespace
