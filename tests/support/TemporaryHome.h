#pragma once
// Every test gets its own fresh temporary home: a GoogleTest listener
// (installed by TestMain.cpp) makes a new folder before each test, points
// HOME, the XDG base directories (XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_DATA_HOME, XDG_STATE_HOME, XDG_RUNTIME_DIR) and TMPDIR into it, and
// removes it after the test, so that no test sees another's store, user
// defaults, cookies, caches or keychain file.
//
// Outside the tests (suite set-ups, static initialisers) the same variables
// point into one temporary home for the whole program, removed at its end:
// a test program never touches the real home. A program home left behind by
// a test program that crashed is removed by the next test program.
//
// Read the environment when you need a path (core::Paths does): GLib's
// g_get_home_dir() and g_get_user_*_dir() remember the first answer and
// would hand every test the first test's folders.
//
// Layout of a home:
//   <home>/.config        XDG_CONFIG_HOME
//   <home>/.cache         XDG_CACHE_HOME
//   <home>/.local/share   XDG_DATA_HOME
//   <home>/.local/state   XDG_STATE_HOME
//   <home>/.tmp           TMPDIR
// and, for sockets, whose addresses hold at most 107 bytes however deep the
// home is nested:
//   /tmp/kestrel-run-<pid>-XXXXXX   XDG_RUNTIME_DIR (mode 0700), removed with the home

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

class TemporaryHome : public testing::EmptyTestEventListener {
public:
    // The home of the running test (of the program outside a test).
    static const std::string& path();

    void OnTestProgramStart(const testing::UnitTest& unitTest) override;
    void OnTestStart(const testing::TestInfo& testInfo) override;
    void OnTestEnd(const testing::TestInfo& testInfo) override;
    void OnTestProgramEnd(const testing::UnitTest& unitTest) override;

private:
    std::string baseDirectory_;  // where homes are made: $TMPDIR at start, else /tmp
    std::string programHome_;
    std::string testHome_;
};

// A fresh home for a program that runs outside GoogleTest (a bench): made
// under $TMPDIR (else /tmp) with the layout above, the environment pointed
// into it as for a test, and removed when it goes, once it has ended the
// program (core::ProgramEnd::end, which its main holds).
class ScopedHome {
public:
    explicit ScopedHome(const char* prefix);
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
