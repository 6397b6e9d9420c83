#include "tests/support/TemporaryHome.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/core/threads/ProgramEnd.h"

namespace testsupport {

namespace {

std::string gCurrentHome;

struct Folder {
    const char* variable;
    const char* relative;
};
constexpr Folder kFolders[] = {
    {"XDG_CONFIG_HOME", ".config"},     {"XDG_CACHE_HOME", ".cache"}, {"XDG_DATA_HOME", ".local/share"},
    {"XDG_STATE_HOME", ".local/state"}, {"TMPDIR", ".tmp"},
};

// The runtime folder holds sockets (WebKit's sandbox, D-Bus proxies), and a
// Unix socket's address holds at most 107 bytes. A home made inside another
// test's TMPDIR (a test program run by a test) has a long path, so the
// runtime folder never sits in the home: it is a folder of its own right
// under /tmp, named after the program's process so that a program killed
// half-way leaves nothing a later one does not remove.
const std::string kRuntimePrefix = "kestrel-run-";

std::string makeRuntimeFolder() {
    std::string pattern = "/tmp/" + kRuntimePrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("cannot make a runtime folder in /tmp");
        return {};
    }
    ::chmod(pattern.c_str(), 0700);  // the base-directory rules ask for 0700
    return pattern;
}

void removeFolder(const std::string& path) {
    if (path.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path, error);
}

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
        // The base-directory rules ask for 0700.
        ::chmod(path.c_str(), 0700);
    }
    return pattern;
}

// The runtime folder of each home, by the home's path.
std::map<std::string, std::string>& runtimeFolders() {
    static std::map<std::string, std::string> folders;
    return folders;
}

// Points HOME, the XDG variables and TMPDIR into `home` (and its runtime
// folder).
void pointEnvironmentAt(const std::string& home) {
    ::setenv("HOME", home.c_str(), 1);
    for (const auto& folder : kFolders) ::setenv(folder.variable, (home + "/" + folder.relative).c_str(), 1);
    std::string& runtime = runtimeFolders()[home];
    if (runtime.empty()) runtime = makeRuntimeFolder();
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    gCurrentHome = home;
}

void removeHome(const std::string& home) {
    if (home.empty()) return;
    removeFolder(home);
    auto runtime = runtimeFolders().find(home);
    if (runtime == runtimeFolders().end()) return;
    removeFolder(runtime->second);
    runtimeFolders().erase(runtime);
}

// Whether `name` is "<prefix><pid>-..." for a process that is gone.
bool namesAGoneProcess(const std::string& name, const std::string& prefix) {
    if (name.rfind(prefix, 0) != 0) return false;
    char* end = nullptr;
    long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (pid <= 0 || *end != '-' || pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the program homes left in `base`, and the runtime folders left in
// /tmp, by test programs that died without cleaning up (a crash, a kill on
// timeout). Their names carry the process id of their program; one whose
// program is gone is stale.
void removeStaleProgramHomes(const std::string& base) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error))
        if (namesAGoneProcess(entry.path().filename().string(), "kestrel-tests-")) removeFolder(entry.path().string());
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", error))
        if (namesAGoneProcess(entry.path().filename().string(), kRuntimePrefix)) removeFolder(entry.path().string());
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
    // Work a test left on the queues (a fetch's answer merged into a store,
    // a save) may still be under way and open a store in the home: the
    // program ends (its writes done, its queues stopped) before the home
    // goes, so that nothing is made in a folder being removed.
    core::ProgramEnd::end();
    removeHome(programHome_);
    programHome_.clear();
    gCurrentHome.clear();
}

ScopedHome::ScopedHome(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = makeHome(tmp && *tmp == '/' ? tmp : "/tmp", prefix);
    if (!path_.empty()) pointEnvironmentAt(path_);
}

ScopedHome::~ScopedHome() {
    // The program ends first (its writes done, its queues stopped), so that
    // nothing is made in the folder being removed.
    core::ProgramEnd::end();
    removeHome(path_);
}

}  // namespace testsupport
