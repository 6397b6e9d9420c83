// Pictures from a server that means to cost: each is refused, or kept at
// the size its view shows it, in the view and in the memory cache; a picture
// kept for a small view is decoded again for a larger one; views asking for
// one picture at once share its download and its decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "libs/remoteimage/RIImageDecoding.h"
#include "tests/libs/remoteimage/RemoteImageTest.h"
#include "tests/platform/gfx/HostilePictures.h"
#include "tests/support/LogCapture.h"

namespace {

using remoteimagetest::RemoteImageTest;

struct HostileServed {
    const char* name;
    hostile::Bytes (*make)();
    bool shows;  // else refused
};

class HostileServedTest : public RemoteImageTest, public testing::WithParamInterface<HostileServed> {};

// The view is 80 x 60 points on a screen of scale 2: 160 x 120 pixels.
TEST_P(HostileServedTest, IsRefusedOrKeptAtTheSizeShown) {
    const HostileServed& c = GetParam();
    auto picture = serve("/hostile", c.make());
    auto controller = makeController();
    testsupport::LogCapture log;
    controller->setUrl(core::Value(picture));
    ASSERT_TRUE(testsupport::runUntil([&] { return !controller->loading(); }));
    auto kept = RIInMemoryImageCache::sharedCache()->imageForURL(picture);
    if (!c.shows) {
        EXPECT_EQ(kept, nullptr);
        EXPECT_EQ(log.lines().size(), 1u) << log.text();
        return;
    }
    ASSERT_NE(kept, nullptr) << log.text();
    EXPECT_EQ(view->image(), kept);
    EXPECT_EQ(kept->pixelWidth(), 160);
    EXPECT_EQ(kept->pixelHeight(), 160);
    EXPECT_EQ(kept->size(), (gfx::Size{2048, 2048}));
    EXPECT_EQ(RIInMemoryImageCache::sharedCache()->totalCost(), 160u * 160u * 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileServedTest,
    testing::Values(
        // Half the side of the largest allowed, so that a sanitiser's build
        // stays well within the processor time a decode may take.
        HostileServed{"PNGOf2048x2048", [] { return hostile::flatPNG(2048, 2048, 0x4080c0ff); }, true},
        HostileServed{"InterlacedPNGOf2048x2048",
                      [] { return hostile::flatPNG(2048, 2048, 0x4080c0ff, {.interlaced = true}); }, true},
        HostileServed{"ProgressiveJPEGOf2048x2048",
                      [] { return hostile::jpeg(2048, 2048, {.progressive = true, .quality = 30}); }, true},
        HostileServed{"ArithmeticJPEGOf324Bytes",
                      [] { return hostile::jpeg(4096, 4096, {.arithmetic = true, .flat = true}); }, false},
        HostileServed{"ProgressiveJPEGRepeatingOneScan",
                      [] { return hostile::repeatingLastScan(hostile::jpeg(512, 512, {.progressive = true}), 200); },
                      false},
        HostileServed{"ProgressiveJPEGOfTooManyScans", [] { return hostile::manyScanJPEG(256, 256); }, false},
        HostileServed{"OneBitPNGOf10000x10000",
                      [] { return hostile::flatPNG(10000, 10000, 0xffffffff, {.bitDepth = 1, .colourType = 0}); },
                      false}),
    [](const testing::TestParamInfo<HostileServed>& param) { return param.param.name; });

class ShownSizeTest : public RemoteImageTest {
protected:
    core::Ref<RIRemoteController> controllerFor(gfx::Size points, ui::ContentMode mode) {
        auto other = std::make_shared<ui::ImageView>(gfx::Rect{0, 0, points.width, points.height});
        other->setContentMode(mode);
        views_.push_back(other);
        auto controller = std::make_shared<RIRemoteController>();
        controller->setEnableCrossDissolveAnimation(false);
        controller->setImageView(other);
        return controller;
    }
    gfx::ImagePtr show(RIRemoteController& controller, const core::URL& picture) {
        controller.setUrl(core::Value(picture));
        auto shown = controller.imageView();
        testsupport::runUntil([&] { return !controller.loading(); });
        return shown->image();
    }

    std::vector<core::Ref<ui::ImageView>> views_;
};

TEST_F(ShownSizeTest, APictureKeptForASmallViewIsDecodedAgainForALargerOne) {
    auto picture = serve("/cover.jpg", sampleimages::jpeg(800, 600));
    auto small = controllerFor({40, 30}, ui::ContentMode::ScaleAspectFill);
    auto large = controllerFor({200, 150}, ui::ContentMode::ScaleAspectFit);
    auto again = controllerFor({30, 20}, ui::ContentMode::ScaleToFill);

    gfx::ImagePtr first = show(*small, picture);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixelWidth(), 80);
    EXPECT_EQ(first->pixelHeight(), 60);
    EXPECT_EQ(first->size(), (gfx::Size{800, 600}));

    // Not from the memory cache, whose picture is too small: from the disk.
    gfx::ImagePtr second = show(*large, picture);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pixelWidth(), 400);
    EXPECT_EQ(second->pixelHeight(), 300);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(RIInMemoryImageCache::sharedCache()->imageForURL(picture), second);

    // A smaller view takes the larger picture kept.
    EXPECT_EQ(show(*again, picture), second);
}

TEST_F(ShownSizeTest, AViewThatShowsThePicturesOwnPixelsGetsThemAll) {
    auto picture = serve("/cover.jpg", sampleimages::jpeg(800, 600));
    auto centred = controllerFor({40, 30}, ui::ContentMode::Center);
    gfx::ImagePtr image = show(*centred, picture);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), 800);
    EXPECT_EQ(image->scale(), 1);
}

// Rows asking for one picture at the same moment: one download (or disk
// read), one decode, for the largest of their views (the others take it, as they take
// a larger picture from the memory cache).
TEST_F(ShownSizeTest, ViewsAskingForOnePictureAtOnceShareOneDownloadAndOneDecode) {
    struct Rows {
        const char* name;
        std::vector<gfx::Size> views;
        bool onDisk;
        int pixelWidth;
    };
    const Rows cases[] = {
        {"four rows alike", {{40, 30}, {40, 30}, {40, 30}, {40, 30}}, false, 80},
        {"a small row and a large one", {{40, 30}, {200, 150}}, false, 400},
        {"four rows alike, from the disk", {{40, 30}, {40, 30}, {40, 30}, {40, 30}}, true, 80},
    };
    for (const Rows& c : cases) {
        SCOPED_TRACE(c.name);
        RIInMemoryImageCache::sharedCache()->purge();
        const std::string path = "/logo/" + std::to_string(&c - cases);
        const core::Data file = sampleimages::jpeg(800, 600);
        auto picture = serve(path, file);
        if (c.onDisk) RIDiskImageCache::sharedCache()->setImageData(file, picture, core::Date::now().addingSeconds(60));
        const std::size_t before = server.requestCount();
        std::vector<core::Ref<RIRemoteController>> rows;
        for (gfx::Size size : c.views) rows.push_back(controllerFor(size, ui::ContentMode::ScaleAspectFill));
        for (const auto& row : rows) row->setUrl(core::Value(picture));
        ASSERT_TRUE(testsupport::runUntil(
            [&] { return std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row->loading(); }); }));
        EXPECT_EQ(server.requestCount() - before, c.onDisk ? 0u : 1u);
        const gfx::ImagePtr shown = rows.front()->imageView()->image();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->pixelWidth(), c.pixelWidth);
        for (const auto& row : rows) EXPECT_TRUE(row->imageView()->image() == shown) << "decoded once";
    }
}

// A row that leaves (reused for another picture) leaves the download to the
// others; the last to leave stops it.
TEST_F(ShownSizeTest, TheLastRowToLeaveASharedDownloadStopsIt) {
    using namespace std::chrono_literals;
    server.answer("/slow.jpg", {.status = 200,
                                .contentType = "image/jpeg",
                                .body = sampleimages::asString(sampleimages::jpeg(40, 40)),
                                .delay = 300ms});
    auto first = controllerFor({40, 30}, ui::ContentMode::ScaleAspectFill);
    auto second = controllerFor({40, 30}, ui::ContentMode::ScaleAspectFill);
    first->setUrl(core::Value(url("/slow.jpg")));
    second->setUrl(core::Value(url("/slow.jpg")));
    auto fetch = second->httpFetcher();
    ASSERT_NE(fetch, nullptr);
    EXPECT_EQ(first->httpFetcher(), fetch);
    first->setUrl(core::Value());
    EXPECT_TRUE(fetch->isFetching());
    ASSERT_TRUE(testsupport::runUntil([&] { return !second->loading(); }));
    ASSERT_NE(second->imageView()->image(), nullptr);
    EXPECT_EQ(first->imageView()->image(), nullptr);

    RIInMemoryImageCache::sharedCache()->purge();
    RIDiskImageCache::sharedCache()->removeImageForURL(url("/slow.jpg"));
    first->setUrl(core::Value(url("/slow.jpg")));
    second->setUrl(core::Value(url("/slow.jpg")));
    fetch = first->httpFetcher();
    first->setUrl(core::Value());
    second->setUrl(core::Value());
    EXPECT_FALSE(fetch->isFetching());
    EXPECT_FALSE(first->loading() || second->loading());
}

}  // namespace
