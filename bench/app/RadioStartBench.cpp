// radio_start_bench: the longest turn of kestrel-radio's main loop while it
// starts over 100,000 stored radios, and its answer to second launches
// meanwhile. It runs itself again under `xvfb-run -a`, serves the
// development server's files with a fixture web server in this process
// (the radio list answered with N radios, about 22 MB for 100,000), and
// runs kestrel-radio with KESTREL_BENCH_REPORT=turns:2 in a fresh home:
//   1. first launch: the listing into a fresh store, the news instances
//      refused (500), so that the next start lists again;
//   2. a start over the stored radios that lists them again (the loading
//      screen, then the side panel made once the listing ends): the
//      instances still refused;
//   3. the same with the instances answered, which stores them;
//   4. a start with both lists stored and listed less than a day ago: the
//      side panel at once, no listing;
//   5. in a home of its own, a first launch with both lists answered (the
//      radios and the news instances listed into fresh stores), and no
//      GStreamer plug-in registry yet (GST_REGISTRY in the new home): the
//      first launch a person makes;
//   6. in that home, a start as 4 (both stored and listed today), the
//      GStreamer registry again absent (GST_REGISTRY at a new file): the
//      stream is prepared right after the first frame, while GStreamer
//      scans its plug-ins.
// The same starts over 3 radios, in homes of their own, are the
// reference: GTK's start, the window and the first frames cost what they
// cost whatever the store holds. The six starts over many radios and the
// six over 3 are made three times, in turn and each time in fresh homes,
// and each start prints the median of its three longest turns (launch
// included; the main thread's processor time, which a loaded machine
// lengthens less than wall time; one start alone moves by 20 ms and more
// from run to run) against the aim of 100 ms, and against the same median
// over 3 radios (aim: at most 1.25 times), each with "met" or "NOT met".
// During starts 2 and 4 a second launch (`kestrel-radio
// --raise`) is tried again and again from a thread once the program is the
// running instance: each must be taken over (the slowest hand-over and the
// refusals are printed; aim: none refused, each within a second).
//
//   radio_start_bench [radios]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ProgramLaunch.h"
#include "bench/support/RadioListing.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

using benchsupport::radiosAnswer;
using benchsupport::run;
using benchsupport::valueAfter;

constexpr const char* kUnderXvfb = "KESTREL_START_BENCH_UNDER_XVFB";
constexpr double kAimMilliseconds = 100;
// A start over many radios against the same start over a few: the launch
// and the frames cost the same whatever the store holds.
constexpr double kAimRatio = 1.25;
constexpr int kFewRadios = 3;
constexpr double kHandOverAimSeconds = 1;
// How many times each start is made: its median is printed.
constexpr int kRounds = 3;

// Second launches, one after the other, from a thread: each is a real
// `kestrel-radio --raise` that hands its argument to the running instance
// (KESTREL_BENCH_REPORT=hand-over: one that finds no running instance ends
// at once rather than becoming it).
struct SecondLaunches {
    std::atomic<bool> stop{false};
    std::atomic<int> launches{0}, refused{0};
    std::atomic<double> slowest{0};
    std::thread thread;

    void start(const std::string& program) {
        thread = std::thread([this, program] {
            while (!stop) {
                auto begin = std::chrono::steady_clock::now();
                int status = 0;
                std::string out = run("KESTREL_BENCH_REPORT=hand-over " + program + " --raise 2>&1", &status);
                double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                if (out.find("took over") != std::string::npos) {
                    slowest = std::max(slowest.load(), seconds);
                    ++launches;
                } else if (status != 4) {
                    ++refused;  // the running instance did not take the hand-over
                }
                usleep(100000);
            }
        });
    }
    void end() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

struct Figure {
    bool ok = false;
    double wall = -1, processor = -1;
    int launches = 0, refused = 0;
    double slowest = 0;
    bool launchedEachTime = true;  // every start took over at least one second launch
};

// One start of the program in the current home: its longest turn, and the
// second launches made meanwhile when asked.
Figure start(const std::string& program, bool secondLaunches, int radios) {
    SecondLaunches others;
    std::string out;
    FILE* pipe = popen(("KESTREL_BENCH_REPORT=turns:2 " + program + " 2>/dev/null").c_str(), "r");
    if (!pipe) return {};
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        // Second launches begin once the program is the running instance,
        // and end with its report.
        if (secondLaunches && std::string(line).starts_with("running")) others.start(program);
        if (std::string(line).starts_with("longest-turn-ms")) others.end();
        out += line;
    }
    int closed = pclose(pipe);
    int status = WIFEXITED(closed) ? WEXITSTATUS(closed) : -1;
    others.end();
    Figure figure;
    figure.wall = valueAfter(out, "longest-turn-ms ");
    figure.processor = valueAfter(out, "processor-ms ");
    figure.ok = status == 0 && figure.processor >= 0 && valueAfter(out, "radios ") == radios;
    if (!figure.ok) std::fprintf(stderr, "radio_start_bench: a start ended with status %d: %s\n", status, out.c_str());
    figure.launches = others.launches;
    figure.refused = others.refused;
    figure.slowest = others.slowest;
    return figure;
}

// The same start made several times: the median of its longest turns (wall
// and processor time each), every second launch made meanwhile.
Figure medianOf(const std::vector<Figure>& starts) {
    Figure figure;
    figure.ok = !starts.empty();
    std::vector<double> walls, processors;
    for (const Figure& start : starts) {
        figure.ok = figure.ok && start.ok;
        walls.push_back(start.wall);
        processors.push_back(start.processor);
        figure.launches += start.launches;
        figure.refused += start.refused;
        figure.slowest = std::max(figure.slowest, start.slowest);
        figure.launchedEachTime = figure.launchedEachTime && start.launches > 0;
    }
    figure.wall = benchsupport::median(walls);
    figure.processor = benchsupport::median(processors);
    return figure;
}

// The radio list's answer with `radios` radios, made once.
const std::string& answerOf(int radios) {
    static std::map<int, std::string> answers;
    auto found = answers.find(radios);
    if (found == answers.end()) found = answers.emplace(radios, radiosAnswer(radios)).first;
    return found->second;
}

// The four starts of the header in a fresh home, the radio list answered
// with `radios` radios.
std::vector<Figure> startsOver(fixtureserver::FixtureServer& server, const std::string& program, int radios) {
    char home[] = "/tmp/kestrel-start-bench-XXXXXX";
    if (!mkdtemp(home)) return {};
    std::string h = home;
    benchsupport::useHome(h);
    using Answer = fixtureserver::FixtureServer::Answer;
    server.clearAnswers();
    server.answer("/radio/api/get_radio.json/", Answer{.contentType = "application/json", .body = answerOf(radios)});
    server.answer("/actu/mobile/arbo/", Answer{.status = 500, .body = "refused"});
    std::vector<Figure> figures;
    figures.push_back(start(program, false, radios));
    figures.push_back(start(program, true, radios));
    server.clearAnswers();
    server.answer("/radio/api/get_radio.json/", Answer{.contentType = "application/json", .body = answerOf(radios)});
    figures.push_back(start(program, false, radios));
    figures.push_back(start(program, true, radios));
    run("rm -rf '" + h + "'");
    return figures;
}

// Starts 5 and 6 of the header, in a fresh home of their own.
std::vector<Figure> freshStartsOver(fixtureserver::FixtureServer& server, const std::string& program, int radios) {
    char home[] = "/tmp/kestrel-start-bench-XXXXXX";
    if (!mkdtemp(home)) return {};
    std::string h = home;
    benchsupport::useHome(h);
    const char* registrySetting = std::getenv("GST_REGISTRY");
    std::string registryBefore = registrySetting ? registrySetting : "";
    using Answer = fixtureserver::FixtureServer::Answer;
    server.clearAnswers();
    server.answer("/radio/api/get_radio.json/", Answer{.contentType = "application/json", .body = answerOf(radios)});
    std::vector<Figure> figures;
    setenv("GST_REGISTRY", (h + "/cache/first-registry.bin").c_str(), 1);
    figures.push_back(start(program, false, radios));
    setenv("GST_REGISTRY", (h + "/cache/second-registry.bin").c_str(), 1);
    figures.push_back(start(program, false, radios));
    if (registrySetting)
        setenv("GST_REGISTRY", registryBefore.c_str(), 1);
    else
        unsetenv("GST_REGISTRY");
    run("rm -rf '" + h + "'");
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = benchsupport::rerunUnderXvfb(kUnderXvfb, argc, argv)) return *status;
    int radios = argc > 1 ? std::atoi(argv[1]) : 100000;
    benchsupport::setApplicationEnvironment();

    fixtureserver::FixtureServer server(KESTREL_DEVSERVER_DATA);
    benchsupport::pointServicesAt(server.baseURL());
    std::string program = std::string("'") + KESTREL_RADIO_PROGRAM + "'";

    // Each start's figures over the rounds, the starts over many radios and
    // over a few taken in turn, so that a slower moment of the machine
    // weighs on both.
    std::vector<std::vector<Figure>> manyStarts(6), fewStarts(6);
    for (int round = 0; round < kRounds; ++round) {
        std::vector<Figure> many = startsOver(server, program, radios);
        std::vector<Figure> few = startsOver(server, program, kFewRadios);
        std::vector<Figure> freshMany = freshStartsOver(server, program, radios);
        std::vector<Figure> freshFew = freshStartsOver(server, program, kFewRadios);
        if (many.size() != 4 || few.size() != 4 || freshMany.size() != 2 || freshFew.size() != 2) return 1;
        many.insert(many.end(), freshMany.begin(), freshMany.end());
        few.insert(few.end(), freshFew.begin(), freshFew.end());
        for (std::size_t i = 0; i < 6; ++i) {
            manyStarts[i].push_back(many[i]);
            fewStarts[i].push_back(few[i]);
        }
    }
    server.stop();
    std::vector<Figure> many, few;
    for (std::size_t i = 0; i < 6; ++i) {
        many.push_back(medianOf(manyStarts[i]));
        few.push_back(medianOf(fewStarts[i]));
    }

    static const char* const names[] = {"1. first launch, listing into a fresh store",
                                        "2. stored radios, listed again",
                                        "3. the same, the news instances stored",
                                        "4. both stored and listed today: no listing",
                                        "5. first launch, both lists, no GStreamer registry",
                                        "6. as 4, no GStreamer registry"};
    std::printf(
        "kestrel-radio starts over %d stored radios, against the same over %d (the longest turn of the "
        "main loop, launch included, in the main thread's processor time; wall time in brackets; the "
        "median of %d starts each)\n",
        radios, kFewRadios, kRounds);
    bool ok = true;
    for (std::size_t i = 0; i < many.size(); ++i) {
        const Figure& m = many[i];
        const Figure& f = few[i];
        ok = ok && m.ok && f.ok;
        double ratio = f.processor > 0 ? m.processor / f.processor : 0;
        std::printf("%-50s %5.0f ms (%5.0f)  over %d: %5.0f ms (%5.0f)  ratio %4.2f  aim <= %.0f ms  %s\n", names[i],
                    m.processor, m.wall, kFewRadios, f.processor, f.wall, ratio, kAimMilliseconds,
                    m.ok && m.processor <= kAimMilliseconds ? "met" : "NOT met");
        std::printf("%-50s aim <= %.2fx the start over %d (what the store's size adds)  %s\n", "", kAimRatio,
                    kFewRadios, m.ok && f.ok && ratio <= kAimRatio ? "met" : "NOT met");
        if (i == 1 || i == 3) {
            bool met = m.refused == 0 && m.launchedEachTime && m.slowest <= kHandOverAimSeconds;
            std::printf(
                "%-50s second launches over %d starts: %d taken over, %d refused, slowest %.2f s  aim: some "
                "taken over in each start, none refused, each <= %.0f s  %s\n",
                "", kRounds, m.launches, m.refused, m.slowest, kHandOverAimSeconds, met ? "met" : "NOT met");
        }
    }
    std::fflush(stdout);
    return ok ? 0 : 1;
}
