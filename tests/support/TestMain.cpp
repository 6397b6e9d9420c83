// The main of every test executable: GoogleTest with the project's
// listeners. The program names itself and holds its end as every program
// does; every test gets its own temporary home (TemporaryHome) and starts
// with the real clock and an empty run loop (RunLoopIsolation).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"
#include "tests/support/RunLoopDrivers.h"
#include "tests/support/TemporaryHome.h"

#ifdef KESTREL_LSAN_OPTIONS
// The sanitizer build's leak-check suppressions (tests/support/lsan.supp),
// also for a test executable started by hand rather than by CTest, which sets
// LSAN_OPTIONS itself.
extern "C" const char* __lsan_default_options() { return KESTREL_LSAN_OPTIONS; }

// An undefined-behaviour report fails the test: by default the check prints
// its report and lets the program go on, and the test would still pass.
#define KESTREL_UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1"
extern "C" const char* __ubsan_default_options() { return KESTREL_UBSAN_OPTIONS; }
#endif

int main(int argc, char** argv) {
    // A test program's folders are named "kestrel-tests", unless
    // KESTREL_TEST_APPLICATION names them otherwise: a test runs a copy of
    // its program (a death test's child) as another application so, or,
    // set empty, unnamed.
    const char* name = std::getenv("KESTREL_TEST_APPLICATION");
    if (!name) name = "kestrel-tests";
    if (*name) core::Paths::setApplicationFolderName(name);
    // The end of the test program, with a longer limit for the queues'
    // threads than a program's: a loaded machine runs the tests.
    // TemporaryHome ends it after the last test, before it removes the
    // program's home.
    core::ProgramEnd programEnd(30);
    // The tests read the build's assembled resources (resources/ with the
    // interface files gathered from beside their classes) and play audio to a
    // sink that needs no sound device, however they are started (CTest or by
    // hand).
    setenv("KESTREL_RESOURCES", KESTREL_RESOURCES_DIR, 0);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);
#ifdef KESTREL_LSAN_OPTIONS
    // The programs a test launches check their leaks with the same list, and
    // stop at their first undefined behaviour.
    setenv("LSAN_OPTIONS", KESTREL_LSAN_OPTIONS, 0);
    setenv("UBSAN_OPTIONS", KESTREL_UBSAN_OPTIONS, 0);
    // The leak check unwinds the stack of every allocation in full, through
    // the unwinder's frame registry; the GL renderer's software rasteriser
    // registers the frames of the code it compiles there and allocates while
    // holding its lock, and that deadlocks. The window host draws with Cairo.
    setenv("GSK_RENDERER", "cairo", 0);
    setenv("GDK_DEBUG", "gl-disable", 0);
#endif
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
