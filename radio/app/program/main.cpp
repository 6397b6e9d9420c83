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
//       then ends;
//   KESTREL_BENCH_REPORT=turns:SECONDS
//       once the home screen shows, no listing runs and the radio store
//       neither fetches over turns nor saves, and SECONDS more,
//       prints "longest-turn-ms W processor-ms P radios N" (the longest
//       turn of the main loop since the start, launch included, in wall
//       and in the main thread's processor time; the radios listed), then
//       ends;
//       prints "running" as soon as it is the running instance;
//   KESTREL_BENCH_REPORT=hand-over
//       a second launch for the benchmark: hands its arguments to the
//       running instance as any second launch does, but ends at once (status
//       4) rather than run when there is none.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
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
#include "platform/core/threads/Timer.h"
#include "platform/media/PlaybinAudioPlayer.h"
#include "platform/store/BackgroundSaves.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "radio/app/KRBootstrapController.h"
#include "radio/app/program/KRApplicationRunner.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/screens/home/KRHomeViewController.h"
#include "radio/screens/shell/KRSideViewPanelController.h"
#include "platform/core/threads/DispatchQueue.h"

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

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:").
long statusKilobytes(const char* field) {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    long kilobytes = 0;
    std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file))
        if (std::strncmp(line, field, length) == 0) kilobytes = std::strtol(line + length, nullptr, 10);
    std::fclose(file);
    return kilobytes;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The longest turn of the main loop from its making on: the most time
// between two firings of a 5 ms timer (less the 5 ms), in wall time and in
// the main thread's processor time. Made before the launch, so that the
// launch's own work counts as the first turn.
class TurnWatch {
public:
    TurnWatch() : wall_(bootMilliseconds() / 1000), thread_(threadSeconds()) {
        timer_ = core::Timer::scheduledTimer(kInterval, true, [this](core::Timer&) {
            double wall = bootMilliseconds() / 1000, thread = threadSeconds();
            // Turns past the aim are told on the standard error, on the
            // boot-time clock, to be found in a profile of the run.
            if (thread - thread_ > kTold)
                std::fprintf(stderr, "long-turn from %.6f to %.6f: %.1f ms of processor\n", wall_, wall,
                             (thread - thread_) * 1000);
            longestWall_ = std::max(longestWall_, wall - wall_ - kInterval);
            longestThread_ = std::max(longestThread_, thread - thread_);
            wall_ = wall;
            thread_ = thread;
        });
    }
    ~TurnWatch() { timer_->invalidate(); }
    double longestWall() const { return longestWall_; }
    double longestThread() const { return longestThread_; }

private:
    static constexpr double kInterval = 0.005;
    static constexpr double kTold = 0.1;
    core::Ref<core::Timer> timer_;
    double wall_, thread_;
    double longestWall_ = 0, longestThread_ = 0;
};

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
    // However main ends, the queues' threads are gone before exit() tears
    // down what their work uses.
    core::QueuesStoppedAtEnd queuesStopped;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* reportSetting = std::getenv("KESTREL_BENCH_REPORT");
    std::string report = reportSetting ? reportSetting : "";
    // The players' network time-out, read once from its setting.
    media::PlaybinAudioPlayer::setDefaultNetworkTimeout(media::PlaybinAudioPlayer::networkTimeoutFromSetting(
        std::getenv(media::PlaybinAudioPlayer::NetworkTimeoutEnvironmentVariable)));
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
    if (report == "hand-over") return 4;
    if (report.starts_with("turns:")) {
        std::printf("running\n");
        std::fflush(stdout);
    }
    // The heap the first frame is drawn in, made ready while the display opens.
    core::StartUpHeap::begin(kStartUpHeap);
    instance.setHandOverHandler(
        [](const std::vector<std::string>&) { CORE_LOG("a second launch was handed over to this instance"); });

    std::optional<TurnWatch> turns;
    if (report.starts_with("turns:")) turns.emplace();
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
    if (turns) {
        double seconds = std::strtod(report.c_str() + 6, nullptr);
        // The start is over once the home screen shows, no listing runs and
        // the radio store neither fetches over turns nor saves.
        const auto& radios = runner.delegate()->bootstrap()->radioRemoteArrayController();
        auto store = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
        auto quiet = [&] {
            return runner.homeShows() && !radios->isFetchingOverTurns() && !store->isFetchingOverTurns() &&
                   !store->isSavingInBackground();
        };
        if (!loop.runUntil(quiet, 600)) return 1;
        loop.runFor(seconds);
        std::printf("longest-turn-ms %.1f processor-ms %.1f radios %zu\n", turns->longestWall() * 1000,
                    turns->longestThread() * 1000, radios->arrangedObjects().size());
        std::fflush(stdout);
        // A second launch under way is still answered before the end.
        loop.runFor(1.5);
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        return 0;
    }
    if (report.starts_with("rss:")) {
        double seconds = std::strtod(report.c_str() + 4, nullptr);
        const auto& controller = runner.delegate()->bootstrap()->radioRemoteArrayController();
        if (!loop.runUntil([&] { return runner.homeShows() && !controller->isFetchingOverTurns(); }, 60)) return 1;
        const auto& radios = controller->arrangedObjects();
        if (!radios.empty()) KRRadioPlayerController::sharedInstance()->setRadio(radios.front().objectAs<KRRadio>());
        // Read `seconds` into playing.
        auto playing = [] { return KRRadioPlayerController::sharedInstance()->state() == KRRadioPlayerStatePlaying; };
        loop.runUntil(playing, 30);
        loop.runFor(seconds);
        auto state = KRRadioPlayerController::sharedInstance()->state();
        std::printf("rss-kb %ld playing %d\n", statusKilobytes("VmRSS:"), state == KRRadioPlayerStatePlaying ? 1 : 0);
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
