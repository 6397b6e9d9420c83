#pragma once
// Starting and ending a test's child process through GIO: the program is
// looked up on PATH; the launcher takes the flags, the environment
// additions and, when named, a file the output goes to (appended to it).
// Main thread only.
//
//   std::string failure;
//   GSubprocess* server = testsupport::startChildProcess({"icecast2", "-c", config},
//                                                        {.flags = G_SUBPROCESS_FLAGS_STDERR_MERGE,
//                                                         .outputFile = folder + "/server.log",
//                                                         .environment = {}},
//                                                        failure);
//   ...
//   testsupport::endChildProcess(server);

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ChildProcessOptions {
    GSubprocessFlags flags = G_SUBPROCESS_FLAGS_NONE;
    // The file the standard output is appended to; none when empty.
    std::string outputFile;
    // Variables set in the child's environment, name then value.
    std::vector<std::pair<std::string, std::string>> environment;
};

// Starts `arguments` (the program first). Null with `failure` set to
// "<program> cannot start: <why>" when it cannot.
GSubprocess* startChildProcess(const std::vector<std::string>& arguments, const ChildProcessOptions& options,
                               std::string& failure);

// Ends the process (forced, and waited for) and lets go of it; `process`
// is null afterwards. Nothing for null.
void endChildProcess(GSubprocess*& process);

}  // namespace testsupport
