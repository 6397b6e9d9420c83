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
// In a window when a display answers; the pictures and the benchmark's
// report (KESTREL_SCREENSHOT_DIR, KESTREL_BENCH_REPORT) are BCProbes's.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include "news/app/BCAppDelegate.h"
#include "news/app/BCKitEnvironmentPlugin.h"
#include "news/app/BCProbes.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/files/Paths.h"
#include "platform/core/files/SingleInstance.h"
#include "platform/core/formats/CurlLibrary.h"
#include "platform/core/threads/AfterFirstFrame.h"
#include "platform/ui/web/WebEngineWarmUp.h"
#include "platform/core/threads/ProgramEnd.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/core/Application.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/uiwindow/WindowHost.h"

namespace {

// The application's name on the desktop (the window's title), and the name
// of its desktop entry and icon.
constexpr const char* ApplicationName = "Kestrel Actualités";
constexpr const char* DesktopEntry = "kestrel-news";

// One running instance per user: a second launch hands its arguments over
// and ends. The status to end with, unless this is the running instance.
std::optional<int> becomeRunningInstance(core::SingleInstance& instance, const std::vector<std::string>& arguments) {
    core::ErrorPtr error;
    switch (instance.acquire(arguments, &error)) {
        case core::SingleInstance::Role::HandedOver:
            std::printf("kestrel-news: already running; handed over to it\n");
            return 0;
        case core::SingleInstance::Role::Failed:
            std::fprintf(stderr, "kestrel-news: %s\n", error ? error->localizedDescription().c_str() : "no instance");
            return 1;
        case core::SingleInstance::Role::Primary:
            break;
    }
    return std::nullopt;
}

// The window, or the headless host when no display answers and pictures
// are asked for.
struct Hosts {
    std::unique_ptr<ui::WindowHost> window;
    std::unique_ptr<ui::HeadlessHost> headless;
    // Gone before the window host (declared after it).
    std::shared_ptr<bool> windowAlive = std::make_shared<bool>(true);

    bool open(bool headlessAllowed) {
        std::string reason;
        // The program's name is the window's class, which the desktop matches
        // with the entry kestrel-news.desktop (StartupWMClass).
        g_set_prgname(DesktopEntry);
        g_set_application_name(ApplicationName);
        core::Bundle::setApplicationDisplayName(ApplicationName);
        // libcurl loads on a global queue while the window opens: the first
        // URL, after it, waits for it if need be.
        core::loadCurlInBackground();
        if (ui::WindowHost::openDisplay(&reason)) {
            window = std::make_unique<ui::WindowHost>();
            window->setTitle(ApplicationName);
            // The icon of the desktop entry, from the main bundle, once the
            // first picture is out.
            core::AfterFirstFrame::perform([host = window.get(), alive = std::weak_ptr<bool>(windowAlive)] {
                if (alive.lock()) host->setIcon(DesktopEntry, core::Bundle::mainBundle()->bundlePath() + "/icons");
            });
            // Articles open in web pages: the web engine (its library, then,
            // when the main loop is idle, its web process) starts once the
            // first picture is out, so that the first article does not wait
            // for it.
            core::AfterFirstFrame::perform([] { ui::prepareWebEngine(); });
        } else if (headlessAllowed) {
            headless = std::make_unique<ui::HeadlessHost>();
        } else {
            std::fprintf(stderr, "kestrel-news: no display: %s (set KESTREL_SCREENSHOT_DIR for pictures)\n",
                         reason.c_str());
            return false;
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Its folders, lock, keychain file and user defaults are its own, named
    // after it: the radio's, in the same home, stay the radio's.
    core::Paths::setApplicationFolderName(DesktopEntry);
    // However main ends, the program ends in order (the store's writes
    // reach the file, the queues' threads are gone) before exit() tears down
    // what their work uses.
    core::ProgramEnd programEnd;
    auto& loop = core::RunLoop::main();  // this thread is the main thread
    if (auto error = BCKitEnvironmentPlugin::deploymentError()) {
        std::fprintf(stderr, "kestrel-news: %s\n", error->c_str());
        return 2;
    }
    BCProbes probes;
    if (auto status = probes.prepare()) return *status;
    core::SingleInstance instance;  // named after the program
    if (auto status = becomeRunningInstance(instance, {argv + 1, argv + argc})) return *status;
    Hosts hosts;
    if (!hosts.open(probes.takesPictures())) return 1;

    auto application = ui::Application::sharedApplication();
    auto delegate = std::make_shared<BCAppDelegate>();
    application->setDelegate(delegate);
    instance.setHandOverHandler([application](const std::vector<std::string>& arguments) {
        for (const auto& argument : arguments)
            if (auto url = core::URL::parse(argument)) application->handleOpenURL(*url);
    });
    application->didFinishLaunching({});
    application->becomeActive();
    if (auto status = probes.run(*delegate, *application, hosts.window.get(), hosts.headless.get())) return *status;
    loop.run();  // until the window closes or SIGTERM
    return 0;
}
