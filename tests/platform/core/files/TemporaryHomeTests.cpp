// The per-test temporary home of tests/support, installed by TestMain.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TemporaryHome.h"

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The home of the previous test of this suite, to see that it is gone.
std::string gPreviousHome;
std::string gPreviousRuntime;

void checkHome() {
    const std::string home = testsupport::TemporaryHome::path();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(env("HOME"), home);
    EXPECT_EQ(env("XDG_CONFIG_HOME"), home + "/.config");
    EXPECT_EQ(env("XDG_CACHE_HOME"), home + "/.cache");
    EXPECT_EQ(env("XDG_DATA_HOME"), home + "/.local/share");
    EXPECT_EQ(env("XDG_STATE_HOME"), home + "/.local/state");
    // The runtime folder is short wherever the home is: its sockets' addresses fit.
    EXPECT_EQ(env("XDG_RUNTIME_DIR").rfind("/tmp/kestrel-run-", 0), 0u) << env("XDG_RUNTIME_DIR");
    EXPECT_LE(env("XDG_RUNTIME_DIR").size(), 40u);
    EXPECT_EQ(env("TMPDIR"), home + "/.tmp");
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        struct stat st {};
        ASSERT_EQ(::stat(env(variable).c_str(), &st), 0) << variable;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << variable;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << variable;
    }
    // Fresh: nothing but the folders made for it.
    EXPECT_FALSE(std::filesystem::exists(env("XDG_CONFIG_HOME") + "/kestrel-tests"));

    if (!gPreviousHome.empty()) {
        EXPECT_NE(gPreviousHome, home);
        EXPECT_FALSE(std::filesystem::exists(gPreviousHome)) << "the previous test's home is removed";
        EXPECT_FALSE(std::filesystem::exists(gPreviousRuntime)) << "and its runtime folder";
    }
    gPreviousHome = home;
    gPreviousRuntime = env("XDG_RUNTIME_DIR");
    // Leave something behind for the next test not to see.
    std::filesystem::create_directories(env("XDG_CONFIG_HOME") + "/kestrel-tests");
    std::ofstream(env("XDG_CONFIG_HOME") + "/kestrel-tests/defaults.json") << "{}";
}

}  // namespace

TEST(TemporaryHome, EveryTestHasAFreshHome) { checkHome(); }

TEST(TemporaryHome, TheNextTestHasAnotherFreshHome) { checkHome(); }
