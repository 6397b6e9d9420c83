// app_answer_memory_bench: the peak memory of kestrel-radio and kestrel-news
// answered with huge answers, each against the same program's start without
// them, printed from one run. It runs itself again under `xvfb-run -a`,
// serves the development server's files with a fixture web server in this
// process, and runs each program until its start is over
// (KESTREL_SCREENSHOT_DIR with a short wait; it ends by itself), under GNU
// time for its largest resident size:
//   - answers of the right shape where one object or one page is read, each
//     holding 100,000 items, in a fresh home, against a start with the
//     development server's own answers: kestrel-radio's current track and
//     current show (every radio's; the radio plays its first radio for 15 s),
//     kestrel-news's news page of 15;
//   - a huge list at every list path: a JSON array of 60 MB of small
//     objects, where the decoders read one envelope object, at every path
//     the program asked for in a start with the development server's
//     answers (pictures and streams aside), in a home that start filled
//     (its stored radios ask for their current track and show too),
//     against the same home's start with every list refused (a 500);
//   - the listings: kestrel-radio's of 100,000 radios (an envelope of
//     22 MB), the radios kept in memory afterwards, in a fresh home, against
//     a fresh home's start with the lists refused; kestrel-news's listing
//     of instances holding 100,000 themas (an envelope of 7 MB), in a fresh
//     home, against a fresh home's start with the development server's own
//     answers (two instances, five themas).
// Each line gives the peak, the reference start's peak, what the answer
// added (their difference) against the pipeline's aim of 4 times the answer
// plus 8 MB, with "met" or "NOT met" ("NOT met" too when the program never
// asked for the answer).
//
//   app_answer_memory_bench [listing]   ("listing": the listings' lines only)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/support/ProgramLaunch.h"
#include "bench/support/RadioListing.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

using benchsupport::radiosAnswer;
using benchsupport::run;
using benchsupport::valueAfter;
using Answer = fixtureserver::FixtureServer::Answer;

constexpr const char* kUnderXvfb = "KESTREL_MEMORY_BENCH_UNDER_XVFB";
constexpr const char* kListingPaths[] = {"/radio/api/get_radio.json/", "/actu/mobile/arbo/"};
constexpr int kHugeItems = 100000;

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

// The service's envelope holding `count` items made by `item`, under
// root_tab's `key` (under its "data" when `paged`, as the news pages are).
std::string envelopeOf(const char* key, bool paged, int count, const std::function<std::string(int)>& item) {
    std::string body = R"({"errno_tab":{"sess":{"errno":1,"msg":""}},"root_tab":{")" + std::string(key) + "\":";
    body += paged ? R"({"count":)" + std::to_string(count) + R"(,"data":[)" : "[";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) body += ',';
        body += item(i);
    }
    body += paged ? "]}}}" : "]}}";
    return body;
}

std::string trackItem(int i) {
    std::string n = std::to_string(i);
    return R"({"model":"radio_event","id_type":)" + n + R"(,"id_radio":1,"title":"Track )" + n +
           R"(","artist":"Lena Sorel","album":"Daybreak","duration":240,"date_created":"2014-05-02 10:00:00",)" +
           R"("date_end":"2030-01-01 00:00:00","c_origine":"playlist","id_radio_event":)" + n + "}";
}

std::string showItem(int i) {
    std::string n = std::to_string(i);
    return R"({"model":"emission","id_type":)" + n + R"(,"name":"Show )" + n +
           R"(","resum":"De la musique et des nouvelles.","id_radio":1})";
}

std::string articleItem(int i) {
    std::string n = std::to_string(i);
    return R"({"model":"article","id_type":)" + n + R"(,"titre":"Article )" + n +
           R"(","aresum":"Trois jours de concerts.","login":"La rédaction","published_date":"2015-06-01 10:00:00",)" +
           R"("id_thema":10,"id_world_index":501,"nom_world":"Festivals","is_liked":0})";
}

// The news service's listing of one instance (the development server's
// first, its hosts this machine's) holding `count` themas.
std::string themasAnswer(int count) {
    std::string body =
        R"({"errno_tab":{"sess":{"errno":1,"msg":"ok"}},"root_tab":{"instances":{"1":{"model":"instance",)"
        R"("id_type":1,"name":"Brivo Actu","sub_domain":"127","domain":"0.0.1","media_sub_domain":"127",)"
        R"("media_domain":"0.0.1","ambient_color":"#8AB824","items":[)";
    for (int i = 1; i <= count; ++i) {
        if (i > 1) body += ',';
        std::string n = std::to_string(i);
        body += R"({"model":"thema","id_type":)" + n + R"(,"name":"Thème )" + n + R"(","order":)" + n + "}";
    }
    body += "]}}}}";
    return body;
}

struct Home {
    std::string path;
    Home() {
        char name[] = "/tmp/kestrel-memory-bench-XXXXXX";
        if (mkdtemp(name)) path = name;
        for (const char* sub : {"/config", "/cache", "/data", "/run", "/shots"})
            run("mkdir -p -m 700 '" + path + sub + "'");
    }
    ~Home() {
        if (!path.empty()) run("rm -rf '" + path + "'");
    }
    Home(const Home&) = delete;
    Home& operator=(const Home&) = delete;
};

// The largest resident size, in MB, of one start of `program` in `home`
// (a fresh one when none is given). `playing`: kestrel-radio plays its first
// radio once the home screen shows and ends 15 s into playing
// (KESTREL_BENCH_REPORT=rss:15), so that its player reads the current track
// too and the reads are over; otherwise the program ends once its start is.
double peakOfAStart(const std::string& program, const Home* home = nullptr, bool playing = false) {
    Home fresh;
    const std::string& h = home ? home->path : fresh.path;
    std::string environment = "XDG_CONFIG_HOME='" + h + "/config' XDG_CACHE_HOME='" + h + "/cache' XDG_DATA_HOME='" +
                              h + "/data' XDG_RUNTIME_DIR='" + h + "/run' ";
    environment += playing ? "KESTREL_BENCH_REPORT=rss:15 "
                           : "KESTREL_SCREENSHOT_DIR='" + h + "/shots' KESTREL_SCREENSHOT_WAIT=20 ";
    std::string out = run(environment + "/usr/bin/time -f 'max-rss-kb %M' " + program + " 2>&1 >/dev/null");
    double kilobytes = valueAfter(out, "max-rss-kb ");
    return kilobytes < 0 ? -1 : kilobytes / 1024;
}

void report(const std::string& figure, double peak, double reference, double answerMB, bool asked = true) {
    double added = peak - reference;
    double aim = 4 * answerMB + 8;
    bool met = asked && peak > 0 && reference > 0 && added <= aim;
    std::printf("%-60s peak %6.0f MB  reference %5.0f MB  added %6.0f MB  answer %4.0f MB  aim <= %4.0f MB  %s%s\n",
                figure.c_str(), peak, reference, added, answerMB, aim, met ? "met" : "NOT met",
                asked ? "" : " (never asked for)");
    std::fflush(stdout);
}

// An answer of `body` as JSON, the text held once for every path it answers.
fixtureserver::FixtureServer::Handler jsonAnswer(std::string body) {
    auto shared = std::make_shared<const std::string>(std::move(body));
    return [shared](const fixtureserver::FixtureServer::Request&) {
        return Answer{.contentType = "application/json", .body = *shared};
    };
}

double megabytes(const std::string& text) { return static_cast<double>(text.size()) / (1024 * 1024); }

// Whether the server was asked for a path starting with `prefix` since it was last cleared.
bool asked(const fixtureserver::FixtureServer& server, const std::string& prefix) {
    for (const auto& request : server.requests())
        if (request.path.rfind(prefix, 0) == 0) return true;
    return false;
}

// The paths of the JSON answers the program asked for (pictures, streams
// and the site's pages aside).
std::set<std::string> listPathsAsked(const fixtureserver::FixtureServer& server) {
    std::set<std::string> paths;
    for (const auto& request : server.requests()) {
        const std::string& p = request.path;
        if (p.rfind("/media/", 0) == 0 || p.rfind("/streams/", 0) == 0) continue;
        auto dot = p.rfind('.');
        std::string extension = dot == std::string::npos ? "" : p.substr(dot);
        if (extension == ".png" || extension == ".jpg" || extension == ".mp3" || extension == ".webm" ||
            extension == ".html" || extension == ".css")
            continue;
        paths.insert(p);
    }
    return paths;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = benchsupport::rerunUnderXvfb(kUnderXvfb, argc, argv)) return *status;
    bool listingOnly = argc > 1 && std::string(argv[1]) == "listing";
    benchsupport::setApplicationEnvironment();
    fixtureserver::FixtureServer server(KESTREL_DEVSERVER_DATA);
    benchsupport::pointServicesAt(server.baseURL());
    const std::string radio = std::string("'") + KESTREL_RADIO_PROGRAM + "'";
    const std::string news = std::string("'") + KESTREL_NEWS_PROGRAM + "'";
    const Answer refused{.status = 500, .body = "refused"};

    if (!listingOnly) {
        // Answers of the right shape, 100,000 items where one object or one page is read.
        server.clearAnswers();
        double radioServed = peakOfAStart(radio, nullptr, true);
        double newsServed = peakOfAStart(news);
        struct Shaped {
            const char* figure;
            const std::string* program;
            double reference;
            std::vector<std::string> paths;
            std::string body;
        };
        std::vector<Shaped> shaped{
            {"kestrel-radio, a current track of 100,000 items",
             &radio,
             radioServed,
             {"/radio/api/current_track/1.json", "/radio/api/current_track/2.json", "/radio/api/current_track/3.json"},
             envelopeOf("events", false, kHugeItems, trackItem)},
            {"kestrel-radio, a current show of 100,000 items",
             &radio,
             radioServed,
             {"/radio/api/current_show/1.json", "/radio/api/current_show/2.json", "/radio/api/current_show/3.json"},
             envelopeOf("emissions", false, kHugeItems, showItem)},
            {"kestrel-news, a news page of 15 answered with 100,000 items",
             &news,
             newsServed,
             {"/actu/mobile/get_fil.json"},
             envelopeOf("articles", true, kHugeItems, articleItem)},
        };
        for (Shaped& s : shaped) {
            server.clearAnswers();
            server.clearRequests();
            double answerMB = megabytes(s.body);
            auto answer = jsonAnswer(std::move(s.body));
            for (const std::string& path : s.paths) server.answer(path, answer);
            double peak = peakOfAStart(*s.program, nullptr, s.program == &radio);
            bool wasAsked = false;
            for (const std::string& path : s.paths) wasAsked = wasAsked || asked(server, path);
            report(s.figure, peak, s.reference, answerMB, wasAsked);
        }

        // A huge list at every list path, in a home a start filled.
        std::string list = hugeList(60u * 1024 * 1024);
        double listMB = megabytes(list);
        for (const std::string* program : {&radio, &news}) {
            Home filled;
            server.clearAnswers();
            server.clearRequests();
            peakOfAStart(*program, &filled);
            std::set<std::string> paths = listPathsAsked(server);
            for (const char* path : kListingPaths) paths.insert(path);
            for (const std::string& path : paths) server.answer(path, refused);
            double reference = peakOfAStart(*program, &filled);
            auto huge = jsonAnswer(list);
            for (const std::string& path : paths) server.answer(path, huge);
            server.clearRequests();
            double peak = peakOfAStart(*program, &filled);
            int askedFor = 0;
            for (const std::string& path : paths) askedFor += asked(server, path) ? 1 : 0;
            std::string figure = std::string(program == &radio ? "kestrel-radio" : "kestrel-news") +
                                 ", a huge list at every list path (" + std::to_string(askedFor) + " of " +
                                 std::to_string(paths.size()) + " asked)";
            report(figure, peak, reference, listMB, askedFor > 0);
        }
    }

    // A listing of 100,000 radios, kept.
    server.clearAnswers();
    for (const char* path : kListingPaths) server.answer(path, refused);
    double radioRefused = peakOfAStart(radio);
    std::string listing = radiosAnswer(kHugeItems);
    double listingMB = megabytes(listing);
    server.answer("/radio/api/get_radio.json/", Answer{.contentType = "application/json", .body = std::move(listing)});
    report("kestrel-radio, a listing of 100,000 radios (kept)", peakOfAStart(radio), radioRefused, listingMB);

    // A listing of instances holding 100,000 themas.
    server.clearAnswers();
    double newsStart = peakOfAStart(news);
    std::string themas = themasAnswer(kHugeItems);
    double themasMB = megabytes(themas);
    server.answer("/actu/mobile/arbo/", jsonAnswer(std::move(themas)));
    server.clearRequests();
    double themasPeak = peakOfAStart(news);
    report("kestrel-news, a listing of instances with 100,000 themas", themasPeak, newsStart, themasMB,
           asked(server, "/actu/mobile/arbo/"));
    server.stop();
    return 0;
}
