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
//   - memory ten seconds into playing the development server's stream,
//     against bare_window's ten seconds after its first frame: resident
//     and private, of the program with every process it started (WebKit's
//     web and network processes, when there are any, told apart; aim: the
//     program's resident at most the bare window's + 45 MB).
// A first frame is timed from just before the program is started to the
// end of its first frame on the X server (GDK's frame clock "after-paint"
// of the frame that drew it), both on the boot-time clock.
// Each figure is measured in the configuration a person runs (GTK's
// settings left alone: the renderer the program chooses, the
// accessibility bus), then again with GTK told to draw with Cairo without
// GL and without the accessibility bus (GSK_RENDERER=cairo,
// GDK_DEBUG=gl-disable, GTK_A11Y=none, as the window host's tests run it),
// the bare window in the same configuration each time; with --gl, a third
// time with GTK's GL renderer asked for (GSK_RENDERER=gl). The sound goes
// to a fakesink in real time. With --memory, only the memory figures, each
// followed by what holds the application's resident memory (its largest
// mappings: the heap, other anonymous memory, each library and file).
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
    std::printf("%-58s %8.1f %s  reference %8.1f %s  ratio %5.2f  aim %s  %s\n", figure, value, unit, reference, unit,
                ratio, aim.c_str(), met ? "met" : "NOT met");
    std::fflush(stdout);
}

void reportMemory(const char* configuration, const benchsupport::ProgramMemory& app, double playing,
                  const benchsupport::ProgramMemory& bare) {
    std::string figure = std::string(playing == 1 ? "memory 10 s into playing" : "memory 10 s in, NOT playing") + " [" +
                         configuration + "]";
    double aim = bare.application.residentMB + 45;
    bool met = playing == 1 && app.application.processes > 0 && bare.application.processes > 0 &&
               app.application.residentMB <= aim;
    std::printf(
        "%-58s resident %6.1f MB private %6.1f MB (%d processes)  bare window %6.1f / %6.1f MB  "
        "aim resident <= bare + 45 MB (%.1f)  %s\n",
        figure.c_str(), app.application.residentMB, app.application.privateMB, app.application.processes,
        bare.application.residentMB, bare.application.privateMB, aim, met ? "met" : "NOT met");
    if (app.web.processes + app.network.processes > 0)
        std::printf("%-58s web process %6.1f / %6.1f MB, network process %6.1f / %6.1f MB (resident / private)\n", "",
                    app.web.residentMB, app.web.privateMB, app.network.residentMB, app.network.privateMB);
    std::fflush(stdout);
}

// Starts `command` with KESTREL_BENCH_REPORT=rss:10 and reads its memory
// when it reports; `playing` gets the figure after "playing " (-1 when none);
// `mappings`, when given, what holds the program's resident memory.
benchsupport::ProgramMemory memoryTenSecondsIn(const std::string& command, double* playing,
                                               std::vector<benchsupport::MappingShare>* mappings = nullptr) {
    benchsupport::HeldProgram program("KESTREL_BENCH_HOLD=1 KESTREL_BENCH_REPORT=rss:10 " + command + " 2>/dev/null");
    benchsupport::ProgramMemory memory;
    if (program.waitFor("rss-kb ", 90)) {
        memory = benchsupport::memoryOf(program.pid());
        if (mappings) *mappings = benchsupport::residentByMapping(program.pid(), 16);
    }
    if (playing) *playing = valueAfter(program.output(), "playing ");
    program.finish();
    return memory;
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
    benchsupport::setApplicationEnvironment(benchsupport::Configuration::Cairo);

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

    auto configurations = benchsupport::configurationsFor(argc, argv);
    bool memoryOnly = false;
    for (int i = 1; i < argc; ++i) memoryOnly = memoryOnly || std::strcmp(argv[i], "--memory") == 0;
    for (auto configuration : configurations) {
        benchsupport::setApplicationEnvironment(configuration);
        std::string name = benchsupport::nameOf(configuration);
        auto figure = [&](const char* text) { return std::string(text) + " [" + name + "]"; };

        if (memoryOnly) {
            double playing = -1;
            std::vector<benchsupport::MappingShare> mappings;
            auto appMemory = memoryTenSecondsIn(program, &playing, &mappings);
            auto bareMemory = memoryTenSecondsIn(bare, nullptr);
            reportMemory(name.c_str(), appMemory, playing, bareMemory);
            for (const auto& share : mappings)
                std::printf("    %-40s resident %6.1f MB  private %6.1f MB\n", share.name.c_str(), share.residentMB,
                            share.privateMB);
            std::fflush(stdout);
            continue;
        }

        // Second launch: the stored lists, the side panel.
        std::vector<double> app, reference;
        for (int i = 0; i < kRuns; ++i) {
            app.push_back(firstFrame("KESTREL_BENCH_REPORT=first-frame:panel " + program));
            reference.push_back(firstFrame("KESTREL_BENCH_REPORT=first-frame " + bare));
        }
        double secondLaunch = median(app), bareFrame = median(reference);
        report(figure("first frame, second launch (median of 5)").c_str(), secondLaunch, bareFrame, "ms", 2.0, 0);
        report(figure("  the same against 300 ms (an idle machine's)").c_str(), secondLaunch, bareFrame, "ms", 0, 300);

        // First launch: a fresh home each time, the loading screen.
        app.clear();
        reference.clear();
        for (int i = 0; i < kRuns; ++i) {
            std::string fresh = h + "/first-" + name + std::to_string(i);
            run("mkdir -p -m 700 '" + fresh + "/config' '" + fresh + "/cache' '" + fresh + "/data'");
            app.push_back(firstFrame("XDG_CONFIG_HOME='" + fresh + "/config' XDG_CACHE_HOME='" + fresh +
                                     "/cache' XDG_DATA_HOME='" + fresh + "/data' KESTREL_BENCH_REPORT=first-frame " +
                                     program));
            reference.push_back(firstFrame("KESTREL_BENCH_REPORT=first-frame " + bare));
        }
        report(figure("first frame, first launch (median of 5)").c_str(), median(app), median(reference), "ms", 1.5, 0);

        // Memory while the stream plays.
        double playing = -1;
        auto appMemory = memoryTenSecondsIn(program, &playing);
        auto bareMemory = memoryTenSecondsIn(bare, nullptr);
        reportMemory(name.c_str(), appMemory, playing, bareMemory);
        if (configuration == benchsupport::Configuration::Defaults)
            std::printf(
                "  (with GTK's defaults the bare window draws with GL, the application with the renderer it "
                "chose: Cairo unless GSK_RENDERER is set; the cairo line compares like with like)\n");
    }

    benchsupport::stop(*server);
    run("rm -rf '" + h + "'");
    return 0;
}
