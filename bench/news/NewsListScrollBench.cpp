// The article list screen scrolled, from one run: BCListArticlesViewController
// as its scenario shows it ("stored:N": the development server's first news
// instance, served in process, a thema of its own holding N stored articles),
// 1,000 then 100, in the headless host on a phone at scale 2; the list's
// update is asked of a host that refuses the connection, so the stored
// articles stay its rows. The first 80 rows are scrolled through in 45-point
// steps, each step moving the table and drawing the window. Prints the
// median milliseconds per step for each length and the ratio of 1,000 to 100
// (aim: at most 1.2: a step costs what the visible rows cost, however long
// the list). NEWS_BENCH_LIST_MANY sets the long list's length;
// NEWS_BENCH_LIST_PNG=prefix writes each list's last frame. The failed
// update's HUD stays drawn over both lists alike.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/articles/BCListArticlesViewController.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TemporaryHome.h"
#include "tools/devserver/DevServerPresent.h"
#include "tools/devserver/DevServerRoutes.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

constexpr double kStep = 45;
constexpr int kRowsScrolled = 80;

struct Run {
    double medianMs = 0;
    int steps = 0;
    long rows = 0;
};

Run scrollList(const std::string& serverURL, int count) {
    ui::HeadlessHost host;
    const scenarios::ScreenScenario* scenario = scenarios::find("BCListArticlesViewController");
    std::string error = "no scenario registered";
    scenarios::Scene scene;
    if (scenario)
        scene =
            scenarios::make(*scenario, {.state = "stored:" + std::to_string(count), .serverURL = serverURL}, &error);
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(scene.root);
    if (!navigation) {
        std::fprintf(stderr, "news_list_scroll_bench: %s\n", error.c_str());
        return {};
    }
    auto window = host.makeWindow(navigation);
    auto& loop = core::RunLoop::main();
    if (!loop.runUntil(
            [&] {
                host.layout();
                return scene.ready();
            },
            60))
        std::fprintf(stderr, "news_list_scroll_bench: the list of %d was not shown\n", count);
    host.finishAnimations();
    host.layout();
    auto list = navigation->viewControllers().empty()
                    ? nullptr
                    : std::dynamic_pointer_cast<BCListArticlesViewController>(navigation->viewControllers().back());
    if (!list) return {};
    auto table = list->tableView();
    Run run;
    run.rows = table->numberOfRowsInSection(0);
    gfx::Canvas canvas({375, 667}, 2);
    window->drawInto(canvas, window->bounds());  // warm the glyph and font caches
    std::vector<double> times;
    double end = std::min(table->maximumContentOffset().y, kRowsScrolled * BCListArticlesViewController::RowHeight);
    for (double y = 0;; y = std::min(end, y + kStep)) {
        auto start = std::chrono::steady_clock::now();
        table->setContentOffset({0, y});
        canvas.clear();
        window->drawInto(canvas, window->bounds());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (y >= end) break;
    }
    if (const char* path = std::getenv("NEWS_BENCH_LIST_PNG"))
        window->snapshotWindow()->writePNG(std::string(path) + "." + std::to_string(count) + ".png");
    std::sort(times.begin(), times.end());
    run.medianMs = times[times.size() / 2];
    run.steps = static_cast<int>(times.size());
    return run;
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("news_list_scroll_bench");
    core::ProgramEnd programEnd;
    core::RunLoop::main();  // this thread is the main thread
    testsupport::ScopedHome scopedHome("kestrel-news-scroll");
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    setenv("KESTREL_KEYCHAIN", "file", 1);

    // The development server in process: the news instance its list
    // shows is its first.
    testsupport::FixtureServer server(KESTREL_DEVSERVER_DATA);
    devserver::installAll(server, KESTREL_DEVSERVER_DATA, "", devserver::startMoment());

    // NEWS_BENCH_LIST_MANY sets the long list's length (1,000 by default).
    const char* manyText = std::getenv("NEWS_BENCH_LIST_MANY");
    int many = manyText && std::atoi(manyText) > 1 ? std::atoi(manyText) : 1000;
    // A first pass over each warms the process (allocator, glyph caches,
    // stored objects) for both alike; the second is measured.
    scrollList(server.baseURL(), many);
    scrollList(server.baseURL(), 100);
    Run large = scrollList(server.baseURL(), many);
    Run small = scrollList(server.baseURL(), 100);
    std::printf(
        "article list, %d articles (%ld rows: the articles after the header and the more cell): %.3f ms a step "
        "(median of %d steps of %.0f points)\n",
        many, large.rows, large.medianMs, large.steps, kStep);
    std::printf(
        "article list, 100 articles (%ld rows: the articles after the header and the more cell): %.3f ms a step "
        "(median of %d steps)\n",
        small.rows, small.medianMs, small.steps);
    double ratio = large.medianMs / small.medianMs;
    std::printf("ratio %d to 100: %.2f; aim: at most 1.2: %s\n", many, ratio, ratio <= 1.2 ? "met" : "NOT met");
    // The rows after the header article, and the more cell.
    return large.rows == many && small.rows == 100 ? 0 : 1;
}
