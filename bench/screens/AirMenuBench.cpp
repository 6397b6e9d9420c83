// The air side menu's turn, headless at scale 2 (the phone screen): the
// window is drawn each time the turn has moved, as a display would at its
// next frame, while the run loop's clock runs the 0.4-second turn (60
// steps a second), over 10 shows and 10 hides. The reference, drawn in the
// same run: the same window still, with the menu closed (a plain frame).
// Printed, one line per figure with its reference, ratio, aim and "met" or
// "NOT met": frames drawn per second of the turn (aim: at least 60), and the
// slowest frame (aim: none over 33 ms, two frames of a 60-a-second
// display); then the median and mean time to draw one frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "libs/scenarios/ScreenScenario.h"
#include "news/screens/airmenu/HSAirSideMenuViewController.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/Window.h"
#include "platform/core/files/Paths.h"
#include "platform/core/threads/ProgramEnd.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main() {
    core::Paths::setApplicationFolderName("airmenu_bench");
    core::ProgramEnd programEnd;
    auto& loop = core::RunLoop::main();  // this thread is the main thread
    ui::HeadlessHost host;               // a phone at scale 2
    // The container with its pages of rows, as its screen scenario makes it.
    const scenarios::ScreenScenario* scenario = scenarios::find("HSAirSideMenuViewController");
    std::string error;
    scenarios::Scene scene = scenario ? scenarios::make(*scenario, {.state = "centre"}, &error) : scenarios::Scene{};
    auto container = std::dynamic_pointer_cast<HSAirSideMenuViewController>(scene.root);
    if (!container) {
        std::fprintf(stderr, "airmenu_bench: the air side menu's scenario made no container %s\n", error.c_str());
        return 1;
    }
    const core::Ref<ui::ViewController>& center = container->centerViewController();
    auto window = host.makeWindow(container);
    host.layout();

    const gfx::Rect bounds = ui::Screen::mainScreen()->bounds();
    gfx::Canvas canvas(bounds.size, ui::Screen::mainScreen()->scale());
    // The screen is on show before the menu is asked for.
    window->layoutIfNeeded();
    window->drawInto(canvas, bounds);
    std::vector<double> drawMs;
    long frames = 0;
    double turning = 0;
    constexpr int Rounds = 10;
    for (int round = 0; round < 2 * Rounds; ++round) {
        if (round % 2 == 0)
            container->showLeftViewFromViewController(center.get(), nullptr);
        else
            container->showCenterViewOnComplete(nullptr);
        auto start = Clock::now();
        double last = -1;
        while (container->isTurning()) {
            loop.runOnce();
            double progress = container->turnProgress();
            if (progress == last) continue;
            last = progress;
            auto drawStart = Clock::now();
            window->layoutIfNeeded();
            window->drawInto(canvas, bounds);
            drawMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - drawStart).count());
            ++frames;
        }
        turning += std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The reference: the window still, the menu closed, drawn as often.
    std::vector<double> stillMs;
    for (long i = 0; i < frames; ++i) {
        auto drawStart = Clock::now();
        window->layoutIfNeeded();
        window->drawInto(canvas, bounds);
        stillMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - drawStart).count());
    }
    const double still = median(stillMs);
    const double fps = turning > 0 ? frames / turning : 0;
    const double slowest = drawMs.empty() ? 0 : *std::max_element(drawMs.begin(), drawMs.end());
    const double stillFps = still > 0 ? 1000.0 / still : 0;
    std::printf("air side menu turn, headless at scale %.0f, %d shows and %d hides of %.1f s:\n",
                ui::Screen::mainScreen()->scale(), Rounds, Rounds, HSAirSideMenuViewController::TurnDuration);
    std::printf(
        "  frames drawn per second while turning: %.1f; reference (a still frame, menu closed): %.1f a second; "
        "ratio %.2f; aim: at least 60: %s\n",
        fps, stillFps, stillFps > 0 ? fps / stillFps : 0, fps >= 60 ? "met" : "NOT met");
    std::printf(
        "  slowest frame while turning: %.2f ms; reference (a still frame, menu closed): %.2f ms; ratio %.2f; "
        "aim: none over 33 ms: %s\n",
        slowest, still, still > 0 ? slowest / still : 0, slowest <= 33 ? "met" : "NOT met");
    double total = 0;
    for (double ms : drawMs) total += ms;
    std::printf("  frames: %ld in %.2f s of turning; mean time to draw one %.2f ms, median %.2f ms\n", frames, turning,
                drawMs.empty() ? 0 : total / drawMs.size(), median(drawMs));
    return 0;
}
