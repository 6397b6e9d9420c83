// The decoding step of every load: plain JPEGs decoded straight into the
// image give exactly gfx's pixels; what the fast road does not take goes to
// gfx; bytes that are no image give nothing, quietly.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/remoteimage/RIImageDecoding.h"
#include "libs/remoteimage/RIJPEGDecoder.h"
#include "tests/libs/remoteimage/SampleImages.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(RIImageDecodingTest, APlainJPEGGivesGfxsPixelsAtScaleOne) {
    for (auto [width, height] : {std::pair{1, 1}, {17, 9}, {640, 427}}) {
        core::Data bytes = sampleimages::jpeg(width, height, 120);
        auto fast = RIJPEGDecoder::decodePlainJPEG(bytes.data(), bytes.size());
        auto reference = gfx::Image::fromData(bytes.data(), bytes.size(), 1);
        ASSERT_TRUE(fast && reference);
        EXPECT_EQ(fast->pixelWidth(), width);
        EXPECT_EQ(fast->pixelHeight(), height);
        EXPECT_EQ(fast->scale(), 1);
        EXPECT_EQ(std::memcmp(fast->pixels(), reference->pixels(), std::size_t(width) * height * 4), 0)
            << width << "x" << height;
    }
}

TEST(RIImageDecodingTest, PNGsAndRefusedJPEGsGoToGfx) {
    core::Data png = sampleimages::png(5, 3, 0x123456);
    EXPECT_EQ(RIJPEGDecoder::decodePlainJPEG(png.data(), png.size()), nullptr);
    auto image = RIImageDecoding::imageFromData(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(1, 1), gfx::Color::fromRGB255(0x12, 0x34, 0x56));

    core::Data cut = sampleimages::truncated(sampleimages::jpeg(64, 64), 0.7);
    EXPECT_EQ(RIJPEGDecoder::decodePlainJPEG(cut.data(), cut.size()), nullptr);
    testsupport::LogCapture log;
    EXPECT_EQ(RIImageDecoding::imageFromData(cut), nullptr);
    EXPECT_EQ(log.lines().size(), 1u) << log.text();  // gfx's one line with the reason
}

TEST(RIImageDecodingTest, BytesThatAreNoImageGiveNothingWithoutALogLine) {
    testsupport::LogCapture log;
    std::string page = "<html>Not found</html>";
    EXPECT_EQ(RIImageDecoding::imageFromData(core::Data(page.begin(), page.end())), nullptr);
    EXPECT_EQ(RIImageDecoding::imageFromData(core::Data{}), nullptr);
    EXPECT_EQ(RIImageDecoding::imageFromData(core::Data{0xff, 0xd8}), nullptr);
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

}  // namespace
