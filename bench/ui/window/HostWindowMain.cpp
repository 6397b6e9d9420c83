// ui_window_host: the window host showing the benchmark's screen (with one
// web view when the first argument is "webview"); prints its line at the
// first frame (BenchScreen.h) and ends.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/ui/window/BenchScreen.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/core/Window.h"
#include "platform/uiwindow/WindowHost.h"

int main(int argc, char** argv) {
    // The time is taken before anything else, so the first figure printed covers process start to
    // main only, not the display or the window.
    double atMain = windowbench::millisecondsSinceStart();
    // The last argument 0 keeps any KESTREL_RESOURCES already set; the built-in folder is only a
    // default.
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    bool withWebView = argc > 1 && std::string(argv[1]) == "webview";
    std::string reason;
    // With no display the reason goes to stderr and no figures line is printed, so the bench
    // counts the run as giving no figures.
    if (!ui::WindowHost::openDisplay(&reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    ui::WindowHost host;
    auto root = std::make_shared<ui::ViewController>();
    auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(root);
    windowbench::buildScreen(*root->view());
    if (withWebView) {
        auto web = std::make_shared<ui::WebView>(gfx::Rect{10, 380, 355, 200});
        root->view()->addSubview(web);
        web->loadHTMLString("<html><body><h1>Kestrel</h1><p>Une page.</p></body></html>",
                            *core::URL::parse("http://bench.invalid/"));
    }
    window->makeKeyAndVisible();
    // The timeout reads this through a pointer to main's frame; that frame lasts because the run
    // loop below is left only by _Exit.
    struct Watch {
        ui::WindowHost* host;
        double atMain;
    } watch{&host, atMain};
    g_timeout_add(
        1,
        [](gpointer data) -> gboolean {
            auto* w = static_cast<Watch*>(data);
            // The 1 ms timeout keeps polling until the host reports a drawn frame.
            if (w->host->framesDrawn() == 0) return G_SOURCE_CONTINUE;
            std::printf("%.1f %.1f %.1f\n", w->atMain, windowbench::millisecondsSinceStart(),
                        windowbench::peakResidentMegabytes());
            std::fflush(stdout);
            // The line is flushed first because _Exit skips stdio flushing, destructors and atexit
            // handlers.
            std::_Exit(0);
        },
        &watch);
    core::RunLoop::main().run();
    // Reached only if the run loop returns before any frame is drawn.
    return 1;
}
