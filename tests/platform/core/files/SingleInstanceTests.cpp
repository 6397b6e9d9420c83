// One running instance per user: a second launch hands its arguments to the
// first and ends. The second launch is a real process: this test program
// started again with KESTREL_SINGLE_INSTANCE_HELPER naming the directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/files/Paths.h"
#include "platform/core/files/SingleInstance.h"
#include "tests/support/RunLoopDrivers.h"

namespace {

// Exit codes of the helper: its role.
int exitCodeOf(core::SingleInstance::Role role) {
    switch (role) {
        case core::SingleInstance::Role::Primary:
            return 10;
        case core::SingleInstance::Role::HandedOver:
            return 20;
        case core::SingleInstance::Role::Failed:
            return 30;
    }
    return 40;
}

// Run only as the second launch of the tests below.
TEST(SingleInstanceHelper, LaunchesAndReportsItsRole) {
    const char* directory = std::getenv("KESTREL_SINGLE_INSTANCE_HELPER");
    if (!directory) {
        GTEST_SKIP() << "a helper of the SingleInstance tests";
    }
    core::SingleInstance instance(directory);
    core::ErrorPtr error;
    auto role = instance.acquire({"open", "kestrel://radio/3", "deux mots"}, &error);
    if (error) std::fprintf(stderr, "helper: %s\n", error->description().c_str());
    std::fflush(nullptr);
    _exit(exitCodeOf(role));
}

class SingleInstance : public ::testing::Test {
protected:
    std::string directory = core::Paths::runtimeDirectory();

    // Starts the helper; answers its pid.
    pid_t launchSecond() {
        std::string variable = "KESTREL_SINGLE_INSTANCE_HELPER=" + directory;
        std::vector<char*> environment;
        for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
        environment.push_back(variable.data());
        environment.push_back(nullptr);
        std::string program = "/proc/self/exe";
        std::string filter = "--gtest_filter=SingleInstanceHelper.LaunchesAndReportsItsRole";
        char* arguments[] = {program.data(), filter.data(), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
        return pid;
    }
    // Turns the run loop (the first instance answers on it) until the helper ends.
    int exitCode(pid_t pid) {
        int status = 0;
        bool ended = testsupport::runUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60);
        EXPECT_TRUE(ended);
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(SingleInstance, ASecondLaunchHandsItsArgumentsToTheFirstAndEnds) {
    core::SingleInstance first(directory);
    core::ErrorPtr error;
    ASSERT_EQ(first.acquire({}, &error), core::SingleInstance::Role::Primary) << error->description();
    std::vector<std::vector<std::string>> handed;
    first.setHandOverHandler([&](const std::vector<std::string>& arguments) { handed.push_back(arguments); });

    EXPECT_EQ(exitCode(launchSecond()), exitCodeOf(core::SingleInstance::Role::HandedOver));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (std::vector<std::string>{"open", "kestrel://radio/3", "deux mots"}));

    // A launch before the handler is set is kept for it.
    first.setHandOverHandler(nullptr);
    EXPECT_EQ(exitCode(launchSecond()), exitCodeOf(core::SingleInstance::Role::HandedOver));
    first.setHandOverHandler([&](const std::vector<std::string>& arguments) { handed.push_back(arguments); });
    EXPECT_EQ(handed.size(), 2u);
}

TEST_F(SingleInstance, OnceTheFirstHasEndedTheNextLaunchRunsItself) {
    {
        core::SingleInstance first(directory);
        ASSERT_EQ(first.acquire({}, nullptr), core::SingleInstance::Role::Primary);
    }
    EXPECT_EQ(exitCode(launchSecond()), exitCodeOf(core::SingleInstance::Role::Primary));
    // A socket left behind (an instance that was killed) is no obstacle either.
    core::SingleInstance again(directory);
    EXPECT_EQ(again.acquire({}, nullptr), core::SingleInstance::Role::Primary);
}

}  // namespace
