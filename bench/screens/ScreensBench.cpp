// The full radio player while the development server's stream plays:
//   - a track change: the bindings set the labels, then the window is laid
//     out and the area it says changed is drawn over the last frame (what
//     the window host does on the next frame), against
//   - the same tree from scratch: a new player screen in its host (the
//     player's registered screen scenario, as kestrel-screens shows it),
//     loaded from its interface file, laid out and drawn;
// medians of 40 each, and their ratio (aim: at most 0.5); then VmRSS after
// the stream has played for five seconds (aim: at most 80 MB).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRCurrentTrackRemoteObjectController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRTrack.h"
#include "radio/core/service/KRClient.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tools/fixtureserver/FixtureServer.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("screens_bench");
    core::ProgramEnd programEnd;
    core::RunLoop::main();  // this thread is the main thread
    std::string home =
        (std::filesystem::temp_directory_path() / ("kestrel-screens-bench-" + std::to_string(getpid()))).string();
    for (const char* variable : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        std::string path = home + "/" + variable;
        std::filesystem::create_directories(path);
        setenv(variable, path.c_str(), 1);
    }
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);

    fixtureserver::FixtureServer server(KESTREL_DEVSERVER_DATA, 0);
    devserver::installRadioClock(server, KESTREL_DEVSERVER_DATA, server.baseURL());
    auto client = std::make_shared<KRClient>();
    client->setHostURL(core::URL::parse(server.baseURL()));
    const auto& controller = KRRadioPlayerController::sharedInstance();
    controller->trackRemoteObjectController()->setClient(client);

    const scenarios::ScreenScenario* scenario = scenarios::find("KRRadioPlayerViewController");
    if (!scenario) {
        std::fprintf(stderr, "screens_bench: the player's screen scenario is not registered\n");
        return 1;
    }
    // The bench hands the player its radio itself, once it measured what
    // the screen holds without a stream: the scenario is given the player
    // as the bench's own, so it hands it none.
    const scenarios::Request fullPlayer{.state = "full.playing", .serverURL = server.baseURL(), .parts = {controller}};
    std::string error;
    ui::HeadlessHost host;
    auto window = host.makeWindow(scenarios::make(*scenario, fullPlayer, &error).root);
    auto& loop = core::RunLoop::main();

    core::Ref<KRRadio> radio;
    client->listRadios([&](const core::Value& result, core::ErrorPtr) {
        if (result.isArray() && !result.array().empty()) radio = result.array().front().objectAs<KRRadio>();
    });
    if (!loop.runUntil([&] { return radio != nullptr; }, 30)) {
        std::fprintf(stderr, "screens_bench: the development server listed no radio\n");
        return 1;
    }
    double beforeStream = residentMegabytes();
    controller->setRadio(radio);
    if (!loop.runUntil([&] { return controller->state() == KRRadioPlayerStatePlaying; }, 30)) {
        std::fprintf(stderr, "screens_bench: the stream did not play (state %d)\n",
                     static_cast<int>(controller->state()));
        return 1;
    }
    controller->setTracking(false);  // the bench changes the track itself

    const gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
    gfx::Canvas canvas(bounds.size, ui::Screen::mainScreen()->scale());
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    constexpr int Rounds = 40;

    // The first frame, drawn whole: the track changes draw over it.
    window->layoutPass();
    window->drawInto(canvas, window->takeDisplayRect());
    std::vector<double> changes;
    gfx::Rect drawnAgain;
    for (int i = 0; i < Rounds; ++i) {
        auto track = std::dynamic_pointer_cast<KRTrack>(context->insertNewObject("Track"));
        track->setValueForKey(core::Value(100000 + i), "identifier");
        track->setValueForKey(core::Value("Track number " + std::to_string(i)), "title");
        track->setValueForKey(core::Value("Artist " + std::to_string(i % 7)), "artist");
        auto start = Clock::now();
        radio->setCurrentTrack(track);
        window->layoutPass();
        gfx::Rect area = window->takeDisplayRect();
        window->drawInto(canvas, area);
        changes.push_back(milliseconds(start));
        drawnAgain = drawnAgain.unionWith(area);
    }

    std::vector<double> fresh;
    for (int i = 0; i < Rounds; ++i) {
        auto start = Clock::now();
        auto otherWindow = std::make_shared<ui::Window>(bounds);
        otherWindow->setRootViewController(scenarios::make(*scenario, fullPlayer, &error).root);
        otherWindow->layoutIfNeeded();
        otherWindow->drawInto(canvas, bounds);
        fresh.push_back(milliseconds(start));
    }
    double change = median(changes), scratch = median(fresh);
    std::printf(
        "full player, track change, layout and draw: median %.3f ms (drawn again: %.0fx%.0f of %.0fx%.0f points)\n",
        change, drawnAgain.width(), drawnAgain.height(), bounds.width(), bounds.height());
    std::printf("full player from scratch (load, layout, draw): median %.3f ms\n", scratch);
    std::printf("ratio %.2f; aim: at most 0.5: %s\n", change / scratch, change / scratch <= 0.5 ? "met" : "NOT met");

    loop.runFor(5);
    double playing = residentMegabytes();
    std::printf(
        "VmRSS while the stream plays: %.1f MB (%.1f MB with the player shown before the stream); aim: at most 80 MB: "
        "%s\n",
        playing, beforeStream, playing <= 80 ? "met" : "NOT met");
    controller->setRadio(nullptr);
    core::ProgramEnd::end();  // the writes done and the queues stopped before the folder goes
    std::filesystem::remove_all(home);
    return 0;
}
