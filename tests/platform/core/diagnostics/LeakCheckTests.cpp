// The sanitizer build's leak check: a leak of our own code is reported at
// exit, also when the code ran from the run loop (inside GLib's main-loop
// frames), with the suppression list every test and launched program reads.
// The leaking program is this test program started again with
// KESTREL_LEAK_HELPER set.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/threads/RunLoop.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

void* volatile lastBlock = nullptr;

// One block that nothing holds once this returns.
[[gnu::noinline]] void leakOneBlock() {
    lastBlock = new std::array<char, 4000>();
    lastBlock = nullptr;
}

// Run only as the helper of the test below.
TEST(LeakCheckHelper, LeaksFromWorkThatTheRunLoopRuns) {
    if (!std::getenv("KESTREL_LEAK_HELPER")) {
        GTEST_SKIP() << "a helper of the leak-check test";
    }
    bool ran = false;
    core::RunLoop::main().post([&ran] {
        for (int i = 0; i < 64; ++i) leakOneBlock();
        ran = true;
    });
    ASSERT_TRUE(testsupport::runUntil([&] { return ran; }));
}

TEST(LeakCheck, ReportsALeakOfWorkThatTheRunLoopRuns) {
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the leak check belongs to the sanitizer build";
#else
    std::string variable = "KESTREL_LEAK_HELPER=1";
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
    environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=LeakCheckHelper.LeaksFromWorkThatTheRunLoopRuns";
    char* arguments[] = {program.data(), filter.data(), nullptr};
    int errors[2];
    ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(errors[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; spawned == 0 && (n = read(errors[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
    close(errors[0]);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << "the helper's leaks went unreported";
    EXPECT_NE(report.find("LeakSanitizer: detected memory leaks"), std::string::npos) << report;
    EXPECT_NE(report.find("leakOneBlock"), std::string::npos) << report;
#endif
}

}  // namespace
