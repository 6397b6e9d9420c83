// The program's end: the stops registered run in order, once, with the
// queues still at work, and the queues stop after them. Ending the program
// is for good, so each test ends a copy of the test program (a death test's
// child), which prints what it saw and exits with it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/threads/DispatchQueue.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

// What the stops saw, in the order they ran: their name, and whether a
// queue still ran work for them then.
std::string& seen() {
    static std::string text;
    return text;
}

void stopNamed(const char* name) {
    auto ran = std::make_shared<std::atomic<bool>>(false);
    core::DispatchQueue("ProgramEndTests.queue").async([ran] { *ran = true; });
    // A queue's work runs on its thread while the stops run.
    while (!*ran && !core::DispatchQueue::stopping()) ::usleep(1000);
    seen() += std::string(name) + (*ran ? "(queues at work) " : "(queues stopped) ");
}

TEST(ProgramEndDeathTest, RunsTheStopsInOrderOnceThenStopsTheQueues) {
    EXPECT_EXIT(
        {
            core::ProgramEnd::add([] { stopNamed("first"); });
            core::ProgramEnd::add([] {
                stopNamed("second");
                // One registered during the end runs in its turn, last.
                core::ProgramEnd::add([] { stopNamed("added-during"); });
            });
            core::ProgramEnd::add([] { stopNamed("third"); });
            core::ProgramEnd::end();
            core::ProgramEnd::end();  // once: nothing runs again
            core::ProgramEnd::add([] { stopNamed("added-after"); });
            core::ProgramEnd::end();
            std::fprintf(stderr, "seen: %s| queues stopped after: %d\n", seen().c_str(),
                         core::DispatchQueue::stopping() ? 1 : 0);
            std::fflush(stderr);
            ::_exit(0);
        },
        testing::ExitedWithCode(0),
        "seen: first\\(queues at work\\) second\\(queues at work\\) third\\(queues at work\\) "
        "added-during\\(queues at work\\) \\| queues stopped after: 1");
}

TEST(ProgramEndDeathTest, ASecondHolderIsAnAssertion) {
    EXPECT_DEATH({ core::ProgramEnd another; }, "a program holds one core::ProgramEnd");
}

}  // namespace
