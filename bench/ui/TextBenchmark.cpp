// Text measurement and the costlier gfx drawing steps.
//
// BM_MeasureText: measurements per second (items_per_second) of 30-character
// texts in a cached font on one line, the figure asked of the toolkit;
// BM_MeasureWrappedText the same within 120 points, wrapped over several
// lines. Every measured text is new (a counter makes it unique), so none is
// served from the kept sizes; BM_MeasureKnownText measures 64 texts again
// and again, as a table measuring its cells at each reload does. BM_PerspectiveImage draws a phone-sized picture
// (750x1334 pixels) through a 3D turn with perspective, BM_BlurCover blurs a
// 600x600 cover, BM_DrawTextRuns draws the same 40 short labels on a
// phone-sized canvas at scale 2 at every iteration, as frames drawn one after
// the other do (their layouts are kept).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"

namespace {

std::vector<std::string> thirtyCharacterTexts() {
    const char* words[] = {"radio",    "morning", "show",   "news", "weather", "concert", "album",   "live",
                           "festival", "song",    "studio", "tour", "jazz",    "rock",    "tonight", "guest"};
    std::vector<std::string> texts;
    unsigned state = 7;
    while (texts.size() < 64) {
        std::string text;
        while (text.size() < 30) {
            state = state * 1103515245u + 12345u;
            if (!text.empty()) {
                text += ' ';
            }
            text += words[(state >> 16) % 16];
        }
        texts.push_back(text.substr(0, 30));
    }
    return texts;
}

// A new 30-character text for each call: one of the 64 with its last six
// characters replaced by a counter.
class FreshTexts {
public:
    const std::string& next() {
        const std::string& base = texts_[count_ % texts_.size()];
        char digits[8];
        std::snprintf(digits, sizeof digits, "%06u", count_++ % 1000000u);
        current_ = base.substr(0, 24) + digits;
        return current_;
    }

private:
    std::vector<std::string> texts_ = thirtyCharacterTexts();
    std::string current_;
    unsigned count_ = 0;
};

void BM_MeasureText(benchmark::State& state) {
    FreshTexts texts;
    gfx::FontPtr font = gfx::Font::fontWithName("PTSans-Regular", 15);
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->measure(texts.next()));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MeasureText);

void BM_MeasureWrappedText(benchmark::State& state) {
    FreshTexts texts;
    gfx::FontPtr font = gfx::Font::fontWithName("PTSans-Regular", 15);
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->measure(texts.next(), 120, gfx::LineBreakMode::WordWrap, 0));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MeasureWrappedText);

void BM_MeasureKnownText(benchmark::State& state) {
    std::vector<std::string> texts = thirtyCharacterTexts();
    gfx::FontPtr font = gfx::Font::fontWithName("PTSans-Regular", 15);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->measure(texts[i++ % texts.size()], 120, gfx::LineBreakMode::WordWrap, 0));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MeasureKnownText);

void BM_DrawTextRuns(benchmark::State& state) {
    std::vector<std::string> texts = thirtyCharacterTexts();
    gfx::FontPtr font = gfx::Font::fontWithName("PTSans-Regular", 15);
    gfx::Canvas canvas({375, 667}, 2);
    for (auto _ : state) {
        for (int i = 0; i < 40; ++i) {
            canvas.drawText(texts[i % texts.size()], {10, 10.0 + i * 16, 355, 18}, *font, gfx::Color::black(),
                            gfx::TextAlignment::Left, gfx::LineBreakMode::TruncateTail, 1);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 40);
}
BENCHMARK(BM_DrawTextRuns)->Unit(benchmark::kMillisecond);

void BM_PerspectiveImage(benchmark::State& state) {
    std::vector<std::uint32_t> pixels(750 * 1334);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = 0xff000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
    }
    gfx::ImagePtr picture = gfx::Image::fromPixels(750, 1334, 2, std::move(pixels));
    gfx::Canvas canvas({375, 667}, 2);
    gfx::Transform3D perspective;
    perspective.m34 = -1.0 / 500;
    gfx::Transform3D turn = gfx::Transform3D::rotation(std::numbers::pi / 6, 0, 1, 0).concat(perspective);
    canvas.translate(187.5, 333.5);
    for (auto _ : state) {
        canvas.drawImage(*picture, {-187.5, -333.5, 375, 667}, turn);
    }
}
BENCHMARK(BM_PerspectiveImage)->Unit(benchmark::kMillisecond);

void BM_BlurCover(benchmark::State& state) {
    gfx::ImagePtr cover = gfx::Image::fromPixels(600, 600, 2, std::vector<std::uint32_t>(600 * 600, 0xff336699u));
    for (auto _ : state) {
        benchmark::DoNotOptimize(cover->blurred(5));  // 5 points: 10 pixels
    }
}
BENCHMARK(BM_BlurCover)->Unit(benchmark::kMillisecond);

}  // namespace
