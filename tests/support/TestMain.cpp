// The main of every test executable: GoogleTest with the project's
// listeners. Every test gets its own temporary home (TemporaryHome) and
// starts with the real clock and an empty run loop (RunLoopIsolation).
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/RunLoopDrivers.h"
#include "tests/support/TemporaryHome.h"

// Leak-check suppressions for sanitizer builds: GLib, GStreamer, fontconfig,
// Pango, GTK and WebKit keep process-wide allocations (type and plug-in
// registries, thread pools, the font configuration and its caches, the
// JavaScript engine's heap) that they never free; they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgstreamer-1.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libgtk-4.so\n"
           "leak:libjavascriptcoregtk-6.0.so\n"
           "leak:libwebkitgtk-6.0.so\n";
}

int main(int argc, char** argv) {
    // The tests read the build's assembled resources (resources/ with the
    // interface files gathered from beside their classes) and play audio to a
    // sink that needs no sound device, however they are started (CTest or by
    // hand).
    setenv("KESTREL_RESOURCES", KESTREL_RESOURCES_DIR, 0);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);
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
