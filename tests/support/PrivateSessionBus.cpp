/*
 * Starts a private dbus-daemon synchronously and reads its address and pid from its standard
 * output. Commands are then run against that bus by spawning them with DBUS_SESSION_BUS_ADDRESS
 * set, turning the main loop until their output arrives. The destructor sends SIGTERM to the
 * recorded pid.
 */
#include "tests/support/PrivateSessionBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/ChildProcess.h"
#include "tests/support/RunLoopDrivers.h"

namespace testsupport {

namespace {

// Strips trailing newlines, carriage returns and spaces, so "Playing\n" becomes "Playing".
std::string withoutTrailingSpace(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

}  // namespace

bool isProgramInstalled(const char* name) {
    gchar* path = g_find_program_in_path(name);
    bool found = path != nullptr;
    g_free(path);
    return found;
}

PrivateSessionBus::PrivateSessionBus() {
    gchar* out = nullptr;
    gchar* err = nullptr;
    GError* error = nullptr;
    gint status = 0;
    // With --fork the call returns once the daemon is in the background; both --print options
    // write to fd 1, and the code below reads the address as the first line and the pid after it.
    const gchar* argv[] = {"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1", nullptr};
    // The daemon and the services it starts (the accessibility bus's
    // launcher among them) have no display: the launcher would write its
    // address on the root window of whatever display the test's process
    // names (the person's, or another test's X server by then), where
    // every program on that display would look for its accessibility bus.
    // Programs find it through this bus instead.
    gchar** environment = g_get_environ();
    environment = g_environ_unsetenv(environment, "DISPLAY");
    environment = g_environ_unsetenv(environment, "WAYLAND_DISPLAY");
    bool spawned = g_spawn_sync(nullptr, const_cast<gchar**>(argv), environment, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                &out, &err, &status, &error);
    g_strfreev(environment);
    // On a spawn error address_ stays empty, so isRunning() reports false.
    if (!spawned) {
        failure_ = std::string("no D-Bus daemon can start: ") + error->message;
        g_clear_error(&error);
        return;
    }
    std::string text = out != nullptr ? out : "";
    std::string errText = err != nullptr ? err : "";
    g_free(out);
    g_free(err);
    auto newline = text.find('\n');
    // A non-zero exit, or output with no line break, counts as failure; the daemon's standard
    // error becomes the reason.
    if (status != 0 || newline == std::string::npos) {
        failure_ = "no D-Bus daemon can start: " + withoutTrailingSpace(errText);
        return;
    }
    address_ = text.substr(0, newline);
    // atoi gives 0 for an unparsable pid, and the destructor's pid_ > 0 check then sends no
    // signal.
    pid_ = std::atoi(text.c_str() + newline + 1);
}

PrivateSessionBus::~PrivateSessionBus() {
    if (pid_ > 0) kill(pid_, SIGTERM);  // the daemon this object started
}

std::optional<std::string> PrivateSessionBus::run(const std::vector<std::string>& arguments, double timeout) const {
    std::string failure;
    GSubprocess* process = startChildProcess(arguments,
                                             {.flags = G_SUBPROCESS_FLAGS_STDOUT_PIPE,
                                              .outputFile = {},
                                              .environment = {{"DBUS_SESSION_BUS_ADDRESS", address_}}},
                                             failure);
    if (process == nullptr) {
        ADD_FAILURE() << failure;
        return std::nullopt;
    }
    // The callback writes into this stack object through its data pointer, which is why the waits
    // below watch done.
    struct Result {
        bool done = false;
        bool ok = false;
        std::string out;
    } result;
    g_subprocess_communicate_utf8_async(
        process, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* r = static_cast<Result*>(data);
            gchar* out = nullptr;
            // ok needs both the output read to finish and the process to exit with status 0.
            r->ok = g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), async, &out, nullptr, nullptr) &&
                    g_subprocess_get_successful(G_SUBPROCESS(source));
            r->out = out != nullptr ? out : "";
            g_free(out);
            r->done = true;
        },
        &result);
    bool finished = runUntil([&] { return result.done; }, timeout);
    // On timeout the process is forced to exit, then the loop turns again so the pending callback
    // can finish and set done.
    if (!finished) g_subprocess_force_exit(process);
    runUntil([&] { return result.done; }, 30);
    g_object_unref(process);
    if (!finished || !result.ok) return std::nullopt;
    return withoutTrailingSpace(result.out);
}

}  // namespace testsupport
