#include "tests/support/PrivateXvfb.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdio>

#include "tests/support/ChildProcess.h"

namespace testsupport {

namespace {

// Set in the child's environment: the test runs on the private X server.
constexpr const char* UnderXvfbVariable = "KESTREL_TEST_UNDER_PRIVATE_XVFB";
// The line the child prints once its display answered.
constexpr const char* DisplayOpenedLine = "display opened";
// The virtual screen: room for a phone or a tablet window at scale 1.
constexpr const char* ScreenArguments = "-screen 0 1024x768x24";

// Records a skip of the current test (GTEST_SKIP returns from a void function only).
void skip(const std::string& reason) { GTEST_SKIP() << reason; }

void setQuickToolkitStart() {
    g_setenv("GSK_RENDERER", "cairo", TRUE);
    g_setenv("GDK_DEBUG", "gl-disable", TRUE);
    g_setenv("GTK_A11Y", "none", TRUE);
}

}  // namespace

struct PrivateXServer::Native {
    GSubprocess* process = nullptr;
};

PrivateXServer::PrivateXServer() {
    gchar* xvfb = g_find_program_in_path("Xvfb");
    if (!xvfb) {
        failure_ = "Xvfb is not installed";
        return;
    }
    g_free(xvfb);
    native_ = std::make_unique<Native>();
    // The server writes the display it took on its standard output, then
    // nothing more (its messages go to its errors).
    native_->process = startChildProcess(
        {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
        {.flags = GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
         .outputFile = {},
         .environment = {}},
        failure_);
    if (!native_->process) return;
    GDataInputStream* lines = g_data_input_stream_new(g_subprocess_get_stdout_pipe(native_->process));
    // Read until the line comes or the server ends (its output closes).
    gchar* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    g_object_unref(lines);
    if (line && line[0] >= '0' && line[0] <= '9')
        display_ = std::string(":") + line;
    else
        failure_ = "Xvfb did not start";
    g_free(line);
    if (display_.empty()) endChildProcess(native_->process);
}

PrivateXServer::~PrivateXServer() {
    if (native_) endChildProcess(native_->process);
}

bool isUnderPrivateXvfb() { return g_getenv(UnderXvfbVariable) != nullptr; }

void announceDisplayOpened() {
    std::printf("%s\n", DisplayOpenedLine);
    std::fflush(stdout);
}

std::optional<std::string> privateXvfbCommand() {
    gchar* xvfbRun = g_find_program_in_path("xvfb-run");
    if (!xvfbRun) return std::nullopt;
    g_free(xvfbRun);
    return std::string("env GSK_RENDERER=cairo GDK_DEBUG=gl-disable GTK_A11Y=none xvfb-run -a");
}

bool rerunUnderPrivateXvfb(const PrivateXvfbOptions& options) {
    setQuickToolkitStart();
    if (isUnderPrivateXvfb()) return false;

    gchar* xvfbRun = g_find_program_in_path("xvfb-run");
    if (!xvfbRun) {
        skip("xvfb-run is not installed");
        return true;
    }
    // The child is this program, by its path: /proc/self/exe in the child
    // would name xvfb-run.
    gchar* self = g_file_read_link("/proc/self/exe", nullptr);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> args = {xvfbRun,
                                     "-a",
                                     "-s",
                                     ScreenArguments,
                                     self ? self : "",
                                     std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()};
    g_free(xvfbRun);
    g_free(self);
    std::vector<gchar*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    g_setenv(UnderXvfbVariable, "1", TRUE);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    gboolean spawned =
        g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error);
    g_unsetenv(UnderXvfbVariable);
    if (!spawned) {
        std::string reason = std::string("xvfb-run could not be run: ") + (error ? error->message : "");
        if (error) g_error_free(error);
        skip(reason);
        return true;
    }
    std::string output = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    std::printf("%s", output.c_str());
    std::fflush(stdout);

    if (output.find(DisplayOpenedLine) == std::string::npos) {
        skip("no X server could be started under xvfb-run: " + output);
        return true;
    }
    for (const std::string& text : options.skipWhenOutputHas) {
        if (output.find(text) != std::string::npos) {
            skip(output);
            return true;
        }
    }
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << output;
    return true;
}

}  // namespace testsupport
