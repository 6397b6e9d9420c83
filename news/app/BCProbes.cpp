#include "news/app/BCProbes.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "news/app/BCAppDelegate.h"
#include "news/screens/shell/BCSideMenuViewController.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/web/WebView.h"
#include "platform/uiwindow/WindowHost.h"

namespace {

constexpr double HomeTimeoutSeconds = 90;

// The home pager shows: the listing is over, the side-menu container is the
// root, and the page shown has its articles (or said why not).
bool homeShows(const BCAppDelegate& delegate) {
    const auto& bootstrap = delegate.bootstrapController();
    auto window = delegate.window();
    if (!bootstrap || !window || bootstrap->listingsInFlight() > 0) return false;
    auto container = std::dynamic_pointer_cast<BCSideMenuViewController>(window->rootViewController());
    if (!container) return false;
    const auto& page = container->homePageViewController()->activeViewController();
    if (!page || !page->isViewLoaded()) return false;
    const auto& list = page->listArticlesViewController()->listArticlesViewController();
    return list && list->isViewLoaded() && list->state() != ui::ContentStateLoading &&
           !list->remoteArrayController()->isSyncing();
}

double bootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The web view shown in the window, if any.
core::Ref<ui::WebView> shownWebView(const core::Ref<ui::View>& view) {
    if (!view || view->isHidden()) return nullptr;
    if (auto web = std::dynamic_pointer_cast<ui::WebView>(view)) return web;
    for (const auto& subview : view->subviews())
        if (auto web = shownWebView(subview)) return web;
    return nullptr;
}

// The side-menu container at the window's root, once the home pager shows.
std::shared_ptr<BCSideMenuViewController> containerOf(const BCAppDelegate& delegate) {
    return std::dynamic_pointer_cast<BCSideMenuViewController>(delegate.window()->rootViewController());
}

// The table of the home pager's list, once the home pager shows.
core::Ref<ui::TableView> homeTable(const BCAppDelegate& delegate) {
    return containerOf(delegate)
        ->homePageViewController()
        ->activeViewController()
        ->listArticlesViewController()
        ->listArticlesViewController()
        ->tableView();
}

// Taps row `row` of the home pager's list and answers the milliseconds to
// the article's text shown, or -1.
double openArticle(const BCAppDelegate& delegate, int row, const core::Ref<ui::WebView>& previous) {
    auto& loop = core::RunLoop::main();
    auto window = delegate.window();
    auto table = homeTable(delegate);
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0));
    if (!cell) return -1;
    gfx::Rect bounds = cell->bounds();
    gfx::Point point = cell->convertPointToView({bounds.midX(), bounds.midY()}, nullptr);
    double start = bootMilliseconds();
    window->sendTouch(ui::TouchPhase::Began, point, start / 1000);
    window->sendTouch(ui::TouchPhase::Ended, point, start / 1000 + 0.05);
    core::Ref<ui::WebView> web;
    bool loaded = loop.runUntil(
        [&] {
            web = shownWebView(window->rootViewController()->view());
            return web && web != previous && web->request() && !web->isLoading();
        },
        60);
    if (!loaded) return -1;
    // The text laid out in the page (reading it lays the page out), then
    // one more round trip to the page's process, which draws meanwhile.
    bool laidOut = false;
    bool shown = false;
    std::function<void()> ask = [&] {
        web->evaluateScript(laidOut ? "1" : "document.body ? document.body.innerText.length : 0",
                            [&](std::optional<std::string> result, core::ErrorPtr) {
                                if (laidOut) {
                                    shown = true;
                                    return;
                                }
                                laidOut = result && std::atoi(result->c_str()) > 0;
                                core::RunLoop::main().post(ask);
                            });
    };
    ask();
    if (!loop.runUntil([&] { return shown; }, 60)) return -1;
    return bootMilliseconds() - start;
}

// With KESTREL_BENCH_PAGE_DIR set: writes the page `web` shows to
// page.html there (its markup as the engine holds it, which runs none of
// its scripts) and its base URL to page.url, for the benchmark's bare web
// view to load the same page.
void writePage(const core::Ref<ui::WebView>& web) {
    const char* folder = std::getenv("KESTREL_BENCH_PAGE_DIR");
    if (!folder || !*folder || !web || !web->request()) return;
    std::string directory = folder;
    std::string base = web->request()->url().absoluteString();
    bool written = false;
    web->evaluateScript("document.documentElement.outerHTML", [&](std::optional<std::string> result, core::ErrorPtr) {
        if (result) {
            std::ofstream(directory + "/page.html") << "<!DOCTYPE html>\n" << *result;
            std::ofstream(directory + "/page.url") << base;
        }
        written = true;
    });
    core::RunLoop::main().runUntil([&] { return written; }, 30);
}

// With KESTREL_BENCH_HOLD=1 (the benchmark reading the processes' memory
// meanwhile): waits until the standard input ends.
void holdWhileAsked() {
    const char* hold = std::getenv("KESTREL_BENCH_HOLD");
    if (!hold || std::string(hold) != "1") return;
    while (std::fgetc(stdin) != EOF) {}
}

}  // namespace

BCProbes::BCProbes() {
    const char* screenshots = std::getenv("KESTREL_SCREENSHOT_DIR");
    screenshotDir_ = screenshots && *screenshots ? screenshots : "";
    const char* reportSetting = std::getenv("KESTREL_BENCH_REPORT");
    report_ = reportSetting ? reportSetting : "";
}

std::optional<int> BCProbes::prepare() const {
    if (!screenshotDir_.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(screenshotDir_, ec);
        if (ec) {
            std::fprintf(stderr, "kestrel-news: KESTREL_SCREENSHOT_DIR \"%s\" cannot be made: %s\n",
                         screenshotDir_.c_str(), ec.message().c_str());
            return 2;
        }
    }
    return std::nullopt;
}

std::optional<int> BCProbes::run(const BCAppDelegate& delegate, ui::Application& application,
                                 ui::WindowHost* windowHost, ui::HeadlessHost* headlessHost) const {
    auto& loop = core::RunLoop::main();
    if (windowHost && report_ == "article") {
        if (!loop.runUntil([&] { return homeShows(delegate); }, HomeTimeoutSeconds)) return 3;
        double first = openArticle(delegate, 0, nullptr);
        std::printf("article-first-ms %.1f\n", first);
        std::fflush(stdout);
        auto window = delegate.window();
        auto shown = shownWebView(window->rootViewController()->view());
        writePage(shown);
        auto container = std::dynamic_pointer_cast<BCSideMenuViewController>(window->rootViewController());
        const auto& page = container->homePageViewController()->activeViewController();
        auto back = [&] {
            if (auto* navigation = page->listArticlesViewController()->navigationController())
                navigation->popViewController(false);
        };
        back();
        loop.runFor(0.5);  // back on the list
        std::printf("article-next-ms %.1f\n", openArticle(delegate, 0, shown));
        std::fflush(stdout);
        // At rest: back on the list, ten seconds later.
        back();
        loop.runFor(10);
        std::printf("at-rest\n");
        std::fflush(stdout);
        holdWhileAsked();
        application.terminate();
        return 0;
    }

    if (windowHost && report_ == "frames") {
        if (!loop.runUntil([&] { return homeShows(delegate); }, HomeTimeoutSeconds)) return 3;
        loop.runFor(1);  // its pictures in
        auto container = containerOf(delegate);
        // The list scrolled: steps of 8 points, each waiting for the frame
        // that shows it on the display, down then up.
        auto table = homeTable(delegate);
        constexpr int kSteps = 120;
        double start = bootMilliseconds();
        bool allShown = true;
        for (int step = 0; step < kSteps; ++step) {
            int before = windowHost->framesPresented();
            double y = 8.0 * (step < kSteps / 2 ? step + 1 : kSteps - step - 1);
            table->setContentOffset({0, y});
            allShown = loop.runUntil([&] { return windowHost->framesPresented() > before; }, 5) && allShown;
        }
        double scrollSeconds = (bootMilliseconds() - start) / 1000;
        // The side menu turning open and closed, 5 times: the frames the
        // display got over the turns' time.
        int framesBefore = windowHost->framesPresented();
        start = bootMilliseconds();
        for (int turn = 0; turn < 5; ++turn) {
            bool over = false;
            container->showLeftViewFromViewController(container->centerViewController().get(), [&] { over = true; });
            loop.runUntil([&] { return over && !container->isTurning(); }, 10);
            over = false;
            container->showCenterViewOnComplete([&] { over = true; });
            loop.runUntil([&] { return over && !container->isTurning(); }, 10);
        }
        double turnSeconds = (bootMilliseconds() - start) / 1000;
        int turnFrames = windowHost->framesPresented() - framesBefore;
        std::printf("scroll-fps %.1f menu-fps %.1f%s\n", allShown ? kSteps / scrollSeconds : -1,
                    turnSeconds > 0 ? turnFrames / turnSeconds : -1, allShown ? "" : " (a scroll step not shown)");
        std::fflush(stdout);
        application.terminate();
        return 0;
    }

    if (screenshotDir_.empty()) return std::nullopt;

    auto write = [&](const std::string& name) -> bool {
        std::string path = (std::filesystem::path(screenshotDir_) / name).string();
        core::ErrorPtr written;
        if (windowHost) {
            written = windowHost->screenshotToPNG(path);
        } else {
            headlessHost->layout();
            written = headlessHost->snapshotToPNG(nullptr, path);
        }
        if (written) {
            std::fprintf(stderr, "kestrel-news: %s\n", written->localizedDescription().c_str());
            return false;
        }
        std::printf("kestrel-news: wrote %s\n", path.c_str());
        std::fflush(stdout);
        return true;
    };
    if (windowHost) loop.runUntil([&] { return windowHost->framesDrawn() > 0; }, 10);
    if (!write("first.png")) return 1;
    bool home = loop.runUntil([&] { return homeShows(delegate); }, HomeTimeoutSeconds);
    if (home) {
        std::printf("kestrel-news: the home pager shows\n");
    } else {
        std::fprintf(stderr, "kestrel-news: the home pager did not show within %.0f s\n", HomeTimeoutSeconds);
    }
    loop.runFor(0.3);  // the last change drawn
    if (!write("home.png")) return 1;
    application.terminate();
    return home ? 0 : 3;
}
