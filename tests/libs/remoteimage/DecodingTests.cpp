// The decoding step of every load: a JPEG gives libjpeg-turbo's own pixels,
// opaque, at scale 1, a PNG gfx's; a damaged file gives nothing with one
// log line; bytes that are no image give nothing, quietly.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "libs/remoteimage/RIImageDecoding.h"
#include "tests/libs/remoteimage/SampleImages.h"
#include "tests/platform/gfx/HostilePictures.h"
#include "tests/support/LogCapture.h"

namespace {

// libjpeg-turbo alone: the file into the bytes of native ARGB words, alpha
// set (the layout of a picture's pixels).
std::vector<std::uint32_t> libjpegPixels(const core::Data& bytes) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    info.out_color_space = JCS_EXT_BGRA;
#else
    info.out_color_space = JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&info);
    std::vector<std::uint32_t> pixels(std::size_t(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            reinterpret_cast<JSAMPLE*>(pixels.data() + std::size_t(info.output_width) * info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

TEST(RIImageDecodingTest, AJPEGGivesLibjpegsOwnOpaquePixelsAtScaleOne) {
    for (auto [width, height] : {std::pair{1, 1}, {17, 9}, {640, 427}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        core::Data bytes = sampleimages::jpeg(width, height, 120);
        auto image = RIImageDecoding::imageFromData(bytes);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), width);
        EXPECT_EQ(image->pixelHeight(), height);
        EXPECT_EQ(image->scale(), 1);
        std::vector<std::uint32_t> expected = libjpegPixels(bytes);
        ASSERT_EQ(expected.size(), std::size_t(width) * height);
        EXPECT_EQ(std::memcmp(image->pixels(), expected.data(), expected.size() * 4), 0);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(image->pixels()[i] >> 24, 0xffu) << "pixel " << i << " is opaque";
    }
}

TEST(RIImageDecodingTest, APNGGivesItsColourAndADamagedJPEGNothingWithOneLogLine) {
    auto image = RIImageDecoding::imageFromData(sampleimages::png(5, 3, 0x123456));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelColor(1, 1), gfx::Color::fromRGB255(0x12, 0x34, 0x56));

    core::Data cut = sampleimages::truncated(sampleimages::jpeg(64, 64), 0.7);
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

// What a decode may hold is judged by what it allocates, not by what the
// file weighs: a progressive JPEG's coefficients past what all decodes may
// hold together are refused, however long the file (padding once bought
// budget) and though it would decode alone.
TEST(RIImageDecodingTest, AProgressiveJPEGIsJudgedByItsCoefficientsNotByItsLength) {
    const hostile::Bytes cmyk = hostile::jpeg(3000, 3000, {.progressive = true, .cmyk = true, .flat = true});
    for (const hostile::Bytes& bytes : {cmyk, hostile::paddedJPEG(cmyk, 400 * 1024)}) {
        SCOPED_TRACE(bytes.size());
        testsupport::LogCapture log;
        EXPECT_EQ(RIImageDecoding::imageFromData(bytes.data(), bytes.size(), gfx::Size{200, 200}), nullptr);
        EXPECT_TRUE(log.contains("would hold more coefficients than all decodes together may")) << log.text();
    }
    // Its grey sibling of the same size decodes, reduced.
    const hostile::Bytes grey = hostile::jpeg(3000, 3000, {.progressive = true, .grey = true, .flat = true});
    EXPECT_NE(RIImageDecoding::imageFromData(grey.data(), grey.size(), gfx::Size{200, 200}), nullptr);
}

// However many threads decode, at most MaxDecodesAtOnce decodes run at once.
TEST(RIImageDecodingTest, DecodesShareABoundedPool) {
    const hostile::Bytes png = hostile::flatPNG(1024, 1024, 0x336699ff);
    std::vector<std::thread> threads;
    std::atomic<int> decoded{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (RIImageDecoding::imageFromData(png.data(), png.size(), gfx::Size{50, 50})) ++decoded;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(decoded.load(), 8);
    EXPECT_GE(RIImageDecoding::mostDecodesAtOnce(), 1);
    EXPECT_LE(RIImageDecoding::mostDecodesAtOnce(), RIImageDecoding::MaxDecodesAtOnce);
}

}  // namespace
