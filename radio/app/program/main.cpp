// kestrel-radio: the radio application. See radio/app/README.md.
//
//   kestrel-radio                  the application in its window
//   kestrel-radio --empty-window   an empty window, drawn once (the floor of the start-up benchmark)
//
// Settings read at start:
//   KESTREL_SITE_BASE_URL, KESTREL_MEDIA_BASE_URL, KESTREL_ADSERVER_BASE_URL
//       the web services (KREnvironmentPlugin), the build's by default;
//   KESTREL_SCREENSHOT_DIR=FOLDER
//       writes FOLDER/first.png at the first drawn frame and FOLDER/home.png
//       once the listing is done and the home screen shows (its launch
//       interstitial closed first, as a person closes it), then ends (status
//       3 when the home screen did not show within KESTREL_SCREENSHOT_WAIT
//       seconds, 60 by default; home.png then shows what was there);
//   KESTREL_BENCH_REPORT=first-frame
//       prints "first-frame-at-ms N" (the boot-time clock, in ms) once the
//       first frame (whatever it shows: the loading screen of a first
//       launch) has been handed to the display, then ends;
//   KESTREL_BENCH_REPORT=first-frame:panel
//       the same for the first frame that shows the side panel (a launch
//       with stored lists) or, with --empty-window, the empty window;
//   KESTREL_BENCH_REPORT=rss:SECONDS
//       plays the first radio once the home screen shows and prints
//       "rss-kb N playing 0|1" (VmRSS) SECONDS after it started playing,
//       then ends.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "libs/pipeline/core/RUDBackgroundWork.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/SingleInstance.h"
#include "platform/core/objects/StartUpHeap.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/store/BackgroundSaves.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "radio/app/KRBootstrapController.h"
#include "radio/app/program/KRApplicationRunner.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"

namespace {

// About what the first frame of the side panel allocates on the main thread.
constexpr std::size_t kStartUpHeap = 16 * 1024 * 1024;

// The boot-time clock in milliseconds: the benchmark reads the same clock
// before it starts the program.
double bootMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

long residentKilobytes() {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kilobytes = std::strtol(line + 6, nullptr, 10);
    std::fclose(file);
    return kilobytes;
}

int runEmptyWindow(bool report) {
    std::string reason;
    if (!ui::WindowHost::openDisplay(&reason)) {
        std::fprintf(stderr, "kestrel-radio: no display: %s\n", reason.c_str());
        return 1;
    }
    ui::WindowHost host;
    auto window = std::make_shared<ui::Window>(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    auto& loop = core::RunLoop::main();
    if (!report) {
        loop.run();
        return 0;
    }
    if (!loop.runUntil([&] { return host.framesPresented() > 0; }, 30)) return 1;
    std::printf("first-frame-at-ms %.1f\n", bootMilliseconds());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* reportSetting = std::getenv("KESTREL_BENCH_REPORT");
    std::string report = reportSetting ? reportSetting : "";
    if (!arguments.empty() && arguments[0] == "--empty-window")
        return runEmptyWindow(report.starts_with("first-frame"));
    for (const auto& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::printf("usage: kestrel-radio [--empty-window]\n");
            return 0;
        }
    }

    // One running instance per user: a second launch hands its arguments
    // over and ends.
    core::SingleInstance instance("kestrel-radio");
    core::ErrorPtr instanceError;
    switch (instance.acquire(arguments, &instanceError)) {
        case core::SingleInstance::Role::HandedOver:
            std::printf("kestrel-radio: already running; the running instance took over\n");
            return 0;
        case core::SingleInstance::Role::Failed:
            std::fprintf(
                stderr, "kestrel-radio: %s\n",
                instanceError ? instanceError->localizedDescription().c_str() : "cannot be the running instance");
            return 1;
        case core::SingleInstance::Role::Primary:
            break;
    }
    // The heap the first frame is drawn in, made ready while the display opens.
    core::StartUpHeap::begin(kStartUpHeap);
    instance.setHandOverHandler(
        [](const std::vector<std::string>&) { CORE_LOG("a second launch was handed over to this instance"); });

    KRApplicationRunner runner;
    // However main ends, the pipelines' threads are stopped and joined
    // before anything is torn down: the statics they read die with exit().
    // A listing's rows still being written reach the file first.
    struct PipelinesStopped {
        ~PipelinesStopped() {
            RUDBackgroundWork::stopAll(10);
            store::waitForBackgroundSaves();
        }
    } pipelinesStopped;
    std::string error;
    if (!runner.start(&error)) {
        std::fprintf(stderr, "kestrel-radio: no display: %s\n", error.c_str());
        return 1;
    }
    auto& loop = core::RunLoop::main();
    auto& host = runner.host();

    if (report == "first-frame") {
        if (!loop.runUntil([&] { return host.framesPresented() > 0; }, 60)) return 1;
        std::printf("first-frame-at-ms %.1f\n", bootMilliseconds());
        return 0;
    }
    if (report == "first-frame:panel") {
        // The first frame drawn once the side panel is the window's root.
        int presentedBefore = -1;
        auto panelPresented = [&] {
            auto root = runner.delegate()->window()->rootViewController();
            if (!std::dynamic_pointer_cast<KRSideViewPanelController>(root)) return false;
            // Seen between two turns of the loop: its frame is drawn on a later turn.
            if (presentedBefore < 0) presentedBefore = host.framesPresented();
            return host.framesPresented() > presentedBefore;
        };
        if (!loop.runUntil(panelPresented, 60)) {
            std::fprintf(stderr, "kestrel-radio: the side panel was not drawn (no stored data?)\n");
            return 1;
        }
        std::printf("first-frame-at-ms %.1f\n", bootMilliseconds());
        return 0;
    }
    if (report.starts_with("rss:")) {
        double seconds = std::strtod(report.c_str() + 4, nullptr);
        if (!loop.runUntil([&] { return runner.homeShows(); }, 60)) return 1;
        const auto& radios = runner.delegate()->bootstrap()->radioRemoteArrayController()->arrangedObjects();
        if (!radios.empty()) KRRadioPlayerController::sharedInstance()->setRadio(radios.front().objectAs<KRRadio>());
        // Read `seconds` into playing.
        auto playing = [] { return KRRadioPlayerController::sharedInstance()->state() == KRRadioPlayerStatePlaying; };
        loop.runUntil(playing, 30);
        loop.runFor(seconds);
        auto state = KRRadioPlayerController::sharedInstance()->state();
        std::printf("rss-kb %ld playing %d\n", residentKilobytes(), state == KRRadioPlayerStatePlaying ? 1 : 0);
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        return 0;
    }

    if (const char* folder = std::getenv("KESTREL_SCREENSHOT_DIR"); folder && *folder) {
        std::string directory = folder;
        double wait = 60;
        if (const char* w = std::getenv("KESTREL_SCREENSHOT_WAIT")) wait = std::strtod(w, nullptr);
        int status = 0;
        if (!loop.runUntil([&] { return host.framesDrawn() > 0; }, wait)) status = 3;
        if (auto written = host.screenshotToPNG(directory + "/first.png")) {
            std::fprintf(stderr, "kestrel-radio: %s\n", written->localizedDescription().c_str());
            return 1;
        }
        std::printf("kestrel-radio: wrote %s/first.png\n", directory.c_str());
        std::fflush(stdout);
        if (!loop.runUntil([&] { return runner.homeShows(); }, wait)) {
            std::fprintf(stderr, "kestrel-radio: the home screen did not show within %.0f s\n", wait);
            status = 3;
        }
        loop.runFor(1.5);  // its pictures loaded
        // The launch's interstitial closed, as a person closes it, so that
        // the picture shows the home screen.
        if (auto panel = std::dynamic_pointer_cast<KRSideViewPanelController>(
                runner.delegate()->window()->rootViewController())) {
            if (auto home = std::dynamic_pointer_cast<KRHomeViewController>(panel->homeVC());
                home && home->adInterstitial() && home->adInterstitial()->superview()) {
                home->adInterstitial()->dismiss();
                loop.runFor(1.0);
            }
        }
        if (auto written = host.screenshotToPNG(directory + "/home.png")) {
            std::fprintf(stderr, "kestrel-radio: %s\n", written->localizedDescription().c_str());
            return 1;
        }
        std::printf("kestrel-radio: wrote %s/home.png\n", directory.c_str());
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        return status;
    }

    loop.run();  // until the window closes or SIGTERM
    KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
    return 0;
}
