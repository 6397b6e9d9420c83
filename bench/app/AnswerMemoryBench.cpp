// app_answer_memory_bench: the peak memory of kestrel-radio and kestrel-news
// answered with huge answers, each against the same program answered with a
// refusal (a 500 for every list), printed from one run. It runs itself again
// under `xvfb-run -a`, serves the development server's files with a fixture
// web server in this process, and runs each program in a fresh home until
// its start is over (KESTREL_SCREENSHOT_DIR with a short wait; it ends by
// itself), under GNU time for its largest resident size:
//   - a huge list at every list path (the radios' and the news instances'):
//     a JSON array of 60 MB of small objects, where the decoders read one
//     envelope object;
//   - kestrel-radio: a listing of 100,000 radios (an envelope of 22 MB),
//     the radios kept in memory afterwards.
// Each line gives the peak, the refused start's peak, what the answer added
// (their difference) against the pipeline's aim of 4 times the answer plus
// 8 MB, with "met" or "NOT met".
//
//   app_answer_memory_bench
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/ProgramLaunch.h"
#include "bench/support/RadioListing.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

using benchsupport::radiosAnswer;
using benchsupport::run;
using benchsupport::valueAfter;
using Answer = fixtureserver::FixtureServer::Answer;

constexpr const char* kUnderXvfb = "KESTREL_MEMORY_BENCH_UNDER_XVFB";
constexpr const char* kListPaths[] = {"/radio/api/get_radio.json/", "/actu/mobile/arbo/"};

std::string hugeList(std::size_t bytes) {
    std::string body = "[";
    body.reserve(bytes + 64);
    for (int i = 0; body.size() < bytes; ++i) {
        if (i > 0) body += ',';
        body += R"({"id":)" + std::to_string(i) + R"(,"title":"x"})";
    }
    body += ']';
    return body;
}

// The largest resident size, in MB, of one start of `program` in a fresh home.
double peakOfAStart(const std::string& program) {
    char home[] = "/tmp/kestrel-memory-bench-XXXXXX";
    if (!mkdtemp(home)) return -1;
    std::string h = home;
    for (const char* sub : {"/config", "/cache", "/data", "/run", "/shots"}) run("mkdir -p -m 700 '" + h + sub + "'");
    std::string environment = "XDG_CONFIG_HOME='" + h + "/config' XDG_CACHE_HOME='" + h + "/cache' XDG_DATA_HOME='" +
                              h + "/data' XDG_RUNTIME_DIR='" + h + "/run' KESTREL_SCREENSHOT_DIR='" + h +
                              "/shots' KESTREL_SCREENSHOT_WAIT=20 ";
    std::string out = run(environment + "/usr/bin/time -f 'max-rss-kb %M' " + program + " 2>&1 >/dev/null");
    run("rm -rf '" + h + "'");
    double kilobytes = valueAfter(out, "max-rss-kb ");
    return kilobytes < 0 ? -1 : kilobytes / 1024;
}

void report(const char* figure, double peak, double reference, double answerMB) {
    double added = peak - reference;
    double aim = 4 * answerMB + 8;
    bool met = peak > 0 && reference > 0 && added <= aim;
    std::printf("%-52s peak %6.0f MB  refused start %5.0f MB  added %6.0f MB  answer %4.0f MB  aim <= %4.0f MB  %s\n",
                figure, peak, reference, added, answerMB, aim, met ? "met" : "NOT met");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = benchsupport::rerunUnderXvfb(kUnderXvfb, argv[0])) return *status;
    (void)argc;
    benchsupport::setApplicationEnvironment();
    fixtureserver::FixtureServer server(KESTREL_DEVSERVER_DATA);
    benchsupport::pointServicesAt(server.baseURL());
    const std::string radio = std::string("'") + KESTREL_RADIO_PROGRAM + "'";
    const std::string news = std::string("'") + KESTREL_NEWS_PROGRAM + "'";

    auto answerEveryList = [&](const Answer& answer) {
        server.clearAnswers();
        for (const char* path : kListPaths) server.answer(path, answer);
    };
    answerEveryList(Answer{.status = 500, .body = "refused"});
    double radioReference = peakOfAStart(radio);
    double newsReference = peakOfAStart(news);

    std::string list = hugeList(60u * 1024 * 1024);
    double listMB = static_cast<double>(list.size()) / (1024 * 1024);
    answerEveryList(Answer{.contentType = "application/json", .body = std::move(list)});
    report("kestrel-radio, a huge list at every list path", peakOfAStart(radio), radioReference, listMB);
    report("kestrel-news, a huge list at every list path", peakOfAStart(news), newsReference, listMB);

    std::string listing = radiosAnswer(100000);
    double listingMB = static_cast<double>(listing.size()) / (1024 * 1024);
    answerEveryList(Answer{.status = 500, .body = "refused"});
    server.answer("/radio/api/get_radio.json/", Answer{.contentType = "application/json", .body = std::move(listing)});
    report("kestrel-radio, a listing of 100,000 radios (kept)", peakOfAStart(radio), radioReference, listingMB);
    server.stop();
    return 0;
}
