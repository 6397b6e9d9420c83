// Pictures from a server that means to cost, from one run (a plain program):
// large pictures in small files, JPEGs of many or repeated scans, PNG data
// that stops short, chunks that declare more than the file holds, text
// chunks that inflate to 7.9 MB each, thin pictures (16 x 1,000,000),
// progressive JPEGs whose coefficients alone take 96 MB (padded) or 128 MB
// (CMYK):
//   - each hostile picture through the remote images' decoding, for a view
//     of 100 x 100 points at scale 2, and through gfx::Image::fromData at
//     the file's own size (local files and direct callers): its processor
//     time, on the decoding thread, and what came of it; aim: at most 1 s
//     of processor, whether it decodes or is refused;
//   - lists of 20 such pictures shown as the applications show them (image
//     views of 100 x 100 points given their URLs through the image-view
//     additions, a real server on loopback, the memory and disk caches, each
//     controller's own queue), drawn once: the process's peak resident size
//     while the list loads (aim: under 200 MB), then its resident size once
//     the list is left and the heap's free pages are given back, as the
//     window host does once the window is still (aim: under 120 MB).
// It runs in a temporary home of its own (caches and user defaults), removed
// at the end.
#include <malloc.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/remoteimage/TemporaryHome.h"
#include "libs/remoteimage/RIDiskImageCache.h"
#include "libs/remoteimage/RIImageDecoding.h"
#include "libs/remoteimage/RIImageViewRemoteImage.h"
#include "libs/remoteimage/RIInMemoryImageCache.h"
#include "libs/remoteimage/RIRemoteController.h"
#include "platform/core/threads/ProcessorClock.h"
#include "platform/core/threads/RunLoop.h"
#include "platform/gfx/Canvas.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/testing/HeadlessHost.h"
#include "tests/platform/gfx/HostilePictures.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace {

constexpr double kAimSeconds = 1;
constexpr double kAimPeakMB = 200;
constexpr double kAimAfterMB = 120;
constexpr int kListLength = 20;
constexpr double kShownPoints = 100;
constexpr double kScreenScale = 2;

// A figure of /proc/self/status ("VmRSS", "VmHWM"), in MB.
double statusMB(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::size_t length = std::char_traits<char>::length(name);
    while (std::getline(status, line)) {
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::strtod(line.c_str() + length + 1, nullptr) / 1024;
    }
    return 0;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Hostile {
    std::string name;
    hostile::Bytes bytes;
    // Also through gfx::Image::fromData at the file's own size, judged too
    // (that road has no processor limit: a caller's own file).
    bool direct = true;
};

// A progressive JPEG whose last scan comes again until the file is about
// `bytes` long.
hostile::Bytes repeatedScanOf(std::size_t bytes) {
    hostile::Bytes base = hostile::jpeg(1024, 1024, {.progressive = true, .flat = true});
    hostile::Bytes once = hostile::repeatingLastScan(base, 1);
    const std::size_t scan = once.size() - base.size();
    int times = static_cast<int>((bytes > base.size() ? bytes - base.size() : 0) / scan);
    return hostile::repeatingLastScan(base, times > 0 ? times : 1);
}

std::vector<Hostile> hostilePictures() {
    const hostile::Bytes flat64 = hostile::flatPNG(64, 64, 0x4080c0ff);
    const hostile::Bytes fullColour =
        hostile::jpeg(4096, 4096, {.progressive = true, .fullChroma = true, .quality = 30});
    return {
        {"PNG 4096x4096", hostile::flatPNG(4096, 4096, 0x4080c0ff)},
        {"interlaced PNG 4096x4096", hostile::flatPNG(4096, 4096, 0x4080c0ff, {.interlaced = true})},
        {"arithmetic JPEG 4096x4096", hostile::jpeg(4096, 4096, {.arithmetic = true, .flat = true})},
        {"progressive JPEG, one scan repeated", repeatedScanOf(5700)},
        {"progressive JPEG, one scan repeated", repeatedScanOf(18000)},
        {"progressive JPEG 4096x4096 of 694 scans", hostile::manyScanJPEG(4096, 4096)},
        {"progressive JPEG 4096x4096", hostile::jpeg(4096, 4096, {.progressive = true, .quality = 30})},
        {"1-bit PNG 10000x10000", hostile::flatPNG(10000, 10000, 0xffffffff, {.bitDepth = 1, .colourType = 0})},
        {"PNG 4096x4096, data stops after a row", hostile::paddedPNG(4096, 4096)},
        // Valid, 12 scans each over every coefficient: stopped by the
        // processor limit of the remote images.
        {"arithmetic progressive JPEG 2896x2896, dense", hostile::denseRefinementJPEG(2896, 2896, true), false},
        // Chunks that declare more than the file holds, and text that
        // inflates to 7.9 MB a chunk.
        {"PNG of 57 bytes, sCAL declaring 2 GB", hostile::pngDeclaringChunk("sCAL", 0x7fffffff)},
        {"PNG of 549 bytes, tEXt declaring 470 MB", hostile::pngDeclaringChunk("tEXt", 470000000, 508)},
        {"PNG 64x64, 100 zTXt of 7.9 MB", hostile::withTextChunks(flat64, 100, 7900000, true)},
        {"PNG 64x64, 400 zTXt of 7.9 MB", hostile::withTextChunks(flat64, 400, 7900000, true)},
        // Thin pictures, each 64 MB whole.
        {"PNG 16x1000000", hostile::flatPNG(16, 1000000, 0x4080c0ff)},
        {"PNG 1000000x16", hostile::flatPNG(1000000, 16, 0x4080c0ff)},
        // Coefficients allocated before any scan: 96 MB in full colour
        // (padded to weigh what once bought that budget), 128 MB in CMYK.
        {"progressive JPEG 4096x4096 4:4:4, padded by 150 KB",
         hostile::paddedJPEG(fullColour, fullColour.size() + 150 * 1024)},
        {"progressive CMYK JPEG 4096x4096",
         hostile::jpeg(4096, 4096, {.progressive = true, .cmyk = true, .quality = 30})},
    };
}

std::string outcome(const gfx::ImagePtr& image) {
    if (!image) return "refused";
    return std::to_string(image->pixelWidth()) + "x" + std::to_string(image->pixelHeight());
}

bool measureEach(const std::vector<Hostile>& pictures) {
    bool allMet = true;
    const double shown = kShownPoints * kScreenScale;
    std::printf("each hostile picture: processor time (aim: at most %.0f s)\n", kAimSeconds);
    std::printf("  %-50s %9s  %-22s %-22s %s\n", "picture", "bytes", "remote, 200x200 shown", "gfx::Image::fromData",
                "aim");
    for (const Hostile& picture : pictures) {
        double start = core::threadProcessorSeconds();
        gfx::ImagePtr remote =
            RIImageDecoding::imageFromData(picture.bytes.data(), picture.bytes.size(), gfx::Size{shown, shown});
        const double remoteSeconds = core::threadProcessorSeconds() - start;
        const std::string remoteOutcome = outcome(remote);
        remote.reset();
        double directSeconds = 0;
        std::string directOutcome = "-";
        if (picture.direct) {
            start = core::threadProcessorSeconds();
            gfx::ImagePtr direct = gfx::Image::fromData(picture.bytes.data(), picture.bytes.size());
            directSeconds = core::threadProcessorSeconds() - start;
            directOutcome = outcome(direct);
        }
        const bool met = remoteSeconds <= kAimSeconds && directSeconds <= kAimSeconds;
        allMet = allMet && met;
        char remoteText[64], directText[64];
        std::snprintf(remoteText, sizeof remoteText, "%.3f s %s", remoteSeconds, remoteOutcome.c_str());
        if (picture.direct)
            std::snprintf(directText, sizeof directText, "%.3f s %s", directSeconds, directOutcome.c_str());
        else
            std::snprintf(directText, sizeof directText, "not measured");
        std::printf("  %-50s %9zu  %-22s %-22s %s\n", picture.name.c_str(), picture.bytes.size(), remoteText,
                    directText, met ? "met" : "NOT met");
    }
    return allMet;
}

bool measureList(const char* title, const std::vector<const Hostile*>& pictures) {
    fixtureserver::FixtureServer server(std::filesystem::temp_directory_path().string());
    std::vector<core::Value> urls;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string path = "/list/" + std::to_string(i) + "/media";
        fixtureserver::FixtureServer::Answer answer;
        answer.status = 200;
        answer.contentType = "application/octet-stream";
        answer.body = std::string(pictures[i]->bytes.begin(), pictures[i]->bytes.end());
        server.answer(path, answer);
        urls.emplace_back(*core::URL::parse(server.url(path)));
    }
    RIInMemoryImageCache::sharedCache()->purge();
    RIDiskImageCache::sharedCache()->purge();
    core::RunLoop::main().runFor(0.05);
    malloc_trim(0);
    const double before = statusMB("VmRSS");
    resetPeak();

    const double start = core::threadProcessorSeconds();
    std::vector<core::Ref<ui::ImageView>> views;
    for (const core::Value& url : urls) {
        auto view = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, kShownPoints, kShownPoints});
        view->setContentMode(ui::ContentMode::ScaleAspectFill);
        RIImageViewRemoteImage::setImageURL(*view, url);
        views.push_back(view);
    }
    auto loaded = [&] {
        for (const auto& view : views)
            if (RIImageViewRemoteImage::remoteController(*view)->loading()) return false;
        return true;
    };
    if (!core::RunLoop::main().runUntil(loaded, 120)) {
        std::fprintf(stderr, "the list did not load\n");
        return false;
    }
    core::RunLoop::main().runFor(0.6);  // the fades
    int shown = 0;
    for (const auto& view : views) {
        gfx::Canvas canvas(view->bounds().size, kScreenScale);
        view->draw(canvas, view->bounds());
        shown += view->image() != nullptr;
    }
    const double seconds = core::threadProcessorSeconds() - start;
    const double peak = statusMB("VmHWM");
    const double kept = double(RIInMemoryImageCache::sharedCache()->totalCost()) / (1024 * 1024);

    // Left: the views and their controllers go, the heap's free pages are
    // given back.
    for (const auto& view : views) RIImageViewRemoteImage::setImageURL(*view, core::Value());
    views.clear();
    core::RunLoop::main().runFor(0.1);
    malloc_trim(0);
    const double after = statusMB("VmRSS");

    std::printf("%s: %d of %zu shown, %.1f MB kept in the memory cache, main thread %.2f s\n", title, shown,
                pictures.size(), kept, seconds);
    std::printf("  resident before %.0f MB\n", before);
    std::printf("  peak while the list loads and draws %6.0f MB (aim: under %.0f MB): %s\n", peak, kAimPeakMB,
                peak < kAimPeakMB ? "met" : "NOT met");
    std::printf("  resident once left                  %6.0f MB (aim: under %.0f MB): %s\n", after, kAimAfterMB,
                after < kAimAfterMB ? "met" : "NOT met");
    return peak < kAimPeakMB && after < kAimAfterMB;
}

int run() {
    ui::HeadlessHost host;
    std::vector<Hostile> pictures = hostilePictures();
    bool met = measureEach(pictures);

    // Twenty distinct PNGs of 4096 x 4096 (the colour differs), then twenty
    // of every kind in turn.
    std::vector<Hostile> pngs;
    for (int i = 0; i < kListLength; ++i)
        pngs.push_back({"PNG", hostile::flatPNG(4096, 4096, 0x4080c0ffu + (std::uint32_t(i) << 8))});
    std::vector<const Hostile*> list;
    for (const Hostile& png : pngs) list.push_back(&png);
    met = measureList("20 PNGs of 4096x4096", list) && met;
    list.clear();
    for (int i = 0; i < kListLength; ++i) list.push_back(&pictures[std::size_t(i) % pictures.size()]);
    met = measureList("20 hostile pictures of every kind", list) && met;
    RIInMemoryImageCache::sharedCache()->purge();
    RIDiskImageCache::sharedCache()->purge();
    std::printf("all aims: %s\n", met ? "met" : "NOT met");
    return 0;
}

}  // namespace

int main() {
    return remoteimagebench::runInTemporaryHome("remoteimage_hostile_bench", "remoteimage-hostile-bench-", run);
}
