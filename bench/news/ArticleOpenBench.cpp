// news_article_bench: a tap on the first row of the news kit's article list
// to the article's text shown, the first time in a process and the next
// time, against the bare GTK 4 window's first frame (bare_window, built by
// bench/app) as the machine's reference of the moment. It runs itself again
// under `xvfb-run -a`, starts the development server on a free port and
// runs `kestrel-news` with KESTREL_BENCH_REPORT=article 5 times (a fresh
// home each time), printing the medians with their aims (the first article
// at most 1.5 s, the next at most 300 ms), "met" or "NOT met".
// GTK is told to draw without GL, as the window host's tests run it.
#include "bench/support/ProgramLaunch.h"

#include <sys/wait.h>
#include <unistd.h>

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
constexpr const char* kUnderXvfb = "KESTREL_ARTICLE_BENCH_UNDER_XVFB";

void report(const char* figure, double value, double reference, double aim) {
    bool met = value >= 0 && value <= aim;
    std::printf("%-40s %8.1f ms  reference %8.1f ms  ratio %5.2f  aim <= %.0f ms  %s\n", figure, value, reference,
                reference > 0 ? value / reference : 0.0, aim, met ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = benchsupport::rerunUnderXvfb(kUnderXvfb, argc, argv)) return *status;
    char home[] = "/tmp/kestrel-article-bench-XXXXXX";
    if (!mkdtemp(home)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string h = home;
    run("mkdir -p -m 700 '" + h + "/run'");
    setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
    setenv("GSK_RENDERER", "cairo", 1);
    setenv("GDK_DEBUG", "gl-disable", 1);
    setenv("GTK_A11Y", "none", 1);

    auto server = benchsupport::startDevServer(KESTREL_DEVSERVER_PROGRAM, h + "/server.log");
    if (!server) {
        std::fprintf(stderr, "news_article_bench: the development server did not start\n");
        return 1;
    }

    std::vector<double> first, next, reference;
    for (int i = 0; i < kRuns; ++i) {
        std::string fresh = h + "/home" + std::to_string(i);
        run("mkdir -p -m 700 '" + fresh + "/config' '" + fresh + "/cache' '" + fresh + "/data'");
        std::string out =
            run("XDG_CONFIG_HOME='" + fresh + "/config' XDG_CACHE_HOME='" + fresh + "/cache' XDG_DATA_HOME='" + fresh +
                "/data' KESTREL_BENCH_REPORT=article '" + KESTREL_NEWS_PROGRAM + "' 2>/dev/null");
        first.push_back(valueAfter(out, "article-first-ms "));
        next.push_back(valueAfter(out, "article-next-ms "));
        double start = bootMilliseconds();
        double at = valueAfter(
            run(std::string("KESTREL_BENCH_REPORT=first-frame '") + KESTREL_BARE_WINDOW_PROGRAM + "' 2>/dev/null"),
            "first-frame-at-ms ");
        reference.push_back(at < 0 ? -1 : at - start);
    }
    double bare = median(reference);
    report("first article, tap to text (median of 5)", median(first), bare, 1500);
    report("next article, tap to text (median of 5)", median(next), bare, 300);
    std::printf("(reference: the bare GTK 4 window's first frame, median of 5)\n");

    benchsupport::stop(*server);
    run("rm -rf '" + h + "'");
    return 0;
}
