// The radio's long lists and the video picture, headless at the phone's
// size and scale:
//   - scrolling the video list (10 rows against the development server's
//     40) and the track history (10 rows against 100): each step moves the
//     table by 20 points, lays the window out and draws it (what the host
//     does on the next frame); the median per step of each, and the ratio of
//     the long list against the short one (aim: at most 1.2, a step's cost
//     independent of the number of rows). The two histories are scrolled
//     side by side, a step of one then a step of the other, so that the
//     reference (10 rows) sees the same load of a busy machine;
//   - one decoded 640x360 picture of the sample clip (decoded by
//     media::VideoPlayer) made an image and drawn by its KRVideoPlayerView,
//     at the row's size and at the screen's width: the median per picture
//     (aim: well under 16 ms).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "platform/ui/lists/TableView.h"
#include "radio/core/audio/KRRadioPlayerController.h"
#include "radio/core/lists/KRTrackHistoryRemoteArrayController.h"
#include "radio/core/lists/KRVideoRemoteArrayController.h"
#include "radio/core/model/KRKestrelRadioDocumentController.h"
#include "radio/core/model/KRRadio.h"
#include "radio/core/model/KRVideoChannel.h"
#include "radio/core/service/KRClient.h"
#include "radio/screens/history/KRWhatTrackViewController.h"
#include "radio/screens/videos/KRVideoListViewController.h"
#include "radio/screens/videos/KRVideoPlayerView.h"
#include "tools/devserver/DevServerRadioClock.h"
#include "tools/devserver/DevServerVideos.h"
#include "tools/fixtureserver/FixtureServer.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double Step = 20;
constexpr int Steps = 120;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double milliseconds(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Scrolls `table` down and back up by Step points, Steps times, each step
// laid out and drawn: the time of each step.
std::vector<double> scrollSteps(ui::Window& window, ui::TableView& table) {
    const gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
    gfx::Canvas canvas(bounds.size, ui::Screen::mainScreen()->scale());
    window.layoutIfNeeded();
    window.drawInto(canvas, bounds);
    double bottom = std::max(0.0, table.contentSize().height - table.bounds().size.height);
    double y = 0, direction = 1;
    std::vector<double> steps;
    for (int i = 0; i < Steps; ++i) {
        if (y + direction * Step > bottom || y + direction * Step < 0) direction = -direction;
        y += direction * Step;
        auto start = Clock::now();
        table.setContentOffset({0, y});
        window.layoutIfNeeded();
        window.drawInto(canvas, bounds);
        steps.push_back(milliseconds(start));
    }
    return steps;
}

// Scrolls two tables the same way, a step of one then a step of the other,
// so that both see the same load of a busy machine: the time of each step
// of each.
std::pair<std::vector<double>, std::vector<double>> scrollStepsSideBySide(ui::Window& firstWindow, ui::TableView& first,
                                                                          ui::Window& secondWindow,
                                                                          ui::TableView& second) {
    const gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
    struct Side {
        Side(ui::Window& w, ui::TableView& t, gfx::Size size, double scale)
            : window(w), table(t), canvas(size, scale) {}
        ui::Window& window;
        ui::TableView& table;
        gfx::Canvas canvas;
        double bottom = 0, y = 0, direction = 1;
        std::vector<double> steps;
    };
    const double scale = ui::Screen::mainScreen()->scale();
    Side sides[2] = {Side(firstWindow, first, bounds.size, scale), Side(secondWindow, second, bounds.size, scale)};
    for (Side& side : sides) {
        side.window.layoutIfNeeded();
        side.window.drawInto(side.canvas, bounds);
        side.bottom = std::max(0.0, side.table.contentSize().height - side.table.bounds().size.height);
    }
    for (int i = 0; i < Steps; ++i) {
        for (Side& side : sides) {
            if (side.y + side.direction * Step > side.bottom || side.y + side.direction * Step < 0)
                side.direction = -side.direction;
            side.y += side.direction * Step;
            auto start = Clock::now();
            side.table.setContentOffset({0, side.y});
            side.window.layoutIfNeeded();
            side.window.drawInto(side.canvas, bounds);
            side.steps.push_back(milliseconds(start));
        }
    }
    return {std::move(sides[0].steps), std::move(sides[1].steps)};
}

// A history answer of `count` plays of radio 1, newest last, one cover each.
std::string historyOf(int count, const std::string& baseURL) {
    std::ostringstream items;
    std::time_t now = std::time(nullptr);
    for (int i = count; i > 0; --i) {
        std::time_t start = now - i * 30;
        char created[32], ended[32];
        std::tm parts{};
        localtime_r(&start, &parts);
        std::strftime(created, sizeof created, "%Y-%m-%d %H:%M:%S", &parts);
        std::time_t end = start + 30;
        localtime_r(&end, &parts);
        std::strftime(ended, sizeof ended, "%Y-%m-%d %H:%M:%S", &parts);
        if (i != count) items << ", ";
        items << R"({"model": "radio_event", "id_type": )" << 900000 + i << R"(, "id_radio": 1, "title": "Track )" << i
              << R"(", "artist": "Artist )" << i % 9 << R"(", "cover": ")" << baseURL << "/media/cover-" << (i % 18) + 1
              << R"(.png", "date_created": ")" << created << R"(", "date_end": ")" << ended << R"("})";
    }
    return R"({"errno_tab": {"sess": {"errno": 1, "msg": ""}}, "root_tab": {"events": [)" + items.str() + "]}}";
}

// The screen `name` as its scenario makes it in `state` against the server
// at `serverURL` (the root of its navigation stack), the scene kept in
// `scene`; null, said on stderr, when it cannot be made.
core::Ref<ui::ViewController> scenarioScreen(const char* name, const char* state, const std::string& serverURL,
                                             scenarios::Scene* scene) {
    const scenarios::ScreenScenario* scenario = scenarios::find(name);
    std::string error = "no scenario registered";
    if (scenario) *scene = scenarios::make(*scenario, {.state = state, .serverURL = serverURL}, &error);
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(scene->root);
    if (!navigation || navigation->viewControllers().empty()) {
        std::fprintf(stderr, "lists_bench: %s: %s\n", name, error.c_str());
        return nullptr;
    }
    return navigation->viewControllers().front();
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("lists_bench");
    core::ProgramEnd programEnd;
    auto& loop = core::RunLoop::main();
    std::string home =
        (std::filesystem::temp_directory_path() / ("kestrel-lists-bench-" + std::to_string(getpid()))).string();
    for (const char* variable : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        std::string path = home + "/" + variable;
        std::filesystem::create_directories(path);
        setenv(variable, path.c_str(), 1);
    }
    setenv("KESTREL_RESOURCES", KESTREL_BENCH_RESOURCES, 0);
    setenv("KESTREL_AUDIO_SINK", "fakesink sync=true", 0);

    fixtureserver::FixtureServer server(KESTREL_DEVSERVER_DATA, 0);
    devserver::installRadioClock(server, KESTREL_DEVSERVER_DATA, server.baseURL());
    devserver::installVideos(server, server.baseURL(), KESTREL_SAMPLE_CLIP);
    auto context = KRKestrelRadioDocumentController::defaultDocument()->managedObjectContext();
    ui::HeadlessHost host;
    const char* videosPath = "/social/api/get_youtube_video.json/argv/id_youtube_user/kestrelradio";

    // ---- the video list: 10 rows, then the server's 40 ----------------------
    auto videoList = [&](int rows) -> std::vector<double> {
        // The short list is one page of `rows`; the long one the server's own pages.
        if (rows <= 30) {
            server.answer(videosPath, {.contentType = "application/json",
                                       .body = devserver::videosAnswer(0, static_cast<std::size_t>(rows),
                                                                       server.baseURL(), std::time(nullptr))});
        } else {
            devserver::installVideos(server, server.baseURL(), KESTREL_SAMPLE_CLIP);
        }
        scenarios::Scene scene;
        auto screen = std::dynamic_pointer_cast<KRVideoListViewController>(
            scenarioScreen("KRVideoListViewController", "list", server.baseURL(), &scene));
        if (!screen) std::exit(1);
        auto window = host.makeWindow(scene.root);
        loop.runUntil([&] { return screen->dataState() == ui::ContentStateData; }, 30);
        if (rows > 30) {
            screen->loadMore();
            loop.runUntil([&] { return !screen->moreArticlesActivityIndicator()->isAnimating(); }, 30);
        }
        window->layoutIfNeeded();
        // Thumbnails loaded once (the memory cache serves them after).
        loop.runFor(1.0);
        long shown = screen->tableView()->numberOfRowsInSection(0);
        if (shown != rows) std::fprintf(stderr, "lists_bench: %ld video rows, not %d\n", shown, rows);
        return scrollSteps(*window, *screen->tableView());
    };
    double videos10 = median(videoList(10)), videos40 = median(videoList(40));
    std::printf(
        "video list, scroll step (20 pt, layout and draw): 10 rows median %.3f ms, 40 rows median %.3f ms, "
        "ratio %.2f; aim: at most 1.2: %s\n",
        videos10, videos40, videos40 / videos10, videos40 / videos10 <= 1.2 ? "met" : "NOT met");

    // ---- the track history: 10 rows, then 100 -------------------------------
    auto radio = std::dynamic_pointer_cast<KRRadio>(context->insertNewObject("Radio"));
    radio->setValueForKey(core::Value(1), "identifier");
    radio->setValueForKey(core::Value("Kestrel Radio"), "title");
    // Each list is loaded from its own answer and keeps its rows (the
    // screen shows what its own request brought); both are then scrolled
    // side by side.
    struct Loaded {
        core::Ref<KRWhatTrackViewController> screen;
        core::Ref<ui::Window> window;
        scenarios::Scene scene;
    };
    auto history = [&](int rows) -> Loaded {
        std::string answer = historyOf(rows, server.baseURL());
        server.answer("/radio/api/get_all_events/", {.contentType = "application/json", .body = answer});
        scenarios::Scene scene;
        auto screen = std::dynamic_pointer_cast<KRWhatTrackViewController>(
            scenarioScreen("KRWhatTrackViewController", "rows", server.baseURL(), &scene));
        if (!screen) std::exit(1);
        auto window = host.makeWindow(scene.root);
        screen->setRadio(radio);
        loop.runUntil([&] { return !screen->activityIndicator()->isAnimating(); }, 30);
        loop.runFor(1.0);
        return {screen, window, std::move(scene)};
    };
    Loaded shortHistory = history(10), longHistory = history(100);
    for (auto [loaded, rows] : {std::pair{&shortHistory, 10L}, std::pair{&longHistory, 100L}}) {
        long shown = loaded->screen->tableView()->numberOfRowsInSection(0);
        if (shown != rows) std::fprintf(stderr, "lists_bench: %ld history rows, not %ld\n", shown, rows);
    }
    auto [shortSteps, longSteps] = scrollStepsSideBySide(*shortHistory.window, *shortHistory.screen->tableView(),
                                                         *longHistory.window, *longHistory.screen->tableView());
    double history10 = median(shortSteps), history100 = median(longSteps);
    std::printf(
        "track history, scroll step (20 pt, layout and draw) of 100 rows: median %.3f ms; reference (10 rows): "
        "median %.3f ms; ratio %.2f; aim: at most 1.2: %s\n",
        history100, history10, history100 / history10, history100 / history10 <= 1.2 ? "met" : "NOT met");

    // ---- one decoded picture drawn by the player view ---------------------
    auto player = media::VideoPlayer::create(
        *core::URL::parse(server.baseURL() + "/videos/" + devserver::videoIdentifier(1) + ".webm"));
    std::optional<media::VideoFrame> frame;
    player->setFrameHandler([&] {
        if (auto latest = player->takeLatestFrame()) frame = std::move(latest);
    });
    if (!loop.runUntil([&] { return frame.has_value(); }, 30)) {
        std::fprintf(stderr, "lists_bench: the sample clip gave no picture\n");
        return 1;
    }
    player->drop();
    for (gfx::Size size : {gfx::Size{150, 85}, gfx::Size{375, 211}}) {
        gfx::Rect bounds{0, 0, size.width, size.height};
        auto view = std::make_shared<KRVideoPlayerView>(bounds);
        gfx::Canvas canvas(size, ui::Screen::mainScreen()->scale());
        constexpr int Pictures = 60;
        std::vector<std::vector<std::uint32_t>> copies(Pictures, frame->pixels);
        std::vector<double> times;
        for (int i = 0; i < Pictures; ++i) {
            auto start = Clock::now();
            view->showFrame(gfx::Image::fromPixels(frame->width, frame->height, 1, std::move(copies[i])));
            canvas.fillRect(bounds, gfx::Color::black());
            view->draw(canvas, bounds);
            times.push_back(milliseconds(start));
        }
        std::printf(
            "video picture %dx%d into a %.0fx%.0f-point view at scale %.0f: median %.3f ms per picture "
            "(aim: under 16 ms, a frame at 60 a second): %s\n",
            frame->width, frame->height, size.width, size.height, ui::Screen::mainScreen()->scale(), median(times),
            median(times) < 16 ? "met" : "NOT met");
    }
    core::ProgramEnd::end();  // the writes done and the queues stopped before the folder goes
    std::filesystem::remove_all(home);
    return 0;
}
