// The audio path's figures, on a live stream served over loopback:
//   - the time from KRAudioController::prepareAudioWithURL to the did-prepare
//     notification (the player is ready to play), first and following runs;
//   - the process's CPU share while the stream plays to the audio sink for
//     ten seconds.
// The stream server runs in a child process, so that its work is not
// counted in the player's CPU share. The sink is KESTREL_AUDIO_SINK, by
// default "fakesink sync=true": real-speed decoding, no sound device.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/objects/NotificationCenter.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/RunLoop.h"
#include "radio/core/audio/KRAudioController.h"
#include "tests/platform/media/MediaServer.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

constexpr int kPreparations = 10;
constexpr double kPlaySeconds = 10;
constexpr double kTimeout = 20;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Starts the stream server in a child process; answers its URL and pid.
std::pair<std::string, pid_t> startServer() {
    std::string frames = core::Paths::readFile(KESTREL_BENCH_STREAM_FRAMES).value_or("");
    int channel[2];
    if (pipe(channel) != 0) return {"", -1};
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        testsupport::MediaServer server("", frames);
        std::string url = server.isListening() ? server.streamURL() : "";
        url += '\n';
        [[maybe_unused]] auto written = write(channel[1], url.data(), url.size());
        close(channel[1]);
        pause();  // until the parent ends it
        _exit(0);
    }
    close(channel[1]);
    std::string url;
    char c;
    while (read(channel[0], &c, 1) == 1 && c != '\n') url += c;
    close(channel[0]);
    return {url, child};
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("media_bench");
    core::ProgramEnd programEnd;
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);
    auto [url, server] = startServer();
    if (url.empty()) {
        std::fprintf(stderr, "the stream server did not start\n");
        return 1;
    }
    auto streamURL = *core::URL::parse(url);
    auto& loop = core::RunLoop::main();
    auto audio = KRAudioController::sharedInstance();

    bool prepared = false;
    auto token = core::NotificationCenter::defaultCenter().addObserver(
        KRAudioControllerDidPrepareNotificationName, audio.get(), [&](const core::Notification&) { prepared = true; });

    std::vector<double> times;
    for (int i = 0; i < kPreparations; ++i) {
        prepared = false;
        auto start = Clock::now();
        audio->prepareAudioWithURL(streamURL);
        if (!loop.runUntil([&] { return prepared; }, kTimeout)) {
            std::fprintf(stderr, "the stream did not become ready\n");
            kill(server, SIGTERM);
            return 1;
        }
        times.push_back(millisecondsSince(start));
    }
    core::NotificationCenter::defaultCenter().removeObserver(token);

    std::vector<double> warm(times.begin() + 1, times.end());
    std::sort(warm.begin(), warm.end());
    std::printf(
        "prepare to ready, loopback MP3 stream: first %.1f ms (starts GStreamer); "
        "then median %.1f ms, min %.1f ms, max %.1f ms over %zu runs\n",
        times.front(), warm[warm.size() / 2], warm.front(), warm.back(), warm.size());

    audio->play();
    double cpuBefore = cpuSeconds();
    auto start = Clock::now();
    loop.runFor(kPlaySeconds);
    double wall = millisecondsSince(start) / 1000;
    double cpu = cpuSeconds() - cpuBefore;
    double played = audio->avPlayer() ? audio->avPlayer()->currentTime() : 0;
    std::printf(
        "CPU while a stream plays to the sink for %.1f s: %.2f %% of one core "
        "(%.3f s of CPU; %.1f s of audio played)\n",
        wall, 100 * cpu / wall, cpu, played);
    audio->stop();

    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    return 0;
}
