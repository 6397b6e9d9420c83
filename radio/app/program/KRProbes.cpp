#include "radio/app/program/KRProbes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/core/threads/ProcessorClock.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/threads/Timer.h"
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

namespace {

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

// With KESTREL_BENCH_HOLD=1 (the benchmark reading the process's memory
// meanwhile): waits until the standard input ends.
void holdWhileAsked() {
    const char* hold = std::getenv("KESTREL_BENCH_HOLD");
    if (!hold || std::strcmp(hold, "1") != 0) return;
    while (std::fgetc(stdin) != EOF) {}
}

}  // namespace

// The longest turn of the main loop from its making on: the most time
// between two firings of a 5 ms timer (less the 5 ms), in wall time and in
// the main thread's processor time. Made before the launch, so that the
// launch's own work counts as the first turn.
class KRProbes::TurnWatch {
public:
    TurnWatch() : wall_(bootMilliseconds() / 1000), thread_(core::threadProcessorSeconds()) {
        timer_ = core::Timer::scheduledTimer(kInterval, true, [this](core::Timer&) {
            double wall = bootMilliseconds() / 1000, thread = core::threadProcessorSeconds();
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

KRProbes::KRProbes() {
    const char* reportSetting = std::getenv("KESTREL_BENCH_REPORT");
    report_ = reportSetting ? reportSetting : "";
}

KRProbes::~KRProbes() = default;

int KRProbes::runEmptyWindow() const {
    bool report = report_.starts_with("first-frame");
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

std::optional<int> KRProbes::becameRunningInstance() const {
    if (report_ == "hand-over") return 4;
    if (report_.starts_with("turns:")) {
        std::printf("running\n");
        std::fflush(stdout);
    }
    return std::nullopt;
}

void KRProbes::willLaunch() {
    if (report_.starts_with("turns:")) turns_ = std::make_unique<TurnWatch>();
}

std::optional<int> KRProbes::run(KRApplicationRunner& runner) {
    auto& loop = core::RunLoop::main();
    auto& host = runner.host();

    if (report_ == "first-frame") {
        if (!loop.runUntil([&] { return host.framesPresented() > 0; }, 60)) return 1;
        std::printf("first-frame-at-ms %.1f\n", bootMilliseconds());
        return 0;
    }
    if (report_ == "first-frame:panel") {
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
    if (turns_) {
        double seconds = std::strtod(report_.c_str() + 6, nullptr);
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
        std::printf("longest-turn-ms %.1f processor-ms %.1f radios %zu\n", turns_->longestWall() * 1000,
                    turns_->longestThread() * 1000, radios->arrangedObjects().size());
        std::fflush(stdout);
        // A second launch under way is still answered before the end.
        loop.runFor(1.5);
        KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
        return 0;
    }
    if (report_.starts_with("rss:")) {
        double seconds = std::strtod(report_.c_str() + 4, nullptr);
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
        std::fflush(stdout);
        holdWhileAsked();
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

    return std::nullopt;
}
