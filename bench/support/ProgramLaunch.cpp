#include "bench/support/ProgramLaunch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace benchsupport {

std::string run(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int s = pclose(pipe);
    if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return output;
}

double valueAfter(const std::string& text, const char* key) {
    auto at = text.find(key);
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + std::strlen(key), nullptr);
}

double bootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::optional<int> rerunUnderXvfb(const char* marker, int argc, char** argv) {
    if (std::getenv(marker)) return std::nullopt;
    setenv(marker, "1", 1);
    std::string self = argv[0];
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) self.assign(path, static_cast<std::size_t>(length));
    std::string command = "xvfb-run -a -s '-screen 0 1024x768x24' " + shellQuoted(self);
    for (int i = 1; i < argc; ++i) command += ' ' + shellQuoted(argv[i]);
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::optional<DevServer> startDevServer(const std::string& program, const std::string& log) {
    DevServer server;
    server.pid = std::strtol(run("'" + program + "' --port 0 > '" + log + "' 2>&1 & echo $!").c_str(), nullptr, 10);
    // Its port is in its first line.
    std::string port;
    for (int i = 0; i < 100 && port.empty(); ++i) {
        std::string text = run("cat '" + log + "'");
        auto at = text.find("http://127.0.0.1:");
        if (at != std::string::npos) port = std::to_string(std::atoi(text.c_str() + at + 17));
        if (port.empty()) usleep(100000);
    }
    if (port.empty()) {
        stop(server);
        return std::nullopt;
    }
    server.baseURL = "http://127.0.0.1:" + port;
    pointServicesAt(server.baseURL);
    return server;
}

void setApplicationEnvironment() {
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GDK_DEBUG", "gl-disable", 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 1);
}

void useHome(const std::string& home) {
    for (const char* sub : {"/config", "/cache", "/data", "/run"}) run("mkdir -p -m 700 '" + home + sub + "'");
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
}

void pointServicesAt(const std::string& baseURL) {
    for (const char* variable : {"KESTREL_SITE_BASE_URL", "KESTREL_MEDIA_BASE_URL", "KESTREL_ADSERVER_BASE_URL"})
        setenv(variable, baseURL.c_str(), 1);
}

void stop(const DevServer& server) {
    if (server.pid > 0) run("kill " + std::to_string(server.pid) + " 2>/dev/null");
}

}  // namespace benchsupport
