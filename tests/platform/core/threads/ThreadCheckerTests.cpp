// The thread checker: an object confined to one thread stops the program,
// with a message naming both threads, when another thread uses it.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/threads/ThreadChecker.h"

namespace {

// A class confined to the thread that made it, as a "main thread only" class is.
class Confined {
public:
    void use() const { CORE_CHECK_THREAD(checker_); }
    void handOver() { checker_.detach(); }

private:
    core::ThreadChecker checker_;
};

void onAnotherThread(const std::function<void()>& fn) { std::thread(fn).join(); }

constexpr const char* kMisuse = "used on thread [0-9]+.*, but it belongs to thread [0-9]+";

}  // namespace

TEST(ThreadChecker, AnObjectUsedOnItsOwnThreadPasses) {
    Confined mine;
    mine.use();
    core::ThreadChecker mainThread(core::ThreadChecker::mainThread);
    core::ThreadChecker copy = mainThread;
    CORE_CHECK_THREAD(copy);

    bool checked = false;
    onAnotherThread([&] {
        Confined theirs;
        theirs.use();
        checked = true;
    });
    EXPECT_TRUE(checked);
}

TEST(ThreadCheckerDeathTest, AnObjectUsedFromAnotherThreadStops) {
    Confined object;
    EXPECT_DEATH(onAnotherThread([&] { object.use(); }), std::string(kMisuse) + " \\(the main thread\\)");
}

TEST(ThreadCheckerDeathTest, AMainThreadCheckerBelongsToTheMainThreadWhereverItIsMade) {
    std::optional<core::ThreadChecker> checker;
    onAnotherThread([&] { checker.emplace(core::ThreadChecker::mainThread); });
    CORE_CHECK_THREAD(*checker);
    EXPECT_DEATH(onAnotherThread([&] { CORE_CHECK_THREAD(*checker); }), kMisuse);
}

TEST(ThreadCheckerDeathTest, ADetachedCheckerBelongsToTheNextThreadThatChecks) {
    Confined object;
    object.handOver();
    onAnotherThread([&] { object.use(); });
    EXPECT_DEATH(object.use(), kMisuse);
}

TEST(ThreadCheckerDeathTest, TheRunLoopDriversStopOffTheMainThread) {
    // The message names a queue's thread by the end of the queue's label.
    EXPECT_DEATH(
        {
            core::DispatchQueue("rez.test.drivers").async([] { core::RunLoop::main().runOnce(); });
            std::promise<void>().get_future().wait();  // the work above ends the process
        },
        "used on thread [0-9]+ \"ez.test.drivers\", but it belongs to thread [0-9]+ \\(the main thread\\)");
    EXPECT_DEATH(onAnotherThread([] { core::RunLoop::main().runUntil([] { return true; }); }),
                 std::string(kMisuse) + " \\(the main thread\\)");
}
