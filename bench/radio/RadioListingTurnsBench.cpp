// The start-up listing of 100,000 radios (about 28 MB) through the real
// pipeline into a fresh radio store, then the same answer again over the
// stored radios: for each, the longest turn of the main loop while it
// lists (the most time between two firings of a 5 ms timer, less the 5 ms,
// in wall time and in the main thread's processor time) and the time from
// the request to the controller's content. The goal: no turn over 100 ms.
//
//   radio_listing_bench [radios]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/threads/ProcessorClock.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/core/threads/Timer.h"
#include "radio/core/lists/KRRadioRemoteArrayController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TemporaryHome.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTimerInterval = 0.005;
constexpr double kGoalSeconds = 0.100;

std::string radiosAnswer(int count) {
    std::string body = R"({"errno_tab":{"sess":{"errno":1}},"root_tab":{"items":[)";
    body.reserve(static_cast<std::size_t>(count) * 280 + 100);
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        if (i > 1) body += ',';
        body += R"({"model":"radio","id_type":)" + n + R"(,"title":"Kestrel Radio )" + n +
                R"(","source":"http://127.0.0.1:8642/streams/kestrel-)" + n +
                R"(.mp3","fetchProgram":"/radio/api/current_show/)" + n +
                R"(.json","fetchTrack":"/radio/api/current_track/)" + n +
                R"(.json","media":"http://127.0.0.1:8642/media/radio-)" + n + R"(.png"})";
    }
    body += "]}}";
    return body;
}

struct Round {
    double seconds = 0;        // request to content
    double longestWall = 0;    // the longest turn, wall time
    double longestThread = 0;  // the longest turn, the main thread's processor time
    std::size_t radios = 0;
    bool success = false;
};

Round list(const core::Ref<KRRadioRemoteArrayController>& radios) {
    Round round;
    auto lastWall = Clock::now();
    double lastThread = core::threadProcessorSeconds();
    auto timer = core::Timer::scheduledTimer(kTimerInterval, true, [&](core::Timer&) {
        auto wall = Clock::now();
        double thread = core::threadProcessorSeconds();
        round.longestWall =
            std::max(round.longestWall, std::chrono::duration<double>(wall - lastWall).count() - kTimerInterval);
        round.longestThread = std::max(round.longestThread, thread - lastThread);
        lastWall = wall;
        lastThread = thread;
    });
    bool done = false;
    auto start = Clock::now();
    radios->listObjectsWithCompletionBlock([&](bool ok, core::ErrorPtr error) {
        if (!ok) std::fprintf(stderr, "list failed: %s\n", error ? error->description().c_str() : "?");
        round.success = ok;
        done = true;
    });
    core::RunLoop::main().runUntil([&] { return done; }, 600);
    round.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    timer->invalidate();
    round.radios = radios->arrangedObjects().size();
    return round;
}

void print(const char* name, const Round& round) {
    std::printf("%-28s %8zu radios  to content %6.2f s  longest turn %6.0f ms (processor %4.0f ms)  %s\n", name,
                round.radios, round.seconds, round.longestWall * 1000, round.longestThread * 1000,
                round.longestThread <= kGoalSeconds ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    core::Paths::setApplicationFolderName("radio_listing_bench");
    core::ProgramEnd programEnd;
    core::RunLoop::main();  // this thread is the main thread
    int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    testsupport::ScopedHome scopedHome("kestrel-listing-bench");
    const std::string& home = scopedHome.path();
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);

    testsupport::FixtureServer server(home);
    server.answer("/radio/api/get_radio.json/",
                  testsupport::FixtureServer::Answer{.contentType = "application/json", .body = radiosAnswer(count)});
    auto radios = KRRadioRemoteArrayController::create();
    auto client = std::make_shared<KRClient>();
    client->setHostURL(core::URL::parse(server.baseURL()));
    radios->setClient(client);

    Round first = list(radios);
    Round second = list(radios);
    print("first listing, fresh store", first);
    print("same listing, all stored", second);
    bool met = first.longestThread <= kGoalSeconds && second.longestThread <= kGoalSeconds;
    std::printf("goal (no main-loop turn over %.0f ms of the main thread's processor time): %s\n", kGoalSeconds * 1000,
                met ? "met" : "NOT met");
    return first.success && second.success && first.radios == static_cast<std::size_t>(count) ? 0 : 1;
}
