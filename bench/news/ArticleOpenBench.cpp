// news_article_bench: a tap on the first row of the news kit's article list
// to the article's text shown, the first time in a process and the next
// time, against a bare WebKit view's first load of the same page
// (bare_webview, built beside it: the process's first web view, made and
// given the page at its window's first frame), and the news application's
// memory at rest. It runs itself again under `xvfb-run -a` (and a session
// bus), starts the development server on a free port and runs
// `kestrel-news` with KESTREL_BENCH_REPORT=article 5 times (a fresh home
// each time), each followed by bare_webview on the page that run showed,
// and bare_window (bench/app) ten seconds after its first frame. Printed,
// with "met" or "NOT met":
//   - the first article (median of 5) against the bare view's load (median
//     of 5; aim: at most 1.3x);
//   - the next article against the same (aim: at most 0.5x);
//   - the memory at rest (back on the list ten seconds after the second
//     article; median of 5): resident and private of the application, its
//     web and its network process apart, beside the bare window's.
// Each is measured in the configuration a person runs (GTK's settings left
// alone), then again with GTK told to draw with Cairo without GL and
// without the accessibility bus, as the window host's tests run it (and,
// with --gl, with GTK's GL renderer asked for). Then the frame rates of
// each configuration (median of 3 runs of KESTREL_BENCH_REPORT=frames: the
// home list scrolled, the side menu turning), which have no aim.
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

using benchsupport::median;
using benchsupport::run;
using benchsupport::valueAfter;

constexpr int kRuns = 5;
constexpr const char* kUnderXvfb = "KESTREL_ARTICLE_BENCH_UNDER_XVFB";

void report(const std::string& figure, double value, double reference, double aimRatio) {
    double ratio = value >= 0 && reference > 0 ? value / reference : -1;
    bool met = ratio >= 0 && ratio <= aimRatio;
    std::printf("%-52s %8.1f ms  bare web view %8.1f ms  ratio %5.2f  aim <= %.1fx  %s\n", figure.c_str(), value,
                reference, ratio, aimRatio, met ? "met" : "NOT met");
    std::fflush(stdout);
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

    auto server = benchsupport::startDevServer(KESTREL_DEVSERVER_PROGRAM, h + "/server.log");
    if (!server) {
        std::fprintf(stderr, "news_article_bench: the development server did not start\n");
        return 1;
    }

    auto configurations = benchsupport::configurationsFor(argc, argv);
    for (auto configuration : configurations) {
        benchsupport::setApplicationEnvironment(configuration);
        std::string name = benchsupport::nameOf(configuration);
        std::vector<double> first, next, bareView, appResident, appPrivate, webResident, webPrivate, networkResident,
            networkPrivate;
        for (int i = 0; i < kRuns; ++i) {
            std::string fresh = h + "/home-" + name + std::to_string(i);
            run("mkdir -p -m 700 '" + fresh + "/config' '" + fresh + "/cache' '" + fresh + "/data' '" + fresh +
                "/page'");
            {
                benchsupport::HeldProgram news("XDG_CONFIG_HOME='" + fresh + "/config' XDG_CACHE_HOME='" + fresh +
                                               "/cache' XDG_DATA_HOME='" + fresh + "/data' KESTREL_BENCH_PAGE_DIR='" +
                                               fresh + "/page' KESTREL_BENCH_HOLD=1 KESTREL_BENCH_REPORT=article '" +
                                               KESTREL_NEWS_PROGRAM + "' 2>/dev/null");
                if (news.waitFor("at-rest", 180)) {
                    auto memory = benchsupport::memoryOf(news.pid());
                    appResident.push_back(memory.application.residentMB);
                    appPrivate.push_back(memory.application.privateMB);
                    webResident.push_back(memory.web.residentMB);
                    webPrivate.push_back(memory.web.privateMB);
                    networkResident.push_back(memory.network.residentMB);
                    networkPrivate.push_back(memory.network.privateMB);
                }
                first.push_back(valueAfter(news.output(), "article-first-ms "));
                next.push_back(valueAfter(news.output(), "article-next-ms "));
                news.finish();
            }
            bareView.push_back(valueAfter(
                run("KESTREL_BENCH_PAGE_DIR='" + fresh + "/page' '" + KESTREL_BARE_WEBVIEW_PROGRAM + "' 2>/dev/null"),
                "page-text-ms "));
        }
        double bare = median(bareView);
        report("first article, tap to text (median of 5) [" + name + "]", median(first), bare, 1.3);
        report("next article, tap to text (median of 5) [" + name + "]", median(next), bare, 0.5);

        benchsupport::HeldProgram window(std::string("KESTREL_BENCH_HOLD=1 KESTREL_BENCH_REPORT=rss:10 '") +
                                         KESTREL_BARE_WINDOW_PROGRAM + "' 2>/dev/null");
        benchsupport::ProgramMemory bareMemory;
        if (window.waitFor("rss-kb ", 60)) bareMemory = benchsupport::memoryOf(window.pid());
        window.finish();
        std::printf(
            "%-52s resident %6.1f MB private %6.1f MB; web process %6.1f / %6.1f MB, network process "
            "%6.1f / %6.1f MB; bare window %6.1f / %6.1f MB\n",
            ("news at rest after two articles (median of 5) [" + name + "]").c_str(), median(appResident),
            median(appPrivate), median(webResident), median(webPrivate), median(networkResident),
            median(networkPrivate), bareMemory.application.residentMB, bareMemory.application.privateMB);
        std::fflush(stdout);
    }
    std::printf(
        "(the bare web view: the process's first web view, made and given the same page at its window's "
        "first frame)\n");

    // The frame rates, each configuration's (no aim: they tell the
    // renderers apart).
    for (auto configuration : configurations) {
        benchsupport::setApplicationEnvironment(configuration);
        std::vector<double> scroll, menu;
        for (int i = 0; i < 3; ++i) {
            std::string fresh = h + "/frames-" + benchsupport::nameOf(configuration) + std::to_string(i);
            run("mkdir -p -m 700 '" + fresh + "/config' '" + fresh + "/cache' '" + fresh + "/data'");
            std::string out =
                run("XDG_CONFIG_HOME='" + fresh + "/config' XDG_CACHE_HOME='" + fresh + "/cache' XDG_DATA_HOME='" +
                    fresh + "/data' KESTREL_BENCH_REPORT=frames '" + KESTREL_NEWS_PROGRAM + "' 2>/dev/null");
            scroll.push_back(valueAfter(out, "scroll-fps "));
            menu.push_back(valueAfter(out, "menu-fps "));
        }
        std::printf("%-52s list scrolled %5.1f frames/s, side menu turning %5.1f frames/s\n",
                    (std::string("frame rate (median of 3) [") + benchsupport::nameOf(configuration) + "]").c_str(),
                    median(scroll), median(menu));
        std::fflush(stdout);
    }

    benchsupport::stop(*server);
    run("rm -rf '" + h + "'");
    return 0;
}
