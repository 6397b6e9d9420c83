#pragma once
// The remote-image benches' frame: `run` in a temporary home of the
// program's own (caches and user defaults under it), the writes done and
// the queues stopped before the folder is removed.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace remoteimagebench {

// `run`'s status, or 1 when no home could be made. The home is
// /tmp/<homePrefix>XXXXXX; `program` names the application folder.
inline int runInTemporaryHome(const char* program, const char* homePrefix, int (*run)()) {
    core::Paths::setApplicationFolderName(program);
    core::ProgramEnd programEnd;
    std::string pattern = std::string("/tmp/") + homePrefix + "XXXXXX";
    const char* home = mkdtemp(pattern.data());
    if (!home) {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("XDG_CACHE_HOME", (std::string(home) + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    int status = run();
    core::ProgramEnd::end();  // the writes done and the queues stopped before the folder goes
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}

}  // namespace remoteimagebench
