#pragma once
// The screen both window programs of the start-up benchmark show: the view
// tree of FrameBenchmark.cpp (a header, 20 rounded, shadowed cards with two
// labels, a separator and an image or a tile each, plain tiles up to 200
// views), built the same way in both, plus, when asked, one web view of
// 355x200 points over the lower part of the screen showing a short page.
// Each program prints one line when its first frame is drawn:
//   "<ms from the parent's start to main> <ms to the first frame> <VmHWM MB>"
// measured from KESTREL_BENCH_START, the parent's CLOCK_MONOTONIC in
// nanoseconds just before it started the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Label.h"
#include "platform/ui/core/View.h"

namespace windowbench {

inline double millisecondsSinceStart() {
    const char* start = std::getenv("KESTREL_BENCH_START");
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    double nanoseconds = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
    return start ? (nanoseconds - std::strtod(start, nullptr)) / 1e6 : 0;
}

inline double peakResidentMegabytes() {
    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return 0;
    char line[256];
    double kilobytes = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::strtod(line + 6, nullptr);
    }
    std::fclose(file);
    return kilobytes / 1024;
}

inline core::Ref<ui::View> addView(ui::View& parent, gfx::Rect frame, gfx::Color color) {
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(color);
    parent.addSubview(v);
    return v;
}

inline void buildScreen(ui::View& top) {
    const int size = 120;
    std::vector<std::uint32_t> pixels(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[y * size + x] = 0xFF000000u | (static_cast<std::uint32_t>(x * 2) << 16) |
                                   (static_cast<std::uint32_t>(y * 2) << 8) | 0x80u;
    auto cover = gfx::Image::fromPixels(size, size, 2, std::move(pixels));
    auto font = gfx::Font::fontWithName("PTSans-Regular", 10);
    auto bold = gfx::Font::fontWithName("PTSans-Bold", 12);
    int views = 0;
    top.setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    auto header = addView(top, {0, 0, 375, 64}, gfx::Color::fromRGB255(226, 0, 26));
    ++views;
    for (int i = 0; i < 9; ++i, ++views)
        addView(*header, {8.0 + i * 40, 24, 32, 32}, gfx::Color::white().withAlpha(0.3));
    for (int row = 0; row < 20; ++row) {
        double y = 70 + row * 28;
        auto card = addView(top, {8, y, 359, 26}, gfx::Color::white());
        card->layer()->setCornerRadius(6);
        card->layer()->setShadowOpacity(0.4);
        card->layer()->setShadowRadius(3);
        card->layer()->setShadowOffset({0, 1});
        card->layer()->setShadowColor(gfx::Color::black());
        auto title = std::make_shared<ui::Label>(gfx::Rect{40, 1, 300, 14});
        title->setFont(bold);
        title->setText("Titre de l'article numéro " + std::to_string(row));
        card->addSubview(title);
        auto subtitle = std::make_shared<ui::Label>(gfx::Rect{40, 14, 300, 11});
        subtitle->setFont(font);
        subtitle->setTextColor(gfx::Color::fromRGB255(153, 153, 153));
        subtitle->setText("Publié il y a " + std::to_string(row + 2) + " minutes par la rédaction");
        card->addSubview(subtitle);
        addView(*card, {40, 25, 319, 0.5}, gfx::Color::fromRGB255(221, 221, 221));
        if (row % 2 == 0) {
            auto image = std::make_shared<ui::ImageView>(gfx::Rect{4, 1, 24, 24});
            image->setImage(cover);
            image->setContentMode(ui::ContentMode::ScaleAspectFill);
            image->setClipsToBounds(true);
            card->addSubview(image);
        } else {
            addView(*card, {4, 1, 24, 24}, gfx::Color::fromRGB255(200, 200, 200));
        }
        views += 5;
    }
    for (int i = 0; views < 200; ++i, ++views) {
        double x = (i % 25) * 15.0, y = 632 + (i / 25) * 9.0;
        addView(top, {x, y, 14, 8}, gfx::Color::fromRGB255(50 + i % 200, 80, 120));
    }
}

}  // namespace windowbench
