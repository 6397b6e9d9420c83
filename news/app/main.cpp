// kestrel-news ("Kestrel Actualités" on the desktop: its window's title, its icon
// kestrel-news and desktop entry kestrel-news.desktop): the news kit as an
// application of its own, against the web
// services its environment names (KESTREL_SITE_BASE_URL,
// KESTREL_MEDIA_BASE_URL, KESTREL_ADSERVER_BASE_URL; by default the
// development server on http://127.0.0.1:8642). One instance runs per user:
// a second launch hands its arguments to the first and ends. Its folders
// are its own: $XDG_CACHE_HOME/kestrel-news (the stores, the pictures),
// $XDG_DATA_HOME/kestrel-news (the keychain file, the cookies),
// $XDG_CONFIG_HOME/kestrel-news (the user defaults) and the lock in
// $XDG_RUNTIME_DIR/kestrel-news.
//
// In a window when a display answers. With KESTREL_SCREENSHOT_DIR set it
// writes first.png at its first drawn frame and home.png once the instances
// are listed and the home pager shows its first articles, then ends by
// itself (status 0; 3 when the home pager did not show within 30 seconds,
// its picture written all the same). With no display it draws headless,
// which needs KESTREL_SCREENSHOT_DIR.
//
// KESTREL_BENCH_REPORT=article (bench/news, in a window): once the home
// pager shows its first articles, taps the first row of the list and
// prints "article-first-ms N", the milliseconds from the tap to the
// article's text shown (its page loaded, its body's text laid out, and one
// more round trip to the page's process, which draws meanwhile); then back
// to the list, taps the first row again and prints "article-next-ms N";
// then ends.

#include <cstdio>
#include <ctime>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>

#include "libs/pipeline/core/RUDBackgroundWork.h"
#include "news/app/BCAppDelegate.h"
#include "news/app/BCKitEnvironmentPlugin.h"
#include "news/screens/shell/BCSideMenuViewController.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/files/Paths.h"
#include "platform/core/files/SingleInstance.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/web/WebView.h"
#include "platform/uiwindow/WindowHost.h"
#include "platform/core/threads/DispatchQueue.h"

namespace {

constexpr double HomeTimeoutSeconds = 90;
// The application's name on the desktop (the window's title), and the name
// of its desktop entry and icon.
constexpr const char* ApplicationName = "Kestrel Actualités";
constexpr const char* DesktopEntry = "kestrel-news";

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

// Taps row `row` of the home pager's list and answers the milliseconds to
// the article's text shown, or -1.
double openArticle(const BCAppDelegate& delegate, int row, const core::Ref<ui::WebView>& previous) {
    auto& loop = core::RunLoop::main();
    auto window = delegate.window();
    auto container = std::dynamic_pointer_cast<BCSideMenuViewController>(window->rootViewController());
    const auto& list = container->homePageViewController()
                           ->activeViewController()
                           ->listArticlesViewController()
                           ->listArticlesViewController();
    auto table = list->tableView();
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

}  // namespace

int main(int argc, char** argv) {
    // Its folders, lock, keychain file and user defaults are its own, named
    // after it: the radio's, in the same home, stay the radio's.
    core::Paths::setApplicationFolderName(DesktopEntry);
    // However main ends, the queues' threads are gone before exit() tears
    // down what their work uses.
    core::QueuesStoppedAtEnd queuesStopped;
    auto& loop = core::RunLoop::main();  // this thread is the main thread
    if (auto error = BCKitEnvironmentPlugin::deploymentError()) {
        std::fprintf(stderr, "kestrel-news: %s\n", error->c_str());
        return 2;
    }
    const char* screenshots = std::getenv("KESTREL_SCREENSHOT_DIR");
    std::string screenshotDir = screenshots && *screenshots ? screenshots : "";
    if (!screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(screenshotDir, ec);
        if (ec) {
            std::fprintf(stderr, "kestrel-news: KESTREL_SCREENSHOT_DIR \"%s\" cannot be made: %s\n",
                         screenshotDir.c_str(), ec.message().c_str());
            return 2;
        }
    }

    core::SingleInstance instance("kestrel-news");
    core::ErrorPtr error;
    switch (instance.acquire({argv + 1, argv + argc}, &error)) {
        case core::SingleInstance::Role::HandedOver:
            std::printf("kestrel-news: already running; handed over to it\n");
            return 0;
        case core::SingleInstance::Role::Failed:
            std::fprintf(stderr, "kestrel-news: %s\n", error ? error->localizedDescription().c_str() : "no instance");
            return 1;
        case core::SingleInstance::Role::Primary:
            break;
    }

    std::unique_ptr<ui::WindowHost> windowHost;
    std::unique_ptr<ui::HeadlessHost> headlessHost;
    // Gone before the window host (declared after it).
    auto windowAlive = std::make_shared<bool>(true);
    std::string reason;
    // The program's name is the window's class, which the desktop matches
    // with the entry kestrel-news.desktop (StartupWMClass).
    g_set_prgname(DesktopEntry);
    g_set_application_name(ApplicationName);
    core::Bundle::setApplicationDisplayName(ApplicationName);
    if (ui::WindowHost::openDisplay(&reason)) {
        windowHost = std::make_unique<ui::WindowHost>();
        windowHost->setTitle(ApplicationName);
        // The icon of the desktop entry, from the main bundle, once the
        // first picture is out.
        core::AfterFirstFrame::perform([host = windowHost.get(), alive = std::weak_ptr<bool>(windowAlive)] {
            if (alive.lock()) host->setIcon(DesktopEntry, core::Bundle::mainBundle()->bundlePath() + "/icons");
        });
    } else if (!screenshotDir.empty()) {
        headlessHost = std::make_unique<ui::HeadlessHost>();
    } else {
        std::fprintf(stderr, "kestrel-news: no display: %s (set KESTREL_SCREENSHOT_DIR for pictures)\n",
                     reason.c_str());
        return 1;
    }

    // However main ends, the pipelines' threads are stopped and joined
    // before anything is torn down: the statics they read die with exit().
    struct PipelinesStopped {
        ~PipelinesStopped() { RUDBackgroundWork::stopAll(10); }
    } pipelinesStopped;
    auto application = ui::Application::sharedApplication();
    auto delegate = std::make_shared<BCAppDelegate>();
    application->setDelegate(delegate);
    instance.setHandOverHandler([application](const std::vector<std::string>& arguments) {
        for (const auto& argument : arguments)
            if (auto url = core::URL::parse(argument)) application->handleOpenURL(*url);
    });
    application->didFinishLaunching({});
    application->becomeActive();

    const char* reportSetting = std::getenv("KESTREL_BENCH_REPORT");
    if (windowHost && reportSetting && std::string(reportSetting) == "article") {
        if (!loop.runUntil([&] { return homeShows(*delegate); }, HomeTimeoutSeconds)) return 3;
        double first = openArticle(*delegate, 0, nullptr);
        std::printf("article-first-ms %.1f\n", first);
        std::fflush(stdout);
        auto window = delegate->window();
        auto shown = shownWebView(window->rootViewController()->view());
        auto container = std::dynamic_pointer_cast<BCSideMenuViewController>(window->rootViewController());
        const auto& page = container->homePageViewController()->activeViewController();
        if (auto* navigation = page->listArticlesViewController()->navigationController())
            navigation->popViewController(false);
        loop.runFor(0.5);  // back on the list
        std::printf("article-next-ms %.1f\n", openArticle(*delegate, 0, shown));
        application->terminate();
        return 0;
    }

    if (screenshotDir.empty()) {
        loop.run();  // until the window closes or SIGTERM
        return 0;
    }

    auto write = [&](const std::string& name) -> bool {
        std::string path = (std::filesystem::path(screenshotDir) / name).string();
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
    bool home = loop.runUntil([&] { return homeShows(*delegate); }, HomeTimeoutSeconds);
    if (home) {
        std::printf("kestrel-news: the home pager shows\n");
    } else {
        std::fprintf(stderr, "kestrel-news: the home pager did not show within %.0f s\n", HomeTimeoutSeconds);
    }
    loop.runFor(0.3);  // the last change drawn
    if (!write("home.png")) return 1;
    application->terminate();
    return home ? 0 : 3;
}
