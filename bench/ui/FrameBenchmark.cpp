// The view tree's frame: one screen-sized tree at scale 2 of 200 views (40
// text runs, 10 images, 20 rounded views with shadows), drawn whole. Then the
// same tree with 10,000 further views below the visible area, which must not
// cost more than 1.5 times as much: nothing off screen is drawn, and nothing
// is laid out again once laid out. BM_FrameOffscreenRatio prints both
// medians and their ratio from one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

namespace {

gfx::ImagePtr makeCover() {
    // A 60x60-point picture at scale 2 with a gradient, so it is no flat fill.
    const int size = 120;
    std::vector<std::uint32_t> pixels(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[y * size + x] = 0xFF000000u | (static_cast<std::uint32_t>(x * 2) << 16) |
                                   (static_cast<std::uint32_t>(y * 2) << 8) | 0x80u;
    return gfx::Image::fromPixels(size, size, 2, std::move(pixels));
}

// Builds the screen: a header, 20 rows (each a rounded, shadowed card with
// two labels and a thin separator; every other row with an image), a footer
// of plain tiles. 200 views in all below the root.
struct Screen {
    ui::HeadlessHost host;
    core::Ref<ui::Window> window;
    core::Ref<ui::ViewController> root = std::make_shared<ui::ViewController>();
    int views = 0;

    explicit Screen(int offscreenViews) {
        window = host.makeWindow(root);
        ui::View& top = *root->view();
        top.setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
        auto cover = makeCover();
        auto font = gfx::Font::fontWithName("PTSans-Regular", 10);
        auto bold = gfx::Font::fontWithName("PTSans-Bold", 12);

        auto header = add(top, {0, 0, 375, 64}, gfx::Color::fromRGB255(226, 0, 26));
        for (int i = 0; i < 9; ++i) add(*header, {8.0 + i * 40, 24, 32, 32}, gfx::Color::white().withAlpha(0.3));

        for (int row = 0; row < 20; ++row) {
            double y = 70 + row * 28;
            auto card = add(top, {8, y, 359, 26}, gfx::Color::white());
            card->layer()->setCornerRadius(6);
            card->layer()->setShadowOpacity(0.4);
            card->layer()->setShadowRadius(3);
            card->layer()->setShadowOffset({0, 1});
            card->layer()->setShadowColor(gfx::Color::black());
            if (row % 2 == 0) card->layer()->setShadowPath(gfx::Path::roundedRect(card->bounds(), 6));
            auto title = std::make_shared<ui::Label>(gfx::Rect{40, 1, 300, 14});
            title->setFont(bold);
            title->setText("Titre de l'article numéro " + std::to_string(row));
            card->addSubview(title);
            auto subtitle = std::make_shared<ui::Label>(gfx::Rect{40, 14, 300, 11});
            subtitle->setFont(font);
            subtitle->setTextColor(gfx::Color::fromRGB255(153, 153, 153));
            subtitle->setText("Publié il y a " + std::to_string(row + 2) + " minutes par la rédaction");
            card->addSubview(subtitle);
            add(*card, {40, 25, 319, 0.5}, gfx::Color::fromRGB255(221, 221, 221));
            if (row % 2 == 0) {
                auto image = std::make_shared<ui::ImageView>(gfx::Rect{4, 1, 24, 24});
                image->setImage(cover);
                image->setContentMode(ui::ContentMode::ScaleAspectFill);
                image->setClipsToBounds(true);
                card->addSubview(image);
            } else {
                add(*card, {4, 1, 24, 24}, gfx::Color::fromRGB255(200, 200, 200));
            }
            views += 2;
        }
        // Plain tiles until the tree holds 200 views.
        int left = 200 - views;
        for (int i = 0; i < left; ++i) {
            double x = (i % 25) * 15.0, y = 632 + (i / 25) * 9.0;
            add(top, {x, y, 14, 8}, gfx::Color::fromRGB255(50 + i % 200, 80, 120));
        }
        // Further views below the visible area, in groups of 100.
        for (int done = 0; done < offscreenViews;) {
            auto group = std::make_shared<ui::View>(gfx::Rect{0, 700.0 + done, 375, 100});
            top.addSubview(group);
            for (int i = 0; i < 99 && done < offscreenViews; ++i, ++done) {
                auto v = std::make_shared<ui::View>(gfx::Rect{(i % 10) * 37.0, (i / 10) * 10.0, 36, 9});
                v->setBackgroundColor(gfx::Color::fromRGB255(i, 100, 200));
                group->addSubview(v);
            }
            ++done;
        }
        window->layoutPass();
    }

    core::Ref<ui::View> add(ui::View& parent, gfx::Rect frame, gfx::Color color) {
        auto v = std::make_shared<ui::View>(frame);
        v->setBackgroundColor(color);
        parent.addSubview(v);
        ++views;
        return v;
    }

    void drawFrame(gfx::Canvas& canvas) {
        canvas.clear();
        window->drawInto(canvas, window->bounds());
    }
};

double medianFrameMilliseconds(Screen& screen, int frames) {
    gfx::Canvas canvas({375, 667}, 2);
    screen.drawFrame(canvas);  // warm the caches (glyphs, fonts)
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        auto start = std::chrono::steady_clock::now();
        screen.drawFrame(canvas);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_Frame(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)));
    gfx::Canvas canvas({375, 667}, 2);
    screen.drawFrame(canvas);
    for (auto _ : state) screen.drawFrame(canvas);
    state.counters["views"] = screen.views + static_cast<double>(state.range(0));
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameOffscreenRatio(benchmark::State& state) {
    Screen plain(0);
    double base = medianFrameMilliseconds(plain, 60);
    // UI_BENCH_FRAME_PNG=<path> keeps the frame for a look.
    if (const char* path = std::getenv("UI_BENCH_FRAME_PNG")) plain.window->snapshotWindow()->writePNG(path);
    double withOffscreen = 0;
    {
        Screen crowded(10000);
        withOffscreen = medianFrameMilliseconds(crowded, 60);
    }
    for (auto _ : state) benchmark::DoNotOptimize(base);
    state.counters["frame_ms"] = base;
    state.counters["frame_with_10000_offscreen_ms"] = withOffscreen;
    state.counters["ratio"] = withOffscreen / base;
}
BENCHMARK(BM_FrameOffscreenRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
