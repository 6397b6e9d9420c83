// app_bench: the radio application's start-up and memory, printed from one
// run. It runs itself again under `xvfb-run -a` (one X server for every
// run), starts the development server on a free port, fills a fresh home's
// stores with one run of kestrel-radio, then:
//   - 5 cold starts of kestrel-radio with those stored lists to the first
//     drawn frame of the side panel, and 5 of `kestrel-radio --empty-window`
//     (the same program drawing an empty window: the toolkit's floor), each
//     a fresh process; prints the medians and their ratio (aims: at most
//     300 ms and at most 2x the floor);
//   - one run that plays the first radio and reads VmRSS ten seconds after
//     start (aim: at most 80 MB; WebKit's web process, when there is one, is
//     a process apart and not counted).
// GTK is told to draw without GL (GSK_RENDERER=cairo, GDK_DEBUG=gl-disable,
// GTK_A11Y=none), as the window host's tests and benchmark run it; the
// sound goes to a fakesink in real time.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr const char* kUnderXvfb = "KESTREL_APP_BENCH_UNDER_XVFB";

// Runs `command` through the shell and answers its standard output.
std::string run(const std::string& command, int* status = nullptr) {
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

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv(kUnderXvfb)) {
        setenv(kUnderXvfb, "1", 1);
        std::string self = argv[0];
        char path[4096];
        ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length > 0) self.assign(path, static_cast<std::size_t>(length));
        std::string command = "xvfb-run -a -s '-screen 0 1024x768x24' '" + self + "'";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    }
    (void)argc;

    char home[] = "/tmp/kestrel-app-bench-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string h = home;
    for (const char* sub : {"/config", "/cache", "/data", "/run"}) run("mkdir -p -m 700 '" + h + sub + "'");
    setenv("XDG_CONFIG_HOME", (h + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (h + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GDK_DEBUG", "gl-disable", 1);
    setenv("GTK_A11Y", "none", 1);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 1);

    // The development server on a free port, its port read from its first line.
    std::string serverLog = h + "/server.log";
    std::string serverCommand =
        std::string("'") + KESTREL_DEVSERVER_PROGRAM + "' --port 0 > '" + serverLog + "' 2>&1 & echo $!";
    long serverPid = std::strtol(run(serverCommand).c_str(), nullptr, 10);
    std::string port;
    for (int i = 0; i < 100 && port.empty(); ++i) {
        std::string log = run("cat '" + serverLog + "'");
        auto at = log.find("http://127.0.0.1:");
        if (at != std::string::npos) port = std::to_string(std::atoi(log.c_str() + at + 17));
        if (port.empty()) usleep(100000);
    }
    if (port.empty()) {
        std::fprintf(stderr, "app_bench: the development server did not start\n");
        return 1;
    }
    std::string base = "http://127.0.0.1:" + port;
    setenv("KESTREL_SITE_BASE_URL", base.c_str(), 1);
    setenv("KESTREL_MEDIA_BASE_URL", base.c_str(), 1);
    setenv("KESTREL_ADSERVER_BASE_URL", base.c_str(), 1);
    std::string program = std::string("'") + KESTREL_RADIO_PROGRAM + "'";

    // The stored lists: one run to the home screen.
    int status = 0;
    run("KESTREL_SCREENSHOT_DIR='" + h + "' KESTREL_SCREENSHOT_WAIT=30 " + program + " > /dev/null 2>&1", &status);
    if (status != 0) std::fprintf(stderr, "app_bench: the run that fills the stores ended with status %d\n", status);

    std::vector<double> app, floor;
    for (int i = 0; i < kRuns; ++i) {
        std::string out = run("KESTREL_BENCH_REPORT=first-frame " + program + " 2>/dev/null");
        app.push_back(valueAfter(out, "first-frame-ms "));
        out = run("KESTREL_BENCH_REPORT=first-frame " + program + " --empty-window 2>/dev/null");
        floor.push_back(valueAfter(out, "first-frame-ms "));
    }
    double a = median(app), f = median(floor);
    std::printf("kestrel-radio cold start to the side panel's first frame (stored lists): median %.0f ms of %d\n", a,
                kRuns);
    std::printf("the same program drawing an empty window (the floor):                    median %.0f ms of %d\n", f,
                kRuns);
    std::printf("ratio %.2f (aims: at most 300 ms, at most 2x the floor)\n", f > 0 ? a / f : 0.0);

    std::string out = run("KESTREL_BENCH_REPORT=rss:10 " + program + " 2>/dev/null");
    double rss = valueAfter(out, "rss-kb ");
    double playing = valueAfter(out, "playing ");
    std::printf("VmRSS ten seconds after start, the stream %s: %.1f MB (aim: at most 80 MB)\n",
                playing == 1 ? "playing" : "NOT playing", rss / 1024);

    run("kill " + std::to_string(serverPid) + " 2>/dev/null");
    run("rm -rf '" + h + "'");
    return 0;
}
