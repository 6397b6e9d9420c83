/*
 * Places the application's per-user directories after the XDG base-directory variables and does
 * the file work the rest of the program builds on. A process-wide Naming record holds the
 * application's folder name and remembers whether it was read; setApplicationFolderName must run
 * before the first applicationFolderName, and both take its mutex. Each directory call reads the
 * environment afresh, appends the folder name and can create the path through createDirectories.
 * writeFileAtomically and readFile wrap the POSIX calls, retrying on EINTR and leaving errno
 * describing any failure.
 */
#include "platform/core/files/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/core/diagnostics/Assert.h"
#include "platform/core/diagnostics/Log.h"

namespace core {

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The base directory named by `variable`, else `fallback` under the home
// directory. The base-directory rules ignore a relative value, so do we: a
// relative path would depend on the current directory of the moment.
std::string baseDirectory(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return withoutTrailingSlashes(value);
    return withoutTrailingSlashes(Paths::homeDirectory()) + "/" + fallback;
}

// The program's name, and whether it was read: once read, it stays.
struct Naming {
    std::mutex mutex;
    std::string name;
    bool read = false;
};

Naming& naming() {
    // Heap-allocated and never freed so the name is still there for code running during exit.
    static auto* programNaming = new Naming;  // never destroyed: read until the process ends
    return *programNaming;
}

std::string applicationDirectory(const char* variable, const char* fallback, bool create) {
    std::string path = baseDirectory(variable, fallback) + "/" + Paths::applicationFolderName();
    if (create && !Paths::createDirectories(path)) {
        // Saved before logging, since the logging can itself change errno.
        int error = errno;
        CORE_LOG("cannot create the directory %@: %@", path, std::strerror(error));
        return {};
    }
    return path;
}

}  // namespace

std::string Paths::applicationFolderName() {
    Naming& n = naming();
    std::lock_guard lock(n.mutex);
    CORE_ASSERT(!n.name.empty(),
                "the program reads its folders unnamed: its main names it first thing "
                "(core::Paths::setApplicationFolderName)");
    // From here on, renaming the program is an assertion in setApplicationFolderName.
    n.read = true;
    return n.name;
}

bool Paths::setApplicationFolderName(std::string_view name) {
    // The same rules as a bundle's plain names: the name becomes one path step and must not climb
    // out or split.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    Naming& n = naming();
    std::lock_guard lock(n.mutex);
    CORE_ASSERT(!n.read, "the program is named \"%.*s\" after its folders were read under the name \"%s\"",
                static_cast<int>(name.size()), name.data(), n.name.c_str());
    n.name = name;
    return true;
}

// Folders that exist already keep their mode: they may be shared with other
// programs (~/.config is).
bool Paths::createDirectories(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    std::size_t slash = path.find_last_of('/');
    // Makes the parents first, from the top down; slash > 0 keeps the recursion from trying to
    // make "/" itself, and a relative name with no "/" is made in the current directory.
    if (slash != std::string::npos && slash > 0 && !createDirectories(path.substr(0, slash))) return false;
    // The requested 0700 is further narrowed by the process umask.
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    // Another thread or process may have made it in the meantime.
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Paths::writeFileAtomically(const std::string& path, std::string_view bytes) {
    // The temporary sits beside the target, so the rename below stays on one file system and
    // replaces the file in a single step.
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());  // mode 0600
    if (fd < 0) return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        ok = n > 0;
        if (ok) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ok = ok && ::fsync(fd) == 0;
    // Kept before close, which could overwrite errno with an unrelated value.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    // The rename itself must reach the disk too, or a crash could bring the
    // old file back.
    std::size_t slash = path.find_last_of('/');
    // "/a/b.json" gives "/a", "/b.json" gives "/", and "b.json" gives ".".
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return true;
}

std::string Paths::homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when there is no fixed limit; 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    // Without $HOME or a password entry, the root directory is the home directory.
    return "/";
}

std::string Paths::configDirectory(bool create) { return applicationDirectory("XDG_CONFIG_HOME", ".config", create); }

std::string Paths::cachesDirectory(bool create) { return applicationDirectory("XDG_CACHE_HOME", ".cache", create); }

std::string Paths::dataDirectory(bool create) { return applicationDirectory("XDG_DATA_HOME", ".local/share", create); }

std::string Paths::runtimeDirectory(bool create) {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    // The check is needed because baseDirectory would fall back to ~/.cache regardless of
    // $XDG_CACHE_HOME; past it the ".cache" fallback below is never reached.
    if (!value || value[0] != '/') return cachesDirectory(create);
    return applicationDirectory("XDG_RUNTIME_DIR", ".cache", create);
}

std::optional<std::string> Paths::readFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string contents;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // An empty file gives an empty string, which is distinct from nullopt.
    return contents;
}

}  // namespace core
