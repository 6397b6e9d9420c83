// The remote images' figures, from one run (a plain timed program):
//   - decode of a 1,000 x 667 JPEG through the controller's path
//     (RIRemoteController::imageFromData: gfx into premultiplied ARGB)
//     against libjpeg-turbo's own decode of the same file into the same
//     pixel layout; the ratio is expected at 1.3 or less;
//   - a memory-cache hit through the controller, for 1,000 URLs
//     (microseconds each), and the bare cache lookup;
//   - a disk-cache hit through the controller, from setting the URL to the
//     image shown (milliseconds each).
// It runs in a temporary home of its own (caches and user defaults), removed
// at the end.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/remoteimage/TemporaryHome.h"
#include "libs/remoteimage/RIDiskImageCache.h"
#include "libs/remoteimage/RIInMemoryImageCache.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/libs/remoteimage/SampleImages.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDecodeRounds = 40;
constexpr int kMemoryURLs = 1000;
constexpr int kDiskURLs = 200;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// libjpeg-turbo alone: the file from memory into BGRA rows (the bytes of a
// native ARGB word), the layout gfx keeps, in a fresh buffer each time (as
// every decoded picture needs one of its own), left uninitialised.
bool decodeWithLibjpeg(const core::Data& bytes, std::unique_ptr<unsigned char[]>& pixels) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    std::size_t stride = std::size_t(info.output_width) * 4;
    pixels.reset(new unsigned char[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

core::URL urlNumber(const char* kind, int n) {
    return *core::URL::parse("http://media.test/" + std::string(kind) + "-" + std::to_string(n) +
                             "-ratio2_800-f1/media.jpg");
}

int run() {
    ui::HeadlessHost host;

    // ---- decode ----------------------------------------------------------
    core::Data photo = sampleimages::jpeg(1000, 667, 40, 85);
    std::vector<double> ours, theirs;
    std::unique_ptr<unsigned char[]> pixels;
    for (int i = 0; i < kDecodeRounds; ++i) {
        auto start = Clock::now();
        auto image = RIRemoteController::imageFromData(photo);
        ours.push_back(secondsSince(start));
        if (!image || image->pixelWidth() != 1000) {
            std::fprintf(stderr, "the controller's decode failed\n");
            return 1;
        }
        start = Clock::now();
        if (!decodeWithLibjpeg(photo, pixels)) {
            std::fprintf(stderr, "libjpeg's decode failed\n");
            return 1;
        }
        theirs.push_back(secondsSince(start));
    }
    double oursMs = median(ours) * 1e3, theirsMs = median(theirs) * 1e3;
    std::printf("decode 1000x667 JPEG (%zu bytes), median of %d:\n", photo.size(), kDecodeRounds);
    std::printf("  controller's path   %8.3f ms\n", oursMs);
    std::printf("  libjpeg-turbo alone %8.3f ms\n", theirsMs);
    std::printf("  ratio               %8.2fx; aim: at most 1.3x: %s\n", oursMs / theirsMs,
                oursMs / theirsMs <= 1.3 ? "met" : "NOT met");

    // ---- memory-cache hit -------------------------------------------------
    auto& memory = RIInMemoryImageCache::sharedCache();
    memory->purge();
    std::vector<core::Value> urls;
    for (int i = 0; i < kMemoryURLs; ++i) {
        urls.emplace_back(urlNumber("memory", i));
        memory->setImage(gfx::Image::blank(64, 43), urls.back().url(), core::Date::now().addingSeconds(3600));
    }
    auto view = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, 320, 213});
    auto controller = std::make_shared<RIRemoteController>();
    controller->setImageView(view);
    auto start = Clock::now();
    for (const auto& url : urls) controller->setUrl(url);
    double memoryMicros = secondsSince(start) * 1e6 / kMemoryURLs;
    start = Clock::now();
    std::size_t found = 0;
    for (const auto& url : urls) found += memory->imageForURL(url.url()) != nullptr;
    double lookupMicros = secondsSince(start) * 1e6 / kMemoryURLs;
    if (found != urls.size() || view->image() != memory->imageForURL(urls.back().url())) {
        std::fprintf(stderr, "memory hits failed\n");
        return 1;
    }
    std::printf("memory-cache hit, %d URLs:\n", kMemoryURLs);
    std::printf("  through the controller %8.2f us each\n", memoryMicros);
    std::printf("  bare cache lookup      %8.2f us each\n", lookupMicros);
    memory->purge();

    // ---- disk-cache hit ---------------------------------------------------
    auto& disk = RIDiskImageCache::sharedCache();
    core::Data cover = sampleimages::jpeg(320, 213, 90, 85);
    std::vector<core::Value> diskURLs;
    for (int i = 0; i < kDiskURLs; ++i) {
        diskURLs.emplace_back(urlNumber("disk", i));
        disk->setImageData(cover, diskURLs.back().url(), core::Date::now().addingSeconds(7200));
    }
    core::RunLoop::main().runFor(0.05);  // the expiry records
    controller->setEnableCrossDissolveAnimation(false);
    std::vector<double> diskTimes;
    for (const auto& url : diskURLs) {
        view->setImage(nullptr);
        start = Clock::now();
        controller->setUrl(url);
        if (!core::RunLoop::main().runUntil([&] { return view->image() != nullptr; }, 10)) {
            std::fprintf(stderr, "a disk hit did not show\n");
            return 1;
        }
        diskTimes.push_back(secondsSince(start));
    }
    double total = 0;
    for (double t : diskTimes) total += t;
    std::printf("disk-cache hit, %d URLs of a 320x213 JPEG (%zu bytes), set URL to image shown:\n", kDiskURLs,
                cover.size());
    std::printf("  mean   %8.3f ms each\n", total * 1e3 / kDiskURLs);
    std::printf("  median %8.3f ms each\n", median(diskTimes) * 1e3);
    memory->purge();
    disk->purge();
    return 0;
}

}  // namespace

int main() { return remoteimagebench::runInTemporaryHome("remoteimage_bench", "remoteimage-bench-", run); }
