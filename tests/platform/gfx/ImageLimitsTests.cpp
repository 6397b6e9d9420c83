// What a picture file may cost: hostile files refused with their reason, and
// pictures decoded at the size they are shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/threads/ProcessorClock.h"
#include "platform/gfx/Image.h"
#include "tests/platform/gfx/HostilePictures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"

using namespace gfx;

namespace {

struct HostileCase {
    const char* name;
    hostile::Bytes (*make)();
    const char* logged;
};

class HostilePictureTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostilePictureTest, IsRefusedWithItsReason) {
    const HostileCase& c = GetParam();
    const hostile::Bytes bytes = c.make();
    testsupport::LogCapture log;
    EXPECT_EQ(Image::fromData(bytes.data(), bytes.size()), nullptr) << bytes.size() << " bytes";
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostilePictureTest,
    testing::Values(
        // A few hundred bytes of arithmetic coding can hold a flat picture
        // of 16 megapixels: too short for its size, as Huffman coding would
        // be.
        HostileCase{"ArithmeticJPEGShorterThanItsSize",
                    [] { return hostile::jpeg(4096, 4096, {.arithmetic = true, .flat = true}); },
                    "cannot hold 4096x4096 pixels"},
        // Each repeat walks the whole picture again; the decoder warns of
        // the bogus progression and would go on.
        HostileCase{"ProgressiveJPEGRepeatingItsLastScan",
                    [] { return hostile::repeatingLastScan(hostile::jpeg(256, 256, {.progressive = true}), 5); },
                    "Inconsistent progression sequence"},
        // Every scan valid, and hundreds of them.
        HostileCase{"ProgressiveJPEGOfTooManyScans", [] { return hostile::manyScanJPEG(64, 64); },
                    "more than 64 scans"},
        // 12 KB of 1-bit PNG that would decode to 400 MB.
        HostileCase{"OneBitPNGOf10000x10000",
                    [] { return hostile::flatPNG(10000, 10000, 0xffffffff, {.bitDepth = 1, .colourType = 0}); },
                    "10000x10000 pixels would take 400160000 bytes"},
        // Enough bytes of image data for the floor, but no deflate past the
        // first row: refused before its 64 MB of pixels are allocated.
        HostileCase{"PNGWhoseDataStopsAfterItsFirstRow", [] { return hostile::paddedPNG(4096, 4096); },
                    "its image data does not fill 4096x4096 pixels"}),
    [](const testing::TestParamInfo<HostileCase>& param) { return param.param.name; });

// A chunk that declares more bytes than follow it is refused before any
// reader sees it, whatever its type: a reader would reserve and clear what
// it declares (2 GB for 57 bytes) before finding the data missing.
class DeclaredChunkTest : public testing::TestWithParam<const char*> {};

TEST_P(DeclaredChunkTest, IsRefusedBeforeAnyReaderTakesItsLength) {
    const hostile::Bytes bytes = hostile::pngDeclaringChunk(GetParam(), 0x7fffffff);
    ASSERT_EQ(bytes.size(), 57u);
    testsupport::LogCapture log;
    EXPECT_EQ(Image::fromData(bytes.data(), bytes.size()), nullptr);
    EXPECT_EQ(log.count("damaged PNG: a chunk declares 2147483647 bytes, more than the 12 that follow it"), 1u)
        << log.text();
}

INSTANTIATE_TEST_SUITE_P(Types, DeclaredChunkTest,
                         testing::Values("sCAL", "tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "iCCP", "IDAT"),
                         [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

// Text the toolkit never shows is neither inflated nor kept: 40 chunks that
// each inflate to 7.9 MB cost a small picture nothing (reading them would take
// seconds).
TEST(ImageLimitsTest, TextChunksAreNeitherInflatedNorKept) {
    const hostile::Bytes plain = hostile::flatPNG(64, 64, 0x336699ff);
    const hostile::Bytes bytes =
        hostile::withTextChunks(hostile::withTextChunks(plain, 40, 7900000, true), 4, 64 * 1024, false);
    ASSERT_GT(bytes.size(), plain.size() + 40 * 1000);
    testsupport::LogCapture log;
    const double start = core::threadProcessorSeconds();
    ImagePtr image = Image::fromData(bytes.data(), bytes.size());
    const double seconds = core::threadProcessorSeconds() - start;
    ASSERT_NE(image, nullptr) << log.text();
    EXPECT_EQ(image->pixelWidth(), 64);
    EXPECT_EQ(image->pixelColor(10, 10), Color::fromRGB255(0x33, 0x66, 0x99));
    EXPECT_LT(seconds, 0.5) << "processor seconds";
}

// The limits refuse no ordinary file: progressive, arithmetic, grey,
// interlaced pictures decode at their size.
TEST(ImageLimitsTest, OrdinaryPicturesStillDecode) {
    struct Ordinary {
        const char* name;
        hostile::Bytes bytes;
        int width, height;
    };
    const Ordinary cases[] = {
        {"progressive", hostile::jpeg(640, 480, {.progressive = true}), 640, 480},
        {"arithmetic", hostile::jpeg(640, 480, {.arithmetic = true}), 640, 480},
        {"arithmetic progressive", hostile::jpeg(300, 200, {.progressive = true, .arithmetic = true}), 300, 200},
        {"grey progressive", hostile::jpeg(300, 200, {.progressive = true, .grey = true}), 300, 200},
        {"interlaced PNG", hostile::flatPNG(300, 200, 0x204060ff, {.interlaced = true}), 300, 200},
        {"1-bit PNG", hostile::flatPNG(2000, 2000, 0xffffffff, {.bitDepth = 1, .colourType = 0}), 2000, 2000},
        // Past 16 MB of pixels the image data is inflated once first.
        {"large PNG", hostile::flatPNG(2100, 2100, 0x204060ff), 2100, 2100},
        {"large interlaced PNG", hostile::flatPNG(2100, 2100, 0x204060ff, {.interlaced = true}), 2100, 2100},
    };
    for (const Ordinary& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        ImagePtr image = Image::fromData(c.bytes.data(), c.bytes.size());
        ASSERT_NE(image, nullptr) << log.text();
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        EXPECT_TRUE(log.lines().empty()) << log.text();
    }
}

// Whatever the file, a decode given a processor time stops past it: JPEG
// and PNG, reduced or not.
TEST(ImageLimitsTest, ADecodeStopsPastItsProcessorTime) {
    const hostile::Bytes jpeg = hostile::jpeg(2048, 2048, {.progressive = true});
    const hostile::Bytes png = hostile::flatPNG(4096, 4096, 0x336699ff);
    testsupport::LogCapture log;
    EXPECT_EQ(Image::fromData(jpeg.data(), jpeg.size(), 1, Image::MaxPixels, Size{}, 0.001), nullptr);
    EXPECT_EQ(Image::fromData(jpeg.data(), jpeg.size(), 1, Image::MaxPixels, Size{100, 100}, 0.001), nullptr);
    EXPECT_EQ(Image::fromData(png.data(), png.size(), 1, Image::MaxPixels, Size{100, 100}, 0.001), nullptr);
    EXPECT_EQ(Image::fromData(png.data(), png.size(), 1, Image::MaxPixels, Size{}, 0.001), nullptr);
    EXPECT_EQ(log.count("more than 0.001 s of processor"), 4u) << log.text();
    // The same files without a limit decode.
    EXPECT_NE(Image::fromData(jpeg.data(), jpeg.size(), 1, Image::MaxPixels, Size{100, 100}), nullptr);
    EXPECT_NE(Image::fromData(png.data(), png.size(), 1, Image::MaxPixels, Size{100, 100}), nullptr);
}

void expectNear(Color actual, Color expected) {
    EXPECT_NEAR(actual.red, expected.red, 0.03);
    EXPECT_NEAR(actual.green, expected.green, 0.03);
    EXPECT_NEAR(actual.blue, expected.blue, 0.03);
    EXPECT_NEAR(actual.alpha, expected.alpha, 0.03);
}

// A picture larger than shown keeps only the pixels that cover the size
// shown, in both directions, and its size in points.
TEST(ImageLimitsTest, APictureLargerThanShownIsKeptAtTheSizeShown) {
    struct Shown {
        const char* name;
        hostile::Bytes bytes;
        Color colour;
    };
    const Shown cases[] = {
        {"JPEG", hostile::jpeg(1000, 600, {.flat = true, .quality = 95}), Color::fromRGB255(90, 140, 200)},
        {"PNG", hostile::flatPNG(1000, 600, 0x336699ff), Color::fromRGB255(0x33, 0x66, 0x99)},
        {"half-transparent PNG", hostile::flatPNG(1000, 600, 0xff000080), Color{1, 0, 0, 128 / 255.0}},
        {"interlaced PNG", hostile::flatPNG(1000, 600, 0x336699ff, {.interlaced = true}),
         Color::fromRGB255(0x33, 0x66, 0x99)},
        {"1-bit PNG", hostile::flatPNG(1000, 600, 0xffffffff, {.bitDepth = 1, .colourType = 0}), Color::white()},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr image = Image::fromData(c.bytes.data(), c.bytes.size(), 2, Image::MaxPixels, Size{100, 100});
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), 167);
        EXPECT_EQ(image->pixelHeight(), 100);
        EXPECT_EQ(image->size(), (Size{500, 300})) << "its size in points, the file's";
        EXPECT_EQ(image->blurred(3)->size(), image->size()) << "kept by the pictures made from it";
        EXPECT_EQ(image->blurred(3, Image::BlurEdges::Repeat)->size(), image->size());
        EXPECT_EQ(image->monochrome()->size(), image->size());
        EXPECT_EQ(image->reduced(1).size(), image->size());
        expectNear(image->pixelColor(0, 0), c.colour);
        expectNear(image->pixelColor(166, 99), c.colour);
        expectNear(image->pixelColor(80, 50), c.colour);
    }
}

// Four colours in four quarters, odd sides and interlaced passes among them:
// reduced, each quarter keeps its place (a wrong pass or row taken shows
// another quarter's colour, or a mix, near the middle lines).
TEST(ImageLimitsTest, AReducedPictureKeepsItsQuartersInPlace) {
    const std::uint32_t quarters[4] = {0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffff00ff};
    const Color colours[4] = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{1, 1, 0, 1}};
    struct Quarters {
        const char* name;
        int width, height;
        bool interlaced;
    };
    for (const Quarters& c :
         {Quarters{"plain", 1000, 600, false}, Quarters{"interlaced", 1000, 600, true},
          Quarters{"odd sides", 999, 601, false}, Quarters{"interlaced, odd sides", 1001, 603, true}}) {
        SCOPED_TRACE(c.name);
        const hostile::Bytes bytes = hostile::quartersPNG(c.width, c.height, quarters, {.interlaced = c.interlaced});
        ImagePtr image = Image::fromData(bytes.data(), bytes.size(), 2, Image::MaxPixels, Size{100, 100});
        ASSERT_NE(image, nullptr);
        ASSERT_LT(image->pixelWidth(), c.width / 4);
        EXPECT_EQ(image->size(), (Size{c.width / 2.0, c.height / 2.0}));
        const int w = image->pixelWidth(), h = image->pixelHeight();
        // Where the middle lines fall in the pixels kept.
        const int midX = (c.width / 2) * w / c.width, midY = (c.height / 2) * h / c.height;
        for (int quarter = 0; quarter < 4; ++quarter) {
            SCOPED_TRACE(quarter);
            const bool right = quarter % 2, bottom = quarter / 2;
            // Its centre, its corner, and beside both middle lines.
            const int xs[3] = {right ? (midX + w) / 2 : midX / 2, right ? w - 1 : 0, right ? midX + 2 : midX - 2};
            const int ys[3] = {bottom ? (midY + h) / 2 : midY / 2, bottom ? h - 1 : 0, bottom ? midY + 2 : midY - 2};
            for (int x : xs)
                for (int y : ys) expectNear(image->pixelColor(x, y), colours[quarter]);
        }
    }
}

// A picture of another shape than its view is reduced to fit inside the
// pixels shown (never kept whole for want of covering both directions),
// keeping its size in points.
TEST(ImageLimitsTest, AThinPictureIsKeptAtTheSizeShown) {
    struct Thin {
        const char* name;
        hostile::Bytes bytes;
        int width, height;
    };
    const Thin cases[] = {
        {"tall PNG", hostile::flatPNG(16, 200000, 0x336699ff), 16, 200000},
        {"wide PNG", hostile::flatPNG(200000, 16, 0x336699ff), 200000, 16},
        {"tall interlaced PNG", hostile::flatPNG(16, 100000, 0x336699ff, {.interlaced = true}), 16, 100000},
        {"tall JPEG", hostile::jpeg(16, 60000, {.flat = true}), 16, 60000},
        {"wide JPEG", hostile::jpeg(60000, 16, {.flat = true}), 60000, 16},
    };
    for (const Thin& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        ImagePtr image = Image::fromData(c.bytes.data(), c.bytes.size(), 1, Image::MaxPixels, Size{100, 100});
        ASSERT_NE(image, nullptr) << log.text();
        EXPECT_LE(image->pixelWidth() * image->pixelHeight(), 16 * 100 * 100);
        EXPECT_EQ(image->size(), (Size{double(c.width), double(c.height)}));
        const Color middle = image->pixelColor(image->pixelWidth() / 2, image->pixelHeight() / 2);
        EXPECT_GT(middle.alpha, 0.9);
    }
}

// A reduced PNG is read as its whole picture is (the gamma the file says,
// 16-bit samples taken as linear when it says none): a flat picture's
// thumbnail has the colour of its full size.
TEST(ImageLimitsTest, AReducedPNGHasTheColoursOfItsWholePicture) {
    struct Kind {
        const char* name;
        hostile::Bytes bytes;
    };
    const Kind cases[] = {
        {"gAMA 1.0", hostile::flatPNG(64, 64, 0x804020ff, {.colourType = 2, .gamma = 1.0})},
        {"16-bit grey", hostile::flatPNG(64, 64, 0x808080ff, {.bitDepth = 16, .colourType = 0})},
        {"16-bit RGBA interlaced",
         hostile::flatPNG(64, 64, 0x80604080, {.bitDepth = 16, .colourType = 6, .interlaced = true})},
        {"8-bit RGBA", hostile::flatPNG(64, 64, 0x80604080)},
    };
    for (const Kind& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr whole = Image::fromData(c.bytes.data(), c.bytes.size());
        ImagePtr reduced = Image::fromData(c.bytes.data(), c.bytes.size(), 1, Image::MaxPixels, Size{16, 16});
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(reduced, nullptr);
        ASSERT_EQ(reduced->pixelWidth(), 16);
        const std::uint32_t colour = whole->pixels()[0];
        EXPECT_TRUE(
            std::all_of(whole->pixels(), whole->pixels() + 64 * 64, [&](std::uint32_t p) { return p == colour; }));
        EXPECT_TRUE(
            std::all_of(reduced->pixels(), reduced->pixels() + 16 * 16, [&](std::uint32_t p) { return p == colour; }))
            << std::hex << colour << " whole, " << reduced->pixels()[0] << " reduced";
    }
}

std::vector<char> fixtureBytes(const char* name) {
    std::ifstream in(testsupport::FixtureServer::fixturesDirectory() + "/gfx/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Left half red, right half blue (the second in CMYK inks): reduced by the
// decoder's scale, then by boxes, each half keeps its colour.
TEST(ImageLimitsTest, AReducedJPEGKeepsItsPlacesAndColours) {
    for (const char* name : {"halves.jpg", "cmyk.jpg"}) {
        SCOPED_TRACE(name);
        std::vector<char> bytes = fixtureBytes(name);
        ImagePtr whole = Image::fromData(bytes.data(), bytes.size());
        ASSERT_NE(whole, nullptr);
        ImagePtr reduced = Image::fromData(bytes.data(), bytes.size(), 1, Image::MaxPixels,
                                           Size{whole->pixelWidth() / 6.0, whole->pixelHeight() / 8.0});
        ASSERT_NE(reduced, nullptr);
        EXPECT_LT(reduced->pixelWidth(), whole->pixelWidth() / 4);
        EXPECT_EQ(reduced->size(), whole->size());
        expectNear(reduced->pixelColor(0, 1), Color{1, 0, 0, 1});
        expectNear(reduced->pixelColor(reduced->pixelWidth() - 1, 1), Color{0, 0, 1, 1});
    }
}

// No larger than shown, larger by too little to save half its pixels, or
// shown at no size: the file's own pixels, as without a size.
TEST(ImageLimitsTest, APictureNoLargerOrLittleLargerThanShownIsDecodedWhole) {
    hostile::Bytes bytes = hostile::jpeg(120, 80);
    ImagePtr plain = Image::fromData(bytes.data(), bytes.size());
    ASSERT_NE(plain, nullptr);
    for (Size shown : {Size{120, 80}, Size{400, 10}, Size{90, 60}, Size{}}) {
        ImagePtr image = Image::fromData(bytes.data(), bytes.size(), 1, Image::MaxPixels, shown);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), 120);
        EXPECT_EQ(image->scale(), 1);
        EXPECT_TRUE(std::equal(plain->pixels(), plain->pixels() + 120 * 80, image->pixels()));
    }
}

}  // namespace
