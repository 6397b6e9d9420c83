// The main run loop: posted work, delayed performs and their cancellation,
// timers, the drivers and the replaceable clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/threads/Clock.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/ManualClock.h"
#include "platform/core/objects/Object.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/threads/Timer.h"
#include "tests/support/RunLoopDrivers.h"

using namespace testsupport;

namespace {

// A target of delayed performs: records what reached it.
class PerformTarget : public core::Object {
public:
    // Each entry is "action:argument", appended in the order the performs reached this target, so
    // tests compare the whole vector to check both which performs ran and their order.
    std::vector<std::string> received;
    // A nil argument leaves the part after the colon empty, so a perform with no argument records
    // "one:", while Value("track-1") records "updateTrack:track-1".
    void record(const std::string& action, const core::Value& argument) {
        received.push_back(action + ":" + (argument.isNil() ? std::string() : argument.description()));
    }
};

// Every test in this file posts to this one main run loop, so counts such as the one
// discardPendingWork answers assume the earlier tests left nothing pending.
core::RunLoop& loop() { return core::RunLoop::main(); }

}  // namespace

// ---- posted work -------------------------------------------------------------

TEST(RunLoopTest, PostedFunctionsRunOnALaterTurnInOrder) {
    std::vector<int> order;
    // Each closure captures its own copy of i, so the values recorded show the run order rather
    // than the loop's final counter.
    for (int i = 0; i < 5; ++i) loop().post([&order, i] { order.push_back(i); });
    // post only queues the function; it runs on a later turn driven by runUntil.
    EXPECT_TRUE(order.empty()) << "post never runs its function at once";
    ASSERT_TRUE(runUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RunLoopTest, FunctionsPostedDuringATurnRunOnTheNextTurn) {
    std::vector<std::string> ran;
    loop().post([&] {
        ran.push_back("first");
        loop().post([&] { ran.push_back("second"); });
    });
    // The first turn runs only what was queued before it began: "second", posted during that turn,
    // waits for the next one.
    EXPECT_TRUE(runOnce());
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(runOnce());
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    // runOnce answers false for a turn that found nothing to run.
    EXPECT_FALSE(runOnce()) << "nothing is left to run";
}

// Posted work that has run for 50 ms lets the loop serve its other
// sources (here a timer due meanwhile) before the rest of it runs, in order:
// work queued by several users never adds up to one long turn.
TEST(RunLoopTest, PostedWorkYieldsToTheLoopsOtherSourcesAfterFiftyMilliseconds) {
    std::vector<std::string> order;
    // Six posts of 20 ms each add up to 120 ms. After posts 0 to 2 (60 ms, past the 50 ms mark)
    // the loop may serve the timer, due after 1 ms, before post 3.
    auto busy = [] {
        // Work that takes 20 ms of the thread (a spin, not a wait).
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < end) {}
    };
    for (int i = 0; i < 6; ++i)
        loop().post([&, i] {
            busy();
            order.push_back("post " + std::to_string(i));
        });
    // The timer is kept in a local so that it stays scheduled until the test ends.
    auto timer = core::Timer::scheduledTimer(0.001, false, [&](core::Timer&) { order.push_back("timer"); });
    ASSERT_TRUE(runUntil([&] { return order.size() == 7; }));
    auto at = std::find(order.begin(), order.end(), "timer");
    ASSERT_NE(at, order.end());
    // An index below 6 means the timer did not wait for all six posts. The test does not fix its
    // exact place.
    EXPECT_LT(at - order.begin(), 6) << "the timer waited for every posted function";
    // With the timer entry removed, the posts must still appear in the order they were made.
    order.erase(at);
    EXPECT_EQ(order, (std::vector<std::string>{"post 0", "post 1", "post 2", "post 3", "post 4", "post 5"}));
}

TEST(RunLoopTest, APostFromAnotherThreadWakesTheLoopAndRunsOnTheMainThread) {
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> ran{false};
    EXPECT_TRUE(core::RunLoop::isMainThread());
    // The post comes from a thread other than the main one, so the loop must be woken for it and
    // must run the function on the main thread.
    std::thread poster([&] {
        EXPECT_FALSE(core::RunLoop::isMainThread());
        loop().post([&] {
            ranOnMain = core::RunLoop::isMainThread();
            ran = true;
        });
    });
    // The 60 s limit only ends a hung run. The poster thread is joined only after its work has
    // been seen.
    ASSERT_TRUE(runUntil([&] { return ran.load(); }, 60));
    poster.join();
    EXPECT_TRUE(ranOnMain);
}

TEST(RunLoopTest, RunUntilAnswersFalseWhenTheTimeoutPasses) {
    auto start = std::chrono::steady_clock::now();
    // The limit is in seconds: 0.05 gives at least 50 ms of waiting before false comes back.
    EXPECT_FALSE(runUntil([] { return false; }, 0.05));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(50));
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST(RunLoopTest, RunUntilSeesAConditionThatAnotherThreadChanges) {
    std::atomic<bool> flag{false};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        flag = true;  // without posting anything to the main thread
    });
    // Nothing is posted to the main thread, so runUntil must keep checking the condition while it
    // waits for the other thread.
    EXPECT_TRUE(runUntil([&] { return flag.load(); }, 60));
    setter.join();
}

TEST(RunLoopTest, APostedFunctionMayTurnTheLoopItself) {
    bool inner = false;
    bool outerDone = false;
    loop().post([&] {
        // The inner post is queued during the outer function's turn, so only the nested runUntil
        // below can run it. This shows the loop may be turned from inside its own work.
        loop().post([&] { inner = true; });
        EXPECT_TRUE(runUntil([&] { return inner; }, 60));
        outerDone = true;
    });
    ASSERT_TRUE(runUntil([&] { return outerDone; }));
    EXPECT_TRUE(inner);
}

TEST(RunLoopTest, RunStopsWhenStopIsCalled) {
    int turns = 0;
    loop().post([&] { ++turns; });
    // stop is posted after the counting function, so run returns only after exactly one counted
    // turn.
    loop().post([&] { loop().stop(); });
    loop().run();
    EXPECT_EQ(turns, 1);
}

TEST(RunLoopTest, DiscardPendingWorkDropsPostsPerformsAndTimers) {
    auto target = std::make_shared<PerformTarget>();
    bool ran = false;
    loop().post([&] { ran = true; });
    // A perform with a delay of 0 is still pending work that discardPendingWork can drop. It does
    // not run at once.
    loop().performAfterDelay(*target, "update", core::Value(), 0, [&] { ran = true; });
    auto timer = core::Timer::scheduledTimer(0.001, false, [&](core::Timer&) { ran = true; });
    // The count 3 covers the post, the perform and the timer, one of each.
    EXPECT_EQ(loop().discardPendingWork(), 3u);
    // Running on for 20 ms shows that none of the dropped work turns up late.
    runFor(0.02);
    EXPECT_FALSE(ran);
}

// Work that another thread blocks on (a sync onto the main queue) is run
// when the pending work is discarded, never dropped: its waiter goes on.
// Plain posts are still dropped. The limit only ends a hung run.
TEST(RunLoopTest, DiscardPendingWorkRunsWhatAnotherThreadWaitsFor) {
    // The flags sit behind a shared_ptr because the detached thread may outlive this test's stack
    // frame.
    struct Shared {
        std::atomic<bool> ran{false};
        std::atomic<bool> returned{false};
    };
    auto shared = std::make_shared<Shared>();
    // Detached: were the work dropped, the thread would stay blocked.
    std::thread([shared] {
        // A sync onto the main queue from another thread blocks that thread until the main thread
        // runs the work.
        core::DispatchQueue::main().sync([shared] { shared->ran = true; });
        shared->returned = true;
    }).detach();
    bool plainRan = false;
    loop().post([&] { plainRan = true; });
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The sync may not have reached the loop yet, so discarding is repeated until it has run. Each
    // discard runs the waited-for work and drops plain posts.
    while (!shared->ran && std::chrono::steady_clock::now() < limit) {
        loop().discardPendingWork();
        std::this_thread::yield();
    }
    EXPECT_TRUE(shared->ran);
    while (!shared->returned && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    EXPECT_TRUE(shared->returned) << "the waiting thread is still blocked";
    // The plain post was dropped by the first discard, even though the sync's work was run.
    EXPECT_FALSE(plainRan);
}

// ---- delayed performs ---------------------------------------------------------

TEST(RunLoopTest, PerformAfterDelayCallsTheTargetWithTheArgumentAfterTheDelay) {
    ScopedManualClock clock;
    auto target = std::make_shared<PerformTarget>();
    // Under ScopedManualClock, time here moves only through the drivers, so runFor(29.9) followed
    // by runFor(0.1) reaches the 30 s deadline exactly.
    loop().performAfterDelay(*target, "updateTrack", core::Value("track-1"), 30,
                             [](PerformTarget& t, const core::Value& argument) { t.record("updateTrack", argument); });
    runFor(29.9);
    EXPECT_TRUE(target->received.empty());
    runFor(0.1);
    EXPECT_EQ(target->received, (std::vector<std::string>{"updateTrack:track-1"}));
}

TEST(RunLoopTest, PerformAfterDelayAcceptsFunctionsOfTheTargetOrOfNothing) {
    ScopedManualClock clock;
    auto target = std::make_shared<PerformTarget>();
    int calls = 0;
    // The callback may take the target by reference, which is the same object the request was made
    // with. The one below takes no arguments.
    loop().performAfterDelay(*target, "a", core::Value(), 1, [&](PerformTarget& t) {
        EXPECT_EQ(&t, target.get());
        ++calls;
    });
    loop().performAfterDelay(*target, "b", core::Value(), 2, [&] { ++calls; });
    ASSERT_TRUE(runUntil([&] { return calls == 2; }));
}

TEST(RunLoopTest, PerformAfterDelayHoldsItsTargetWeaklyAndSkipsItWhenGone) {
    ScopedManualClock clock;
    auto target = std::make_shared<PerformTarget>();
    std::weak_ptr<PerformTarget> weak = target;
    bool called = false;
    // The callback captures only `called`, not the target, so resetting the pointer below leaves
    // the request as the only possible holder.
    loop().performAfterDelay(*target, "update", core::Value(), 10, [&] { called = true; });
    target.reset();
    // The weak pointer expires at once, so the pending request holds no owning reference.
    // runFor(20) then passes the 10 s deadline without calling anything.
    EXPECT_TRUE(weak.expired()) << "the pending request must not keep its target alive";
    runFor(20);
    EXPECT_FALSE(called);
}

TEST(RunLoopTest, PerformsOfOneDeadlineRunInTheOrderTheyWereRequested) {
    ScopedManualClock clock;
    auto target = std::make_shared<PerformTarget>();
    for (const char* action : {"one", "two", "three"}) {
        // All three share the 5 s deadline, so only the order of the requests can set the order in
        // which they run.
        loop().performAfterDelay(*target, action, core::Value(), 5,
                                 [action](PerformTarget& t, const core::Value& a) { t.record(action, a); });
    }
    runFor(5);
    EXPECT_EQ(target->received, (std::vector<std::string>{"one:", "two:", "three:"}));
}

TEST(RunLoopTest, CancelPreviousPerformRequestsOfATargetCancelsAllOfThem) {
    ScopedManualClock clock;
    auto target = std::make_shared<PerformTarget>();
    auto other = std::make_shared<PerformTarget>();
    auto record = [](const char* action) {
        return [action](PerformTarget& t, const core::Value& a) { t.record(action, a); };
    };
    loop().performAfterDelay(*target, "updateTrack", core::Value(1), 10, record("updateTrack"));
    loop().performAfterDelay(*target, "hideError", core::Value(), 20, record("hideError"));
    loop().performAfterDelay(*other, "updateTrack", core::Value(1), 10, record("updateTrack"));

    // Cancelling by target alone removes both of its requests, whatever their action or delay, and
    // leaves the request of `other` with the same action untouched.
    loop().cancelPreviousPerformRequests(*target);
    runFor(30);
    EXPECT_TRUE(target->received.empty());
    EXPECT_EQ(other->received, (std::vector<std::string>{"updateTrack:1"})) << "another target's requests stay";
}

TEST(RunLoopTest, CancelPreviousPerformRequestsByActionAndArgumentCancelsOnlyTheMatchingOnes) {
    ScopedManualClock clock;
    auto target = std::make_shared<PerformTarget>();
    auto record = [](const char* action) {
        return [action](PerformTarget& t, const core::Value& a) { t.record(action, a); };
    };
    loop().performAfterDelay(*target, "search", core::Value("kestrel"), 1, record("search"));
    loop().performAfterDelay(*target, "search", core::Value("radio"), 1, record("search"));
    loop().performAfterDelay(*target, "reload", core::Value("kestrel"), 1, record("reload"));
    loop().performAfterDelay(*target, "search", core::Value(), 1, record("search"));

    // Only the request matching both action "search" and argument "kestrel" goes. "reload" with
    // "kestrel" differs in action, and "search" with nil differs in argument. The rest run in
    // request order.
    loop().cancelPreviousPerformRequests(*target, "search", core::Value("kestrel"));
    runFor(2);
    EXPECT_EQ(target->received, (std::vector<std::string>{"search:radio", "reload:kestrel", "search:"}));
}

TEST(RunLoopTest, CancelByArgumentComparesArgumentsWithIsEqual) {
    ScopedManualClock clock;
    auto target = std::make_shared<PerformTarget>();
    auto record = [](PerformTarget& t, const core::Value& a) { t.record("tick", a); };
    loop().performAfterDelay(*target, "tick", core::Value(1), 1, record);
    loop().performAfterDelay(*target, "tick", core::Value("1"), 1, record);
    loop().performAfterDelay(*target, "tick", core::Value(), 1, record);

    // A number equals a number of the same value, never a string.
    loop().cancelPreviousPerformRequests(*target, "tick", core::Value(1.0));
    // Nil matches the request made with nil.
    loop().cancelPreviousPerformRequests(*target, "tick", core::Value());
    runFor(2);
    EXPECT_EQ(target->received, (std::vector<std::string>{"tick:1"}));
    // The size check confirms that exactly one request survived, not a second one that also
    // records "tick:1".
    ASSERT_EQ(target->received.size(), 1u);
}

TEST(RunLoopTest, APerformMayCancelAnotherPendingPerform) {
    ScopedManualClock clock;
    auto target = std::make_shared<PerformTarget>();
    loop().performAfterDelay(*target, "first", core::Value(), 1, [](PerformTarget& t) {
        t.record("first", core::Value());
        // Both performs are due at the same moment. Cancelling from inside the first still stops
        // the second, even though it was already due in this turn.
        core::RunLoop::main().cancelPreviousPerformRequests(t, "second", core::Value());
    });
    loop().performAfterDelay(*target, "second", core::Value(), 1,
                             [](PerformTarget& t) { t.record("second", core::Value()); });
    runFor(2);
    EXPECT_EQ(target->received, (std::vector<std::string>{"first:"}));
}

TEST(RunLoopTest, PerformAfterDelayWithTheRealClock) {
    auto target = std::make_shared<PerformTarget>();
    bool called = false;
    // On the real clock, 20 ms must pass in real time. The call does not run inline, which the
    // next line checks.
    loop().performAfterDelay(*target, "update", core::Value(), 0.02, [&] { called = true; });
    EXPECT_FALSE(called);
    ASSERT_TRUE(runUntil([&] { return called; }, 60));
}

// ---- timers --------------------------------------------------------------------

TEST(RunLoopTest, ADayLongTimerFiresAtOnceOnAManualClock) {
    ScopedManualClock clock;
    const core::Date start = clock.now();
    core::Date firedAt;
    bool fired = false;
    // On a manual clock, runUntil brings the clock to the timer's fire date instead of waiting a
    // day. The checks below show it fires in under one real second, with Date::now at exactly
    // start + 86400.
    auto timer = core::Timer::scheduledTimer(86400, false, core::Value("daily"), [&](core::Timer& t) {
        EXPECT_EQ(t.userInfo(), core::Value("daily"));
        EXPECT_TRUE(t.isValid()) << "a timer is valid during its own callback";
        firedAt = core::Date::now();
        fired = true;
    });
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->fireDate().secondsSince1970, start.secondsSince1970 + 86400);

    auto realStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil([&] { return fired; }));
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
    EXPECT_DOUBLE_EQ(firedAt.secondsSince1970, start.secondsSince1970 + 86400);
    EXPECT_DOUBLE_EQ(core::Date::now().secondsSince1970, start.secondsSince1970 + 86400);
    EXPECT_FALSE(timer->isValid()) << "a non-repeating timer invalidates itself after it fired";
}

TEST(RunLoopTest, ARepeatingTimerKeepsItsRhythmUntilInvalidated) {
    ScopedManualClock clock;
    const double start = clock.now().secondsSince1970;
    std::vector<double> firings;
    auto timer = core::Timer::scheduledTimer(
        30, true, [&](core::Timer&) { firings.push_back(core::Date::now().secondsSince1970 - start); });
    // runFor(95) from start crosses the firings at 30, 60 and 90. The next fire date is 120
    // because the rhythm is kept from the schedule.
    runFor(95);
    EXPECT_EQ(firings, (std::vector<double>{30, 60, 90}));
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->fireDate().secondsSince1970, start + 120);

    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    // After invalidate, another 100 s would have crossed more firing times, yet the count stays at
    // 3.
    runFor(100);
    EXPECT_EQ(firings.size(), 3u);
}

TEST(RunLoopTest, ARepeatingTimerMayInvalidateItselfFromItsCallback) {
    ScopedManualClock clock;
    int firings = 0;
    auto timer = core::Timer::scheduledTimer(1, true, [&](core::Timer& t) {
        // Without this invalidate, runFor(10) would give ten firings at 1 s intervals.
        if (++firings == 2) t.invalidate();
    });
    runFor(10);
    EXPECT_EQ(firings, 2);
}

TEST(RunLoopTest, TheRunLoopKeepsAScheduledTimerAlive) {
    ScopedManualClock clock;
    bool fired = false;
    // Only a weak pointer is kept here, so the timer stays alive only while the run loop holds it.
    // Once fired, the timer invalidates itself and the loop releases it.
    std::weak_ptr<core::Timer> weak = core::Timer::scheduledTimer(5, false, [&](core::Timer&) { fired = true; });
    EXPECT_FALSE(weak.expired());
    ASSERT_TRUE(runUntil([&] { return fired; }));
    EXPECT_TRUE(weak.expired()) << "released once it fired and invalidated itself";
}

TEST(RunLoopTest, TimersFireInTheOrderOfTheirFireDates) {
    ScopedManualClock clock;
    std::vector<int> order;
    // The timers are created out of order (20, 5, 10) so that the firing order can only come from
    // their fire dates.
    auto t20 = core::Timer::scheduledTimer(20, false, [&](core::Timer&) { order.push_back(20); });
    auto t5 = core::Timer::scheduledTimer(5, false, [&](core::Timer&) { order.push_back(5); });
    auto t10 = core::Timer::scheduledTimer(10, false, [&](core::Timer&) { order.push_back(10); });
    // start is read after scheduling, but the manual clock does not move until runFor, so it
    // matches the timers' base time.
    const double start = clock.now().secondsSince1970;
    runFor(25);
    EXPECT_EQ(order, (std::vector<int>{5, 10, 20}));
    EXPECT_DOUBLE_EQ(clock.now().secondsSince1970, start + 25) << "runFor moves a manual clock by exactly its time";
}

TEST(RunLoopTest, FireCallsTheCallbackAtOnce) {
    ScopedManualClock clock;
    int firings = 0;
    auto timer = core::Timer::scheduledTimer(100, false, [&](core::Timer&) { ++firings; });
    // fire calls the callback at once and invalidates this non-repeating timer, so passing its 100
    // s date later adds no second call.
    timer->fire();
    EXPECT_EQ(firings, 1);
    EXPECT_FALSE(timer->isValid());
    runFor(200);
    EXPECT_EQ(firings, 1);
}

TEST(RunLoopTest, AShortTimerFiresWithTheRealClock) {
    bool fired = false;
    auto timer = core::Timer::scheduledTimer(0.01, false, [&](core::Timer&) { fired = true; });
    ASSERT_TRUE(runUntil([&] { return fired; }, 60));
}

TEST(RunLoopTest, AnExplicitAdvanceMakesATimerDueOnTheNextTurn) {
    ScopedManualClock clock;
    bool fired = false;
    auto timer = core::Timer::scheduledTimer(30, false, [&](core::Timer&) { fired = true; });
    // runOnce answers false while the timer is not yet due: at 0 s, then at 29 s.
    EXPECT_FALSE(runOnce());
    clock.advance(29);
    EXPECT_FALSE(runOnce());
    EXPECT_FALSE(fired);
    // The advance brings the total to 30 s, so the very next turn finds the timer due.
    clock.advance(1);
    EXPECT_TRUE(runOnce());
    EXPECT_TRUE(fired);
}

// ---- the clock ------------------------------------------------------------------

TEST(ClockTest, DateNowReadsTheClockInForce) {
    auto real = core::Date::now().secondsSince1970;
    // The real clock is compared with time() within 5 s, so this holds whatever the current date
    // is.
    EXPECT_NEAR(real, static_cast<double>(std::time(nullptr)), 5) << "the system's clock, whatever its date";
    {
        // The manual clock starts at 1000. The advance of 86400 gives 87400, and setNow through
        // the clock's -> then jumps straight to 5.
        ScopedManualClock clock(core::Date{1000});
        EXPECT_DOUBLE_EQ(core::Date::now().secondsSince1970, 1000);
        clock.advance(86400);
        EXPECT_DOUBLE_EQ(core::Date::now().secondsSince1970, 87400);
        clock->setNow(core::Date{5});
        EXPECT_DOUBLE_EQ(core::Date::now().secondsSince1970, 5);
    }
    // Leaving the scope puts the real clock back, so the time read now is no earlier than the time
    // read before the manual clock.
    EXPECT_GE(core::Date::now().secondsSince1970, real);
    EXPECT_FALSE(core::Clock::current()->isManual());
}

TEST(ClockTest, ReplacingTheClockKeepsTheRemainingDelays) {
    bool fired = false;
    // The timer is scheduled on the real clock with 1000 s left. The manual clock installed next
    // carries the remaining delay over to roughly its own now + 1000.
    auto timer = core::Timer::scheduledTimer(1000, false, [&](core::Timer&) { fired = true; });
    ScopedManualClock clock;
    EXPECT_NEAR(timer->fireDate().secondsSince1970, clock.now().secondsSince1970 + 1000, 1.0);
    ASSERT_TRUE(runUntil([&] { return fired; }));
}

TEST(ClockTest, SettingTheWallClockDoesNotMoveTimers) {
    ScopedManualClock clock;
    bool fired = false;
    auto timer = core::Timer::scheduledTimer(60, false, [&](core::Timer&) { fired = true; });
    // Moving the wall date ahead by 3600 does not make the 60 s timer due. Only runFor(60) brings
    // it due.
    clock->setNow(clock.now().addingSeconds(3600));
    EXPECT_FALSE(runOnce());
    EXPECT_FALSE(fired);
    runFor(60);
    EXPECT_TRUE(fired);
}

TEST(ClockTest, TheManualClockWaitsForDispatchQueuesBeforeMovingOn) {
    ScopedManualClock clock;
    const double start = clock.now().secondsSince1970;
    core::DispatchQueue queue("core.tests.busy");
    double handedBackAt = -1;
    bool timerFired = false;
    // The queue sleeps 50 ms of real time before handing back. handedBackAt of 0 means the manual
    // clock had not moved toward the 10 s timer while the queue was busy.
    queue.async([&] {
        // Work that takes real time, then hands its result back.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        core::DispatchQueue::main().async([&] { handedBackAt = core::Date::now().secondsSince1970 - start; });
    });
    auto timer = core::Timer::scheduledTimer(10, false, [&](core::Timer&) { timerFired = true; });
    ASSERT_TRUE(runUntil([&] { return timerFired; }));
    EXPECT_DOUBLE_EQ(handedBackAt, 0) << "the clock stood still while the queue worked";
}

TEST(ClockTest, MainQueueAfterRunsOnTheManualClock) {
    ScopedManualClock clock;
    const double start = clock.now().secondsSince1970;
    double ranAt = -1;
    // after on the main queue follows the manual clock, so runUntil reaches exactly 3600 s instead
    // of waiting an hour.
    core::DispatchQueue::main().after(3600, [&] { ranAt = core::Date::now().secondsSince1970 - start; });
    ASSERT_TRUE(runUntil([&] { return ranAt >= 0; }));
    EXPECT_DOUBLE_EQ(ranAt, 3600);
}
