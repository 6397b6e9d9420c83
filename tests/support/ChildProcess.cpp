/*
 * Starts a child through a GIO launcher that is given the flags, environment additions and an
 * optional output file, and reports a failure as text. It also ends a child by force, waits for it
 * and releases it.
 */
#include "tests/support/ChildProcess.h"

namespace testsupport {

GSubprocess* startChildProcess(const std::vector<std::string>& arguments, const ChildProcessOptions& options,
                               std::string& failure) {
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(options.flags);
    if (!options.outputFile.empty()) g_subprocess_launcher_set_stdout_file_path(launcher, options.outputFile.c_str());
    for (const auto& [name, value] : options.environment)
        g_subprocess_launcher_setenv(launcher, name.c_str(), value.c_str(), TRUE);
    std::vector<const gchar*> argv;
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    GError* error = nullptr;
    GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
    g_object_unref(launcher);
    if (!process) {
        // Empty arguments are named "a process" in the message.
        failure = (arguments.empty() ? std::string("a process") : arguments.front()) +
                  " cannot start: " + (error ? error->message : "no reason given");
        g_clear_error(&error);
    }
    return process;
}

// Takes the pointer by reference so it becomes null and a second call does nothing.
void endChildProcess(GSubprocess*& process) {
    if (!process) return;
    g_subprocess_force_exit(process);
    g_subprocess_wait(process, nullptr, nullptr);
    g_object_unref(process);
    process = nullptr;
}

}  // namespace testsupport
