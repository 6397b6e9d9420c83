// app_bench: the radio application's start-up and memory against the bare
// GTK 4 window (bare_window, built beside it: one 375x667 window with a
// drawing area), printed from one run. It runs itself again under
// `xvfb-run -a` (one X server for every run), starts the development server
// on a free port, fills a fresh home's stores with one run of kestrel-radio,
// then prints one line per figure (value, reference, ratio, aim, met or NOT
// met):
//   - first frame, second launch: 5 starts of kestrel-radio with those
//     stored lists to the first frame showing the side panel, against 5 of
//     bare_window (medians; aims: at most 2x the bare window, and at most
//     300 ms, which holds on an idle machine only);
//   - first frame, first launch: 5 starts with a fresh home each (the
//     loading screen) against bare_window (aim: at most 1.5x);
//   - VmRSS ten seconds into playing the development server's stream,
//     against bare_window's ten seconds after its first frame (aim: at most
//     80 MB; WebKit's web process, when there is one, is a process apart and
//     not counted).
// A first frame is timed from just before the program is started to the
// end of its first frame on the X server (GDK's frame clock "after-paint"
// of the frame that drew it), both on the boot-time clock.
// GTK is told to draw without GL (GSK_RENDERER=cairo, GDK_DEBUG=gl-disable,
// GTK_A11Y=none), as the window host's tests and benchmark run it; the
// sound goes to a fakesink in real time.
#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/ProgramLaunch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using benchsupport::bootMilliseconds;
using benchsupport::median;
using benchsupport::run;
using benchsupport::valueAfter;

constexpr int kRuns = 5;
constexpr const char* kUnderXvfb = "KESTREL_APP_BENCH_UNDER_XVFB";

// Runs `command` through the shell and answers its standard output.
// Starts `command` and answers the milliseconds from just before the start
// to the first frame it reports (-1 when it reports none).
double firstFrame(const std::string& command) {
    double start = bootMilliseconds();
    double at = valueAfter(run(command + " 2>/dev/null"), "first-frame-at-ms ");
    return at < 0 ? -1 : at - start;
}

void report(const char* figure, double value, double reference, const char* unit, double aimRatio, double aimValue) {
    double ratio = reference > 0 ? value / reference : 0;
    bool met =
        value >= 0 && reference > 0 && (aimRatio <= 0 || ratio <= aimRatio) && (aimValue <= 0 || value <= aimValue);
    std::string aim;
    char buffer[64];
    if (aimRatio > 0) {
        std::snprintf(buffer, sizeof buffer, "<= %.1fx the reference", aimRatio);
        aim += buffer;
    }
    if (aimValue > 0) {
        std::snprintf(buffer, sizeof buffer, "%s<= %.0f %s", aim.empty() ? "" : ", ", aimValue, unit);
        aim += buffer;
    }
    std::printf("%-44s %8.1f %s  reference %8.1f %s  ratio %5.2f  aim %s  %s\n", figure, value, unit, reference, unit,
                ratio, aim.c_str(), met ? "met" : "NOT met");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = benchsupport::rerunUnderXvfb(kUnderXvfb, argc, argv)) return *status;

    char home[] = "/tmp/kestrel-app-bench-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string h = home;
    benchsupport::useHome(h);
    benchsupport::setApplicationEnvironment();

    auto server = benchsupport::startDevServer(KESTREL_DEVSERVER_PROGRAM, h + "/server.log");
    if (!server) {
        std::fprintf(stderr, "app_bench: the development server did not start\n");
        return 1;
    }
    std::string program = std::string("'") + KESTREL_RADIO_PROGRAM + "'";

    // The stored lists: one run to the home screen.
    int status = 0;
    run("KESTREL_SCREENSHOT_DIR='" + h + "' KESTREL_SCREENSHOT_WAIT=30 " + program + " > /dev/null 2>&1", &status);
    if (status != 0) std::fprintf(stderr, "app_bench: the run that fills the stores ended with status %d\n", status);

    std::string bare = std::string("'") + KESTREL_BARE_WINDOW_PROGRAM + "'";

    // Second launch: the stored lists, the side panel.
    std::vector<double> app, reference;
    for (int i = 0; i < kRuns; ++i) {
        app.push_back(firstFrame("KESTREL_BENCH_REPORT=first-frame:panel " + program));
        reference.push_back(firstFrame("KESTREL_BENCH_REPORT=first-frame " + bare));
    }
    double secondLaunch = median(app), bareFrame = median(reference);
    report("first frame, second launch (median of 5)", secondLaunch, bareFrame, "ms", 2.0, 0);
    report("  the same against 300 ms (an idle machine's)", secondLaunch, bareFrame, "ms", 0, 300);

    // First launch: a fresh home each time, the loading screen.
    app.clear();
    reference.clear();
    for (int i = 0; i < kRuns; ++i) {
        std::string fresh = h + "/first" + std::to_string(i);
        run("mkdir -p -m 700 '" + fresh + "/config' '" + fresh + "/cache' '" + fresh + "/data'");
        app.push_back(firstFrame("XDG_CONFIG_HOME='" + fresh + "/config' XDG_CACHE_HOME='" + fresh +
                                 "/cache' XDG_DATA_HOME='" + fresh + "/data' KESTREL_BENCH_REPORT=first-frame " +
                                 program));
        reference.push_back(firstFrame("KESTREL_BENCH_REPORT=first-frame " + bare));
    }
    report("first frame, first launch (median of 5)", median(app), median(reference), "ms", 1.5, 0);

    // Memory while the stream plays.
    std::string out = run("KESTREL_BENCH_REPORT=rss:10 " + program + " 2>/dev/null");
    double rss = valueAfter(out, "rss-kb ") / 1024;
    double playing = valueAfter(out, "playing ");
    double bareRss = valueAfter(run("KESTREL_BENCH_REPORT=rss:10 " + bare + " 2>/dev/null"), "rss-kb ") / 1024;
    report(playing == 1 ? "VmRSS 10 s into playing the stream" : "VmRSS 10 s in, the stream NOT playing", rss, bareRss,
           "MB", 0, 80);

    benchsupport::stop(*server);
    run("rm -rf '" + h + "'");
    return 0;
}
