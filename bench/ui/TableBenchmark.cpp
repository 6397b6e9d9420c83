// The table's scrolling: a table of 10,000 rows (a text and an image per
// cell) on a phone screen at scale 2, scrolled from top to bottom in 60-point
// steps with a frame drawn per step. Prints the cells made (only the visible
// rows and a few beyond may have cells), the median milliseconds per step
// (within a 60 Hz frame), and the per-step cost of a 100-row table against
// the 10,000-row one (at most 1.2: a step costs what the visible rows cost,
// whatever the table's length). BM_TableScroll runs once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/Canvas.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Window.h"

namespace {

gfx::ImagePtr makeThumbnail() {
    const int size = 64;  // 32 points at scale 2, a gradient rather than a flat fill
    std::vector<std::uint32_t> pixels(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[y * size + x] = 0xFF000000u | (static_cast<std::uint32_t>(x * 4) << 16) |
                                   (static_cast<std::uint32_t>(y * 4) << 8) | 0x60u;
    return gfx::Image::fromPixels(size, size, 2, std::move(pixels));
}

class BenchRows : public core::Object, public ui::TableViewDataSource {
public:
    explicit BenchRows(long rows) : rows_(rows), image_(makeThumbnail()) {}
    long numberOfRowsInSection(ui::TableView&, long) override { return rows_; }
    core::Ref<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& p) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "Row");
            ++made;
        }
        cell->textLabel()->setText("Émission numéro " + std::to_string(p.row));
        cell->detailTextLabel()->setText("Diffusée il y a " + std::to_string(p.row % 60 + 1) + " minutes");
        cell->imageView()->setImage(image_);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    int made = 0;

private:
    long rows_;
    gfx::ImagePtr image_;
};

struct Run {
    double medianMs = 0;
    int cellsMade = 0;
    std::size_t visibleRows = 0;
    int steps = 0;
};

// Scrolls a table of `rows` rows from top to bottom, one frame per step.
Run scrollThrough(long rows) {
    ui::HeadlessHost host;
    auto root = std::make_shared<ui::ViewController>();
    auto window = host.makeWindow(root);
    auto source = std::make_shared<BenchRows>(rows);
    auto table = std::make_shared<ui::TableView>(root->view()->bounds());
    table->setRowHeight(60);
    table->setDataSource(source);
    root->view()->addSubview(table);
    gfx::Canvas canvas({375, 667}, 2);
    window->drawInto(canvas, window->bounds());  // warm the glyph and font caches
    Run run;
    run.visibleRows = table->visibleCells().size();
    std::vector<double> times;
    double end = table->maximumContentOffset().y;
    for (double y = 0;; y = std::min(end, y + 60)) {
        auto start = std::chrono::steady_clock::now();
        table->setContentOffset({0, y});
        canvas.clear();
        window->drawInto(canvas, window->bounds());
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (y >= end) break;
    }
    if (const char* path = std::getenv("UI_BENCH_TABLE_PNG")) window->snapshotWindow()->writePNG(path);
    std::sort(times.begin(), times.end());
    run.medianMs = times[times.size() / 2];
    run.cellsMade = source->made;
    run.steps = static_cast<int>(times.size());
    return run;
}

void BM_TableScroll(benchmark::State& state) {
    Run large = scrollThrough(10000);
    Run small = scrollThrough(100);
    for (auto _ : state) benchmark::DoNotOptimize(large);
    state.counters["steps"] = large.steps;
    state.counters["visible_rows"] = static_cast<double>(large.visibleRows);
    state.counters["cells_created"] = large.cellsMade;
    state.counters["step_ms_10000_rows"] = large.medianMs;
    state.counters["step_ms_100_rows"] = small.medianMs;
    state.counters["ratio_100_to_10000"] = small.medianMs / large.medianMs;
}
BENCHMARK(BM_TableScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
