#include "tests/support/TemporaryHome.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testsupport {

namespace {

std::string gCurrentHome;

struct Folder {
    const char* variable;
    const char* relative;
};
constexpr Folder kFolders[] = {
    {"XDG_CONFIG_HOME", ".config"},     {"XDG_CACHE_HOME", ".cache"}, {"XDG_DATA_HOME", ".local/share"},
    {"XDG_STATE_HOME", ".local/state"}, {"XDG_RUNTIME_DIR", ".run"},  {"TMPDIR", ".tmp"},
};

// Makes a new home with its folders under `base`. Answers its path, or ""
// (with a message) when it could not be made.
std::string makeHome(const std::string& base, const char* prefix) {
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror(("cannot make a temporary home in " + base).c_str());
        return {};
    }
    for (const auto& folder : kFolders) {
        std::string path = pattern + "/" + folder.relative;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        // The base-directory rules ask for 0700 (XDG_RUNTIME_DIR must be).
        ::chmod(path.c_str(), 0700);
    }
    return pattern;
}

// Points HOME, the XDG variables and TMPDIR into `home`.
void pointEnvironmentAt(const std::string& home) {
    ::setenv("HOME", home.c_str(), 1);
    for (const auto& folder : kFolders) ::setenv(folder.variable, (home + "/" + folder.relative).c_str(), 1);
    gCurrentHome = home;
}

void removeHome(const std::string& home) {
    if (home.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(home, error);
}

// Removes the program homes left in `base` by test programs that died
// without cleaning up (a crash, a kill on timeout). A home's name carries
// the process id of its program; a home whose program is gone is stale.
void removeStaleProgramHomes(const std::string& base) {
    std::error_code error;
    const std::string prefix = "kestrel-tests-";
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || *end != '-' || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) removeHome(entry.path().string());
    }
}

}  // namespace

const std::string& TemporaryHome::path() { return gCurrentHome; }

void TemporaryHome::OnTestProgramStart(const testing::UnitTest&) {
    const char* tmp = std::getenv("TMPDIR");
    baseDirectory_ = tmp && *tmp == '/' ? tmp : "/tmp";
    removeStaleProgramHomes(baseDirectory_);
    programHome_ = makeHome(baseDirectory_, ("kestrel-tests-" + std::to_string(::getpid())).c_str());
    if (!programHome_.empty()) pointEnvironmentAt(programHome_);
}

void TemporaryHome::OnTestStart(const testing::TestInfo&) {
    // Inside the program's home, so that a test program killed half-way
    // leaves one folder behind at most. (A death test's child process makes
    // its own inside the parent test's home, removed with it.)
    testHome_ = makeHome(programHome_.empty() ? baseDirectory_ : programHome_ + "/.tmp", "test");
    if (!testHome_.empty()) pointEnvironmentAt(testHome_);
}

void TemporaryHome::OnTestEnd(const testing::TestInfo&) {
    if (!programHome_.empty()) pointEnvironmentAt(programHome_);
    removeHome(testHome_);
    testHome_.clear();
}

void TemporaryHome::OnTestProgramEnd(const testing::UnitTest&) {
    removeHome(programHome_);
    programHome_.clear();
    gCurrentHome.clear();
}

ScopedHome::ScopedHome(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = makeHome(tmp && *tmp == '/' ? tmp : "/tmp", prefix);
    if (!path_.empty()) pointEnvironmentAt(path_);
}

ScopedHome::~ScopedHome() { removeHome(path_); }

}  // namespace testsupport
