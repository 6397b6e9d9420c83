// The main of every test executable: GoogleTest with the project's
// listeners. Every test gets its own temporary home (TemporaryHome) and
// starts with the real clock and an empty run loop (RunLoopIsolation).
#include <gtest/gtest.h>

#include "tests/support/RunLoopDrivers.h"
#include "tests/support/TemporaryHome.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the test program instead of forking it: the core
    // has worker threads (dispatch queues), and fork() copies only the
    // calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto& listeners = testing::UnitTest::GetInstance()->listeners();
    listeners.Append(new testsupport::TemporaryHome);
    listeners.Append(new testsupport::RunLoopIsolation);
    return RUN_ALL_TESTS();
}
