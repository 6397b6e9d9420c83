// kestrel-radio: the radio application. See radio/app/README.md.
//
//   kestrel-radio                  the application in its window
//   kestrel-radio --empty-window   an empty window, drawn once (the floor of the start-up benchmark)
//
// Settings read at start: KESTREL_SITE_BASE_URL, KESTREL_MEDIA_BASE_URL,
// KESTREL_ADSERVER_BASE_URL, the web services (KREnvironmentPlugin), the
// build's by default; the benchmarks' reports and the pictures
// (KESTREL_BENCH_REPORT, KESTREL_SCREENSHOT_DIR) are KRProbes's.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Paths.h"
#include "platform/core/files/SingleInstance.h"
#include "platform/core/memory/StartUpHeap.h"
#include "platform/core/threads/ProgramEnd.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/media/PlaybinAudioPlayer.h"
#include "radio/app/program/KRApplicationRunner.h"
#include "radio/app/program/KRProbes.h"
#include "radio/core/audio/KRRadioPlayerController.h"

namespace {

// About what the first frame of the side panel allocates on the main thread.
constexpr std::size_t kStartUpHeap = 16 * 1024 * 1024;

// One running instance per user: a second launch hands its arguments over
// and ends. The status to end with, unless this is the running instance.
std::optional<int> becomeRunningInstance(core::SingleInstance& instance, const std::vector<std::string>& arguments) {
    core::ErrorPtr error;
    switch (instance.acquire(arguments, &error)) {
        case core::SingleInstance::Role::HandedOver:
            std::printf("kestrel-radio: already running; the running instance took over\n");
            return 0;
        case core::SingleInstance::Role::Failed:
            std::fprintf(stderr, "kestrel-radio: %s\n",
                         error ? error->localizedDescription().c_str() : "cannot be the running instance");
            return 1;
        case core::SingleInstance::Role::Primary:
            break;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // Its folders, lock, keychain and user defaults are named after it.
    core::Paths::setApplicationFolderName("kestrel-radio");
    // However main ends, the program ends in order (a listing's rows still
    // being written reach the file, the pipelines' threads are stopped and
    // joined) before exit() tears down the statics their work reads.
    core::ProgramEnd programEnd;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The players' network time-out, read once from its setting.
    media::PlaybinAudioPlayer::setDefaultNetworkTimeout(media::PlaybinAudioPlayer::networkTimeoutFromSetting(
        std::getenv(media::PlaybinAudioPlayer::NetworkTimeoutEnvironmentVariable)));
    KRProbes probes;
    if (!arguments.empty() && arguments[0] == "--empty-window") return probes.runEmptyWindow();
    if (std::ranges::any_of(arguments, [](const std::string& a) { return a == "--help" || a == "-h"; })) {
        std::printf("usage: kestrel-radio [--empty-window]\n");
        return 0;
    }
    core::SingleInstance instance;  // named after the program
    if (auto status = becomeRunningInstance(instance, arguments)) return *status;
    if (auto status = probes.becameRunningInstance()) return *status;
    // The heap the first frame is drawn in, made ready while the display opens.
    core::StartUpHeap::begin(kStartUpHeap);
    instance.setHandOverHandler(
        [](const std::vector<std::string>&) { CORE_LOG("a second launch was handed over to this instance"); });

    probes.willLaunch();
    KRApplicationRunner runner;
    std::string error;
    if (!runner.start(&error)) {
        std::fprintf(stderr, "kestrel-radio: no display: %s\n", error.c_str());
        return 1;
    }
    if (auto status = probes.run(runner)) return *status;
    core::RunLoop::main().run();  // until the window closes or SIGTERM
    KRRadioPlayerController::sharedInstance()->setRadio(nullptr);
    return 0;
}
