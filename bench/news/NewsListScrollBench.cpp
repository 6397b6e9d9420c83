// The article list screen scrolled, from one run: BCListArticlesViewController
// over a thema whose store holds 1,000 articles, then 100, in the headless
// host on a phone at scale 2; the list's update from the web service fails
// (HTTP 500), so the stored articles stay its rows. The first 80 rows are
// scrolled through in 45-point steps, each step moving the table and drawing
// the window. Prints the median milliseconds per step for each length and
// the ratio of 1,000 to 100 (aim: at most 1.2: a step costs what the visible
// rows cost, however long the list). NEWS_BENCH_LIST_MANY sets the long
// list's length; NEWS_BENCH_LIST_PNG=prefix writes each list's last frame.
// The failed update's HUD stays drawn over both lists alike.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "news/screens/articles/BCListArticlesViewController.h"
#include "news/services/model/BCBrivoServicesDocumentController.h"
#include "news/services/model/BCThema.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/net/HTTPFetcher.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/Window.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TemporaryHome.h"

namespace {

constexpr double kStep = 45;
constexpr int kRowsScrolled = 80;

struct Run {
    double medianMs = 0;
    int steps = 0;
    long rows = 0;
};

core::Ref<BCInstance> makeInstance() {
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto instance = std::dynamic_pointer_cast<BCInstance>(context->insertNewObject("Instance"));
    instance->setValueForKey(core::Value(1), "identifier");
    instance->setValueForKey(core::Value("Brivo Actu"), "name");
    instance->setValueForKey(core::Value("fr"), "subDomain");
    instance->setValueForKey(core::Value("brivo.test"), "domain");
    return instance;
}

// A thema of the instance holding `count` stored articles, newest first by
// one minute each, saved.
core::Ref<BCThema> storeArticles(const core::Ref<BCInstance>& instance, int themaIdentifier, int count) {
    auto context = BCBrivoServicesDocumentController::defaultDocument()->managedObjectContext();
    auto thema = std::dynamic_pointer_cast<BCThema>(context->insertNewObject("Thema"));
    thema->setValueForKey(core::Value(std::to_string(themaIdentifier)), "identifier");
    thema->setValueForKey(core::Value("Thema " + std::to_string(themaIdentifier)), "name");
    thema->setValueForKey(core::Value(std::static_pointer_cast<store::ManagedObject>(instance)), "instance");
    core::Date now = core::Date::now();
    for (int i = 0; i < count; ++i) {
        auto article = context->insertNewObject("Article");
        article->setValueForKey(core::Value(static_cast<std::int64_t>(themaIdentifier) * 1000000 + i), "identifier");
        article->setValueForKey(core::Value("Article " + std::to_string(i) + " : le festival d'été ouvre ses portes"),
                                "title");
        article->setValueForKey(core::Value("Trois jours de concerts en plein air."), "abstract");
        article->setValueForKey(core::Value(now.addingSeconds(-60.0 * (i + 1))), "publishedDate");
        article->setValueForKey(core::Value(std::static_pointer_cast<store::ManagedObject>(thema)), "thema");
    }
    core::ErrorPtr error;
    if (!context->save(&error)) std::fprintf(stderr, "the store could not be saved\n");
    return thema;
}

Run scrollList(const core::Ref<BCInstance>& instance, const core::Ref<BCThema>& thema, int count) {
    instance->setActiveThema(thema);
    ui::HeadlessHost host;
    auto list = BCListArticlesViewController::initWithInstance(instance);
    auto window = host.makeWindow(list);
    host.layout();
    auto& loop = core::RunLoop::main();
    loop.runUntil([&] { return !list->remoteArrayController()->isSyncing(); }, 20);
    host.finishAnimations();
    host.layout();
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
    core::RunLoop::main();  // this thread is the main thread
    testsupport::ScopedHome scopedHome("kestrel-news-scroll");
    const std::string& home = scopedHome.path();
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    setenv("KESTREL_KEYCHAIN", "file", 1);

    // The list's update fails: the stored articles stay.
    testsupport::FixtureServer server(home);
    server.answer("/actu/mobile/get_fil.json", {.status = 500, .contentType = "application/json", .body = "{}"});
    net::HTTPFetcher::setConnectToForTesting({server.connectToEntry("fr.brivo.test")});

    auto instance = makeInstance();
    // NEWS_BENCH_LIST_MANY sets the long list's length (1,000 by default).
    const char* manyText = std::getenv("NEWS_BENCH_LIST_MANY");
    int many = manyText && std::atoi(manyText) > 1 ? std::atoi(manyText) : 1000;
    auto thousand = storeArticles(instance, 10, many);
    auto hundred = storeArticles(instance, 11, 100);
    // A first pass over each warms the process (allocator, glyph caches,
    // stored objects) for both alike; the second is measured.
    scrollList(instance, thousand, many);
    scrollList(instance, hundred, 100);
    Run large = scrollList(instance, thousand, many);
    Run small = scrollList(instance, hundred, 100);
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
    net::HTTPFetcher::setConnectToForTesting({});
    // The rows after the header article, and the more cell.
    return large.rows == many && small.rows == 100 ? 0 : 1;
}
