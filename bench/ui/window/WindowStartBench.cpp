// ui_window_bench: the window host's start-up against a bare GTK 4 window.
// Runs itself again under `xvfb-run -a` (one X server for all the runs),
// then starts each program 5 times in turn, a fresh process each time:
// ui_window_bare (a bare GTK 4 window drawing the screen of BenchScreen.h),
// ui_window_host (the window host showing it) and ui_window_host webview
// (the same with one web view shown, printed for the record). Prints the
// medians of process start to main, start to the first frame and the peak
// resident size (VmHWM) at that frame; the goal is the host's time at most
// 1.5x the bare window's and its peak at most 50 MB.
//
// GTK draws with GL (Mesa's software renderer under Xvfb, some 60 MB and a
// second of start-up in every GTK program here) unless told otherwise. The
// goal is judged with GTK told to use no GL (GDK_DEBUG=gl-disable,
// GSK_RENDERER=cairo, GTK_A11Y=none, as the window host's tests run it), so
// that the figures are those of the programs themselves; the same runs with
// GTK's own choice are printed for the record.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;
constexpr const char* kUnderXvfb = "KESTREL_WINDOW_BENCH_UNDER_XVFB";

struct Figures {
    double main = 0, frame = 0, peak = 0;
};

std::string besideThisProgram(const char* name) {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return name;
    path[length] = 0;
    std::string folder(path);
    folder.erase(folder.rfind('/') + 1);
    return folder + name;
}

// Starts `program` (with `argument` when given) and reads its one line;
// false when it fails or says nothing within 60 s.
bool runOnce(const std::string& program, const char* argument, bool withoutGL, Figures& figures) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::string start = std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        setenv("KESTREL_BENCH_START", start.c_str(), 1);
        if (withoutGL) {
            setenv("GDK_DEBUG", "gl-disable", 1);
            setenv("GSK_RENDERER", "cairo", 1);
            setenv("GTK_A11Y", "none", 1);
        }
        execl(program.c_str(), program.c_str(), argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string output;
    pollfd wait{pipeEnds[0], POLLIN, 0};
    char buffer[256];
    while (output.find('\n') == std::string::npos && poll(&wait, 1, 60000) > 0) {
        ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (output.find('\n') == std::string::npos) kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return std::sscanf(output.c_str(), "%lf %lf %lf", &figures.main, &figures.frame, &figures.peak) == 3;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Row {
    const char* name;
    std::string program;
    const char* argument;
    std::vector<Figures> runs;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv(kUnderXvfb)) {
        setenv(kUnderXvfb, "1", 1);
        std::string self = besideThisProgram("ui_window_bench");
        execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", self.c_str(), static_cast<char*>(nullptr));
        std::printf("xvfb-run could not be started: %s\n", std::strerror(errno));
        std::printf("goal (host <= 1.5x the bare window's time to the first frame, peak <= 50 MB): NOT met\n");
        return 1;
    }
    (void)argc;
    (void)argv;
    bool allRan = true;
    std::vector<Figures> medians;
    for (bool withoutGL : {false, true}) {
        std::vector<Row> rows = {{"bare GTK 4 window", besideThisProgram("ui_window_bare"), nullptr, {}},
                                 {"window host", besideThisProgram("ui_window_host"), nullptr, {}},
                                 {"window host, one web view", besideThisProgram("ui_window_host"), "webview", {}}};
        for (int run = 0; run < kRuns; ++run) {
            for (Row& row : rows) {
                Figures figures;
                if (runOnce(row.program, row.argument, withoutGL, figures)) {
                    row.runs.push_back(figures);
                } else {
                    std::printf("%s: run %d gave no figures\n", row.name, run + 1);
                    if (withoutGL && &row != &rows.back()) allRan = false;
                }
            }
        }
        std::printf("%-27s %10s %14s %10s   (%s)\n", "", "to main", "to 1st frame", "VmHWM",
                    withoutGL ? "GTK without GL: the goal's figures" : "GTK's own choice, GL: for the record");
        medians.clear();
        for (const Row& row : rows) {
            Figures m;
            if (!row.runs.empty()) {
                std::vector<double> mains, frames, peaks;
                for (const Figures& f : row.runs) {
                    mains.push_back(f.main);
                    frames.push_back(f.frame);
                    peaks.push_back(f.peak);
                }
                m = {median(mains), median(frames), median(peaks)};
                std::printf("%-27s %7.0f ms %11.0f ms %7.0f MB\n", row.name, m.main, m.frame, m.peak);
            }
            medians.push_back(m);
        }
    }
    std::printf(
        "(medians of %d runs under xvfb-run, each a fresh process, started in turn; the web view's own\n"
        "web process is not counted in its peak)\n",
        kRuns);
    bool met = false;
    if (allRan && medians[0].frame > 0) {
        double timeRatio = medians[1].frame / medians[0].frame;
        double peakRatio = medians[1].peak / medians[0].peak;
        std::printf("window host against the bare window: %.2fx the time, %.2fx the peak (%.0f MB)\n", timeRatio,
                    peakRatio, medians[1].peak);
        met = timeRatio <= 1.5 && medians[1].peak <= 50;
    }
    std::printf("goal (host <= 1.5x the bare window's time to the first frame, peak <= 50 MB): %s\n",
                met ? "met" : "NOT met");
    return allRan ? 0 : 1;
}
