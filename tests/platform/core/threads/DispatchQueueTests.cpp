// Dispatch queues: serial queues, the global concurrent queue, the main
// queue served by the run loop, sync, async and after.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/formats/Date.h"
#include "platform/core/formats/Hash.h"
#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/MainAwaitedWork.h"
#include "platform/core/threads/RunLoop.h"
#include "tests/support/RunLoopDrivers.h"

using namespace testsupport;
using core::DispatchQueue;

namespace {

// Waits (on a worker thread, never the main one) until `condition` holds.
bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

TEST(DispatchQueueTest, ASerialQueueRunsItsWorkInOrderOneAtATime) {
    DispatchQueue queue("core.tests.serial");
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    for (int i = 0; i < 500; ++i) {
        queue.async([&, i] {
            int now = ++running;
            mostAtOnce = std::max(mostAtOnce.load(), now);
            order.push_back(i);
            --running;
        });
    }
    queue.sync([] {});  // after everything queued before it
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(mostAtOnce.load(), 1);
}

TEST(DispatchQueueTest, SyncAnswersTheValueOfItsWorkAndRunsItOnTheCallingThread) {
    DispatchQueue queue("core.tests.sync");
    const auto caller = std::this_thread::get_id();
    int value = queue.sync([&] {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_TRUE(queue.isCurrent());
        return 42;
    });
    EXPECT_EQ(value, 42);
    std::string text = queue.sync([] { return std::string("kestrel"); });
    EXPECT_EQ(text, "kestrel");
}

TEST(DispatchQueueTest, SyncWaitsForTheWorkQueuedBeforeIt) {
    DispatchQueue queue("core.tests.order");
    std::vector<std::string> order;
    queue.async([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        order.push_back("async");
    });
    queue.sync([&] { order.push_back("sync"); });
    EXPECT_EQ(order, (std::vector<std::string>{"async", "sync"}));
}

TEST(DispatchQueueTest, SyncHandsAnExceptionOfItsWorkBackToItsCaller) {
    DispatchQueue queue("core.tests.throw");
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("bad"); }), std::runtime_error);
    EXPECT_EQ(queue.sync([] { return 1; }), 1) << "the queue works on after the exception";
}

TEST(DispatchQueueTest, LabelAndIsCurrent) {
    DispatchQueue queue("rez.azivizivuvuzav.RIRemoteImageController");
    EXPECT_EQ(queue.label(), "rez.azivizivuvuzav.RIRemoteImageController");
    EXPECT_EQ(queue.kind(), DispatchQueue::Kind::Serial);
    EXPECT_EQ(DispatchQueue::main().kind(), DispatchQueue::Kind::Main);
    EXPECT_EQ(DispatchQueue::global().kind(), DispatchQueue::Kind::Concurrent);
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_TRUE(DispatchQueue::main().isCurrent()) << "on the main thread";
    EXPECT_EQ(DispatchQueue::current(), DispatchQueue::main());

    std::atomic<bool> done{false};
    bool onQueue = false, mainCurrent = true, globalCurrent = true;
    std::string currentLabel;
    queue.async([&] {
        onQueue = queue.isCurrent();
        mainCurrent = DispatchQueue::main().isCurrent();
        globalCurrent = DispatchQueue::global().isCurrent();
        currentLabel = DispatchQueue::current() ? DispatchQueue::current()->label() : "";
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(mainCurrent);
    EXPECT_FALSE(globalCurrent);
    EXPECT_EQ(currentLabel, queue.label());
}

TEST(DispatchQueueTest, CopiesNameTheSameQueue) {
    DispatchQueue queue("core.tests.copy");
    DispatchQueue copy = queue;
    EXPECT_TRUE(copy == queue);
    EXPECT_FALSE(DispatchQueue("core.tests.copy") == queue) << "a new queue with the same label is another queue";
    EXPECT_TRUE(copy.sync([&] { return queue.isCurrent(); }));
}

TEST(DispatchQueueTest, AQueueLivesOnWhileItHasWorkAfterItsLastHandleIsGone) {
    std::atomic<int> ran{0};
    {
        DispatchQueue queue("core.tests.shortlived");
        for (int i = 0; i < 10; ++i) {
            queue.async([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++ran;
            });
        }
    }
    ASSERT_TRUE(runUntil([&] { return ran.load() == 10; }));
}

TEST(DispatchQueueTest, ManySerialQueuesWorkSideBySide) {
    std::vector<DispatchQueue> queues;
    for (int i = 0; i < 100; ++i) queues.emplace_back("core.tests.many." + std::to_string(i));
    std::atomic<int> ran{0};
    for (auto& queue : queues) queue.async([&] { ++ran; });
    ASSERT_TRUE(runUntil([&] { return ran.load() == 100; }));
}

TEST(DispatchQueueTest, TheGlobalQueueRunsWorkConcurrently) {
    // Two pieces of work that each wait for the other can only finish when
    // they run at the same time.
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    std::atomic<bool> bothMet{true};
    for (int i = 0; i < 2; ++i) {
        DispatchQueue::global().async([&] {
            ++arrived;
            if (!spinUntil([&] { return arrived.load() == 2; })) bothMet = false;
            EXPECT_TRUE(DispatchQueue::global().isCurrent());
            ++finished;
        });
    }
    ASSERT_TRUE(runUntil([&] { return finished.load() == 2; }));
    EXPECT_TRUE(bothMet);
}

TEST(DispatchQueueTest, SyncOntoTheGlobalQueueRunsOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    auto ranOn = DispatchQueue::global().sync([] { return std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, caller);
}

// ---- the main queue ------------------------------------------------------------

TEST(DispatchQueueTest, WorkIsHandedBackToTheMainQueueFromASerialQueue) {
    DispatchQueue queue("diz.tenvora.KRBaseDecoderWorker");
    bool workedOffMain = false;
    bool workedOnQueue = false;
    bool completedOnMain = false;
    int result = 0;
    queue.async([&] {
        workedOffMain = !core::RunLoop::isMainThread();
        workedOnQueue = queue.isCurrent();
        int decoded = 6 * 7;
        DispatchQueue::main().async([&, decoded] {
            completedOnMain = core::RunLoop::isMainThread() && DispatchQueue::main().isCurrent();
            result = decoded;
        });
    });
    ASSERT_TRUE(runUntil([&] { return result != 0; }));
    EXPECT_TRUE(workedOffMain);
    EXPECT_TRUE(workedOnQueue);
    EXPECT_TRUE(completedOnMain);
    EXPECT_EQ(result, 42);
}

TEST(DispatchQueueTest, MainQueueWorkRunsInOrderWithPostedWork) {
    std::vector<int> order;
    DispatchQueue::main().async([&] { order.push_back(1); });
    core::RunLoop::main().post([&] { order.push_back(2); });
    DispatchQueue::main().async([&] { order.push_back(3); });
    ASSERT_TRUE(runUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(DispatchQueueTest, SyncOntoTheMainQueueFromTheMainThreadRunsAtOnce) {
    bool ran = false;
    DispatchQueue::main().sync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(DispatchQueueTest, SyncOntoTheMainQueueFromAQueueWaitsForTheMainLoop) {
    DispatchQueue queue("core.tests.tomain");
    std::atomic<bool> done{false};
    bool answeredOnMain = false;
    queue.async([&] {
        answeredOnMain = DispatchQueue::main().sync([] { return core::RunLoop::isMainThread(); });
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_TRUE(answeredOnMain);
}

// ---- after ---------------------------------------------------------------------

TEST(DispatchQueueTest, AfterRunsOnItsQueueAfterTheDelay) {
    DispatchQueue queue("core.tests.after");
    std::atomic<bool> ran{false};
    std::atomic<bool> onQueue{false};
    auto start = std::chrono::steady_clock::now();
    queue.after(0.03, [&] {
        onQueue = queue.isCurrent();
        ran = true;
    });
    ASSERT_TRUE(runUntil([&] { return ran.load(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_TRUE(onQueue);
}

TEST(DispatchQueueTest, AfterOnAManualClockRunsWhenTheClockGetsThere) {
    ScopedManualClock clock;
    const double start = clock.now().secondsSince1970;
    DispatchQueue queue("core.tests.after.manual");
    std::atomic<bool> ran{false};
    std::atomic<double> ranAt{-1};
    queue.after(3600, [&] {
        ranAt = core::Date::now().secondsSince1970 - start;
        ran = true;
    });
    DispatchQueue::global().after(7200, [] {});
    ASSERT_TRUE(runUntil([&] { return ran.load(); }));
    EXPECT_DOUBLE_EQ(ranAt.load(), 3600);
}

TEST(DispatchQueueTest, AfterWithAnExplicitAdvanceHandsTheWorkToItsQueueAtOnce) {
    ScopedManualClock clock;
    DispatchQueue queue("core.tests.after.advance");
    std::atomic<bool> ran{false};
    queue.after(30, [&] { ran = true; });
    clock.advance(30);
    // No run loop needed: the move itself handed the work over.
    EXPECT_TRUE(queue.sync([&] { return ran.load(); }));
}

// ---- programming errors ----------------------------------------------------------

TEST(DispatchQueueDeathTest, SyncOntoTheCurrentSerialQueueIsAnAssertion) {
    EXPECT_DEATH(
        {
            DispatchQueue queue("core.tests.self");
            queue.sync([&] { queue.sync([] {}); });
        },
        "sync onto the serial queue \"core.tests.self\" from its own work would wait forever");
}

TEST(DispatchQueueDeathTest, SyncBackOntoAQueueThatWaitsInSyncIsAnAssertion) {
    EXPECT_DEATH(
        {
            DispatchQueue a("core.tests.a");
            DispatchQueue b("core.tests.b");
            a.sync([&] { b.sync([&] { a.sync([] {}); }); });
        },
        "sync onto the serial queue \"core.tests.a\" from its own work would wait forever");
}

TEST(DispatchQueueDeathTest, AnExceptionEscapingAsyncWorkIsAnAssertion) {
    EXPECT_DEATH(
        {
            DispatchQueue queue("core.tests.escape");
            queue.async([] { throw std::runtime_error("escaped"); });
            // The process ends on the queue's thread; this one waits for that.
            for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        },
        "uncaught exception in work on queue \"core.tests.escape\": escaped");
}

TEST(DispatchQueueDeathTest, HandingBackSynchronouslyToAMainThreadThatWaitsIsAnAssertion) {
    EXPECT_DEATH(
        {
            // Whichever wait starts first, the second one is the assertion.
            DispatchQueue queue("core.tests.handback");
            queue.async([] { DispatchQueue::main().sync([] {}); });
            queue.sync([] {});  // the main thread waits for the queue
        },
        "sync onto the main queue from work of \"core.tests.handback\", for which the main thread waits");
}

// Work on a queue shares its task with the main thread: it posts the main
// thread's part (postMainAwaitedWork) and waits for it to begin. A program that
// ends meanwhile runs that part within its stop, as it serves a sync's
// work, so the stop ends at once rather than at its limit with the thread
// still waiting (a plain async is never run there).
TEST(DispatchQueueEndTest, TheProgramsEndRunsTheMainThreadsPartOfWorkSharedWithAQueue) {
    EXPECT_EXIT(
        {
            core::DispatchQueue queue("test.shared");
            std::atomic<bool> posted{false};
            std::atomic<bool> finished{false};
            queue.async([&] {
                auto begun = std::make_shared<std::latch>(1);
                core::postMainAwaitedWork([begun] { begun->count_down(); });
                posted = true;
                begun->wait();
                finished = true;
            });
            while (!posted) std::this_thread::yield();
            bool ended = core::DispatchQueue::stopAll(20);
            std::exit(ended && finished ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

// A program that ends while a queue's work is under way. The work hashes
// across the stop and waits there for the main thread; work queued behind
// it and work sent once the stop began are dropped. The stop finishes the
// work, serves its wait and joins the thread before exit() runs the
// handlers: the child ends with the work done, and nothing else ran.
// Without the wait the child ends before the work is done.
TEST(DispatchQueueEndTest, TheProgramsEndWaitsForTheWorkUnderWayAndDropsTheRest) {
    EXPECT_EXIT(
        {
            core::DispatchQueue queue("test.hashing");
            std::atomic<bool> began{false};
            std::atomic<bool> finished{false};
            queue.async([&] {
                began = true;
                std::string digest = "kestrel";
                while (!core::DispatchQueue::stopping()) digest = core::sha1Hex(digest);
                for (int i = 0; i < 20000; ++i) digest = core::sha1Hex(digest);
                core::DispatchQueue::main().sync([] {});
                finished = !digest.empty();
            });
            queue.async([] { std::_Exit(3); });
            while (!began) std::this_thread::yield();
            bool ended = core::DispatchQueue::stopAll(30);
            queue.async([] { std::_Exit(4); });
            core::DispatchQueue::global().async([] { std::_Exit(5); });
            queue.after(0, [] { std::_Exit(6); });
            std::exit(ended && finished ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}
