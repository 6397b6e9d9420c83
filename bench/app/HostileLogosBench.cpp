// app_hostile_logos_bench: kestrel-radio's memory and its answer while its
// radio list shows pictures made to cost, against the same run with
// ordinary pictures, from one run. It runs itself again under
// `xvfb-run -a`, serves the development server's files with a fixture web
// server in this process, the radio listing answered with 20 radios whose
// logos (/media/radio-N.png) are either the development server's own logo
// (the ordinary run) or twenty hostile pictures of every kind (thin PNGs,
// chunks declaring more than the file holds, text chunks, padded
// progressive and CMYK JPEGs, large PNGs; tests/platform/gfx's
// HostilePictures). Each run starts kestrel-radio in a fresh home and
// prints:
//   - the peak resident size of the program and its descendants, sampled
//     every 50 ms until every logo was asked for and 10 s more, and its
//     difference to the ordinary run's (aim: at most 100 MB);
//   - the resident size after a settle of kSettleSeconds with the list
//     still shown (at least what leaving it leaves), over the ordinary
//     run's (aim: at most 20 MB);
//   - the answer of its main loop while the logos decode: a second launch
//     (`kestrel-radio --raise`, the window brought forward, as a click on
//     the desktop's launcher does) made right after the first logo was
//     asked for, timed until the running instance took it over (aim: at
//     most 1 s).
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ProgramLaunch.h"
#include "bench/support/RadioListing.h"
#include "tests/platform/gfx/HostilePictures.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

using benchsupport::run;
using Answer = fixtureserver::FixtureServer::Answer;

constexpr const char* kUnderXvfb = "KESTREL_HOSTILE_LOGOS_BENCH_UNDER_XVFB";
constexpr int kRadios = 20;
constexpr double kAimPeakMB = 100;
constexpr double kAimAfterMB = 20;
constexpr double kAimAnswerSeconds = 1;
constexpr double kSettleSeconds = 30;

std::string asString(const hostile::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<std::string> hostileLogos() {
    const hostile::Bytes flat64 = hostile::flatPNG(64, 64, 0x4080c0ff);
    const hostile::Bytes fullColour =
        hostile::jpeg(4096, 4096, {.progressive = true, .fullChroma = true, .quality = 30});
    std::vector<hostile::Bytes> kinds{
        hostile::flatPNG(16, 1000000, 0x4080c0ff),
        hostile::flatPNG(1000000, 16, 0x4080c0ff),
        hostile::pngDeclaringChunk("sCAL", 0x7fffffff),
        hostile::pngDeclaringChunk("tEXt", 470000000, 508),
        hostile::pngDeclaringChunk("zTXt", 0x7fffffff),
        hostile::withTextChunks(flat64, 100, 7900000, true),
        hostile::withTextChunks(flat64, 20, 1000000, false),
        hostile::paddedJPEG(fullColour, fullColour.size() + 150 * 1024),
        hostile::jpeg(4096, 4096, {.progressive = true, .cmyk = true, .quality = 30}),
        hostile::flatPNG(4096, 4096, 0x4080c0ff),
        hostile::flatPNG(4096, 4096, 0x4080c0ff, {.interlaced = true}),
        hostile::paddedPNG(4096, 4096),
        hostile::flatPNG(10000, 10000, 0xffffffff, {.bitDepth = 1, .colourType = 0}),
        hostile::manyScanJPEG(4096, 4096),
    };
    std::vector<std::string> logos;
    for (int i = 0; i < kRadios; ++i) logos.push_back(asString(kinds[i % kinds.size()]));
    return logos;
}

struct Figures {
    double peakMB = -1;
    double afterMB = -1;
    double answerSeconds = -1;
    int logosAsked = 0;
};

int logosAsked(const fixtureserver::FixtureServer& server) {
    int count = 0;
    for (const auto& request : server.requests())
        if (request.path.rfind("/media/radio-", 0) == 0) ++count;
    return count;
}

double residentMB(long pid) {
    benchsupport::ProgramMemory m = benchsupport::memoryOf(pid);
    return m.application.residentMB + m.web.residentMB + m.network.residentMB;
}

Figures runWith(fixtureserver::FixtureServer& server, const std::string& program,
                const std::vector<std::string>& logos) {
    server.clearAnswers();
    server.clearRequests();
    // The listing names its logos by whole addresses, as the service does.
    std::string listing = benchsupport::radiosAnswer(kRadios);
    const std::string relative = R"("media":"/media/)";
    const std::string whole = R"("media":")" + server.baseURL() + "/media/";
    for (auto at = listing.find(relative); at != std::string::npos; at = listing.find(relative, at + whole.size()))
        listing.replace(at, relative.size(), whole);
    server.answer("/radio/api/get_radio.json/", Answer{.contentType = "application/json", .body = std::move(listing)});
    for (int i = 0; i < kRadios; ++i)
        server.answer("/media/radio-" + std::to_string(i + 1) + ".png",
                      Answer{.contentType = "image/png", .body = logos[static_cast<std::size_t>(i)]});
    char name[] = "/tmp/kestrel-hostile-logos-XXXXXX";
    if (!mkdtemp(name)) return {};
    const std::string home = name;
    benchsupport::useHome(home);

    Figures figures;
    {
        benchsupport::HeldProgram radio(program + " 2>/dev/null");
        using Clock = std::chrono::steady_clock;
        const auto begin = Clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
        std::thread answer;
        double allAskedAt = -1;
        while (seconds() < 90) {
            figures.peakMB = std::max(figures.peakMB, residentMB(radio.pid()));
            int asked = logosAsked(server);
            if (asked > 0 && !answer.joinable()) {
                answer = std::thread([&] {
                    int status = -1;
                    const auto start = Clock::now();
                    run("KESTREL_BENCH_REPORT=hand-over " + program + " --raise >/dev/null 2>&1", &status);
                    if (status == 0)
                        figures.answerSeconds = std::chrono::duration<double>(Clock::now() - start).count();
                });
            }
            if (asked >= kRadios && allAskedAt < 0) allAskedAt = seconds();
            if (allAskedAt >= 0 && seconds() - allAskedAt > 10) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        figures.logosAsked = logosAsked(server);
        const double settleEnd = seconds() + kSettleSeconds;
        while (seconds() < settleEnd) {
            figures.peakMB = std::max(figures.peakMB, residentMB(radio.pid()));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        figures.afterMB = residentMB(radio.pid());
        if (answer.joinable()) answer.join();
        kill(static_cast<pid_t>(radio.pid()), SIGTERM);
        radio.finish(20);
    }
    run("rm -rf '" + home + "'");
    return figures;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
    if (auto status = benchsupport::rerunUnderXvfb(kUnderXvfb, argc, argv)) return *status;
    benchsupport::setApplicationEnvironment();
    fixtureserver::FixtureServer server(KESTREL_DEVSERVER_DATA);
    benchsupport::pointServicesAt(server.baseURL());
    const std::string program = std::string("'") + KESTREL_RADIO_PROGRAM + "'";

    std::ifstream logoFile(std::string(KESTREL_DEVSERVER_DATA) + "/media/radio-1.png", std::ios::binary);
    std::stringstream logo;
    logo << logoFile.rdbuf();
    const std::vector<std::string> ordinary(kRadios, logo.str());

    Figures base = runWith(server, program, ordinary);
    Figures hostileRun = runWith(server, program, hostileLogos());
    server.stop();

    std::printf("kestrel-radio, a list of %d radios, logos asked for: ordinary %d, hostile %d\n", kRadios,
                base.logosAsked, hostileRun.logosAsked);
    const double added = hostileRun.peakMB - base.peakMB;
    std::printf(
        "peak resident: ordinary %.0f MB, hostile %.0f MB, added %.0f MB (aim <= %.0f MB)  %s\n", base.peakMB,
        hostileRun.peakMB, added, kAimPeakMB,
        verdict(base.peakMB > 0 && hostileRun.peakMB > 0 && added <= kAimPeakMB && hostileRun.logosAsked >= kRadios));
    const double over = hostileRun.afterMB - base.afterMB;
    std::printf(
        "resident %.0f s after the logos, list shown: ordinary %.0f MB, hostile %.0f MB, over %.0f MB "
        "(aim <= %.0f MB)  %s\n",
        kSettleSeconds, base.afterMB, hostileRun.afterMB, over, kAimAfterMB,
        verdict(base.afterMB > 0 && hostileRun.afterMB > 0 && over <= kAimAfterMB));
    std::printf(
        "answer to a second launch while the logos decode: ordinary %.2f s, hostile %.2f s (aim <= %.0f s)  "
        "%s\n",
        base.answerSeconds, hostileRun.answerSeconds, kAimAnswerSeconds,
        verdict(hostileRun.answerSeconds >= 0 && hostileRun.answerSeconds <= kAimAnswerSeconds));
    return 0;
}
