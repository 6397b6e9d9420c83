#pragma once
// core::Paths: the user's own directories of the application, after the XDG
// base-directory rules: configuration under $XDG_CONFIG_HOME (else
// ~/.config), caches under $XDG_CACHE_HOME (else ~/.cache) and data under
// $XDG_DATA_HOME (else ~/.local/share), each in a folder named after the
// application, so that two applications in one home never share a store, a
// lock, a keychain file or their user defaults. There is no default name:
// every program names itself first thing in main ("kestrel-radio",
// "kestrel-news", "kestrel-screens", "kestrel-tests", ...), and a program
// that reads a folder unnamed, or names itself once a folder was read, stops
// on an assertion that says so.
//
// The environment is read on every call, never remembered: tests give each
// test its own home by changing these variables.
//
//   std::string file = core::Paths::cachesDirectory() + "/radio.sqlite";

#include <optional>
#include <string>
#include <string_view>

namespace core {

class Paths {
public:
    // The application's folder name, named by setApplicationFolderName; read
    // unnamed, it is an assertion. Every folder below reads it.
    static std::string applicationFolderName();
    // Names the program, first thing in main, before anything reads a folder
    // (the user defaults, the stores, the keychain, the image cache, the
    // single-instance lock). A name that is not a plain file-name part
    // (empty, ".", "..", a "/") is refused (false) and the name stays as it
    // was. Naming the program once its name was read is an assertion: what
    // was read (a store opened, a lock taken) would stay under the old name.
    static bool setApplicationFolderName(std::string_view name);

    // $HOME, else the home directory of the user's account.
    static std::string homeDirectory();

    // The application's directories, without a trailing slash. With `create`
    // the missing folders are made (mode 0700, as the base-directory rules
    // ask); an empty string then means the directory could not be made, and
    // one line says why in the log.
    static std::string configDirectory(bool create = true);
    static std::string cachesDirectory(bool create = true);
    static std::string dataDirectory(bool create = true);
    // The application's folder in $XDG_RUNTIME_DIR (the user's own, gone at
    // log-out), else its caches directory: where a running instance leaves
    // its lock and socket.
    static std::string runtimeDirectory(bool create = true);

    // Makes the folder at `path` and its missing parents, each with mode
    // 0700; folders that exist keep their mode. False (errno set) when a
    // step cannot be made or is no folder.
    static bool createDirectories(const std::string& path);

    // Writes `bytes` to `path` through a temporary file in the same folder
    // (mode 0600: these files are the user's own, some hold secrets), flushed
    // to the disk and renamed over the file, the rename flushed too: a crash
    // leaves the old file or the new one, never half of one. False (errno
    // set) on failure, and no temporary file is left behind.
    static bool writeFileAtomically(const std::string& path, std::string_view bytes);

    // The whole content of the file at `path`, or nullopt (errno set: ENOENT
    // when there is no such file, EISDIR for a folder) when it cannot be read.
    static std::optional<std::string> readFile(const std::string& path);
};

}  // namespace core
