#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/files/Bundle.h"
#include "platform/gfx/Image.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryHome.h"

using namespace gfx;

namespace {

std::uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// A picture of one colour (premultiplied ARGB32 value).
ImagePtr solid(int w, int h, std::uint32_t pixel, double scale = 1) {
    return Image::fromPixels(w, h, scale, std::vector<std::uint32_t>(std::size_t(w) * h, pixel));
}

std::vector<char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fixture(const char* name) { return testsupport::FixtureServer::fixturesDirectory() + "/gfx/" + name; }

void expectColor(Color actual, Color expected, double tolerance) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

void appendBigEndian(std::string& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}

std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

void appendPNGChunk(std::string& png, const std::string& typeAndData) {
    appendBigEndian(png, static_cast<std::uint32_t>(typeAndData.size() - 4), 4);
    png += typeAndData;
    appendBigEndian(png, crc32(typeAndData), 4);
}

// A whole PNG file, every chunk well formed, whose header declares `width` x
// `height` 8-bit RGBA pixels and whose image data is a complete compressed
// stream of nothing.
std::string pngWithoutImageData(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header = "IHDR";
    appendBigEndian(header, width, 4);
    appendBigEndian(header, height, 4);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    appendPNGChunk(png, header);
    // zlib's header, one final stored block of no bytes, the empty checksum.
    appendPNGChunk(png, std::string("IDAT\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 15));
    appendPNGChunk(png, "IEND");
    return png;
}

// The markers of a JPEG up to its scan, declaring `width` x `height`.
std::string jpegHeader(std::uint32_t width, std::uint32_t height) {
    std::string jpeg("\xff\xd8", 2);
    jpeg += std::string("\xff\xc0\x00\x0b\x08", 5);
    appendBigEndian(jpeg, height, 2);
    appendBigEndian(jpeg, width, 2);
    jpeg += std::string("\x01\x01\x11\x00", 4);
    jpeg += std::string("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10);
    return jpeg;
}

}  // namespace

TEST(ImageTest, DecodesAJPEGIntoOpaquePixels) {
    ImagePtr image = Image::fromFile(fixture("halves.jpg"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 32);
    EXPECT_EQ(image->pixelHeight(), 16);
    EXPECT_EQ(image->scale(), 1);
    expectColor(image->pixelColor(2, 8), Color{1, 0, 0, 1}, 0.05);
    expectColor(image->pixelColor(29, 8), Color{0, 0, 1, 1}, 0.05);

    // A print file's CMYK inks come out as the colours they print.
    ImagePtr cmyk = Image::fromFile(fixture("cmyk.jpg"));
    ASSERT_TRUE(cmyk);
    expectColor(cmyk->pixelColor(1, 4), Color{1, 0, 0, 1}, 0.05);
    expectColor(cmyk->pixelColor(14, 4), Color{0, 0, 1, 1}, 0.05);
}

TEST(ImageTest, PNGRoundTripKeepsPremultipliedPixelsAndTheScaleOfTheName) {
    std::vector<std::uint32_t> pixels = {argb(255, 255, 0, 0), argb(128, 0, 128, 0), argb(0, 0, 0, 0),
                                         argb(255, 10, 20, 30)};
    ImagePtr image = Image::fromPixels(2, 2, 2, pixels);
    std::string path = testsupport::TemporaryHome::path() + "/icon@2x.png";
    ASSERT_EQ(image->writePNG(path), nullptr);
    ImagePtr read = Image::fromFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->scale(), 2);
    EXPECT_EQ(read->size(), (Size{1, 1}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(read->pixels()[i], pixels[i]) << i;
    }
    expectColor(read->pixelColor(1, 0), Color{0, 1, 0, 128 / 255.0}, 0.01);
    EXPECT_EQ(read->pixelColor(5, 5), Color::clear());
    // The same bytes from memory, at the scale given.
    std::vector<std::uint8_t> data = image->pngData();
    ImagePtr fromMemory = Image::fromData(data.data(), data.size(), 3);
    ASSERT_TRUE(fromMemory);
    EXPECT_EQ(fromMemory->scale(), 3);
}

struct BadInput {
    const char* name;
    std::string bytes;
    const char* logged;
};

class ImageBadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(ImageBadInputTest, GivesNoImageAndOneLogLine) {
    const BadInput& c = GetParam();
    std::string path = testsupport::TemporaryHome::path() + "/bad-input";
    std::ofstream(path, std::ios::binary) << c.bytes;
    testsupport::LogCapture log;
    EXPECT_EQ(Image::fromFile(path), nullptr);
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
    // From memory the same: an exact-size copy, so a read past the end
    // would be caught by the sanitisers.
    log.clear();
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Image::fromData(exact.data(), exact.size()), nullptr);
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
}

std::string truncated(const std::string& path, double fraction) {
    std::vector<char> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * fraction));
}

std::string pngOf16x16() {
    std::vector<std::uint8_t> bytes = Image::blank(16, 16)->pngData();
    return {bytes.begin(), bytes.end()};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBadInputTest,
    testing::Values(BadInput{"Text", "this is not a picture", "not a PNG or JPEG"}, BadInput{"Empty", "", "no data"},
                    BadInput{"TruncatedJPEG", truncated(fixture("halves.jpg"), 0.5), "truncated or damaged JPEG"},
                    BadInput{"TruncatedJPEGHeader", truncated(fixture("halves.jpg"), 0.05), "JPEG"},
                    BadInput{"TruncatedPNG", pngOf16x16().substr(0, 60), "PNG"},
                    BadInput{"HugePNG", pngWithoutImageData(20000, 20000), "larger than allowed"},
                    BadInput{"HugeJPEG", jpegHeader(60000, 60000), "larger than allowed"},
                    // A 68-byte file declaring 5000x5000 pixels: refused
                    // before 100 MB of pixels are allocated and cleared.
                    BadInput{"PNGDeclaringMoreThanItsData", pngWithoutImageData(5000, 5000),
                             "11 bytes of image data cannot hold 5000x5000 pixels"},
                    // A scan cut in the middle and closed by an end marker
                    // would be padded with grey, in either JPEG mode.
                    BadInput{"JPEGScanCutAtEndMarker", truncated(fixture("scan-cut-at-eoi.jpg"), 1),
                             "premature end of data segment"},
                    BadInput{"ProgressiveJPEGScanCutAtEndMarker",
                             truncated(fixture("scan-cut-at-eoi-progressive.jpg"), 1), "premature end of data segment"},
                    // 400x200 pixels of data declaring 10000x10000: refused
                    // before 400 MB of pixels (and more of coefficients) are
                    // allocated.
                    BadInput{"JPEGDeclaringMoreThanItsData", truncated(fixture("declares-10000x10000.jpg"), 1),
                             "cannot hold 10000x10000 pixels"},
                    BadInput{"ProgressiveJPEGDeclaringMoreThanItsData",
                             truncated(fixture("declares-10000x10000-progressive.jpg"), 1),
                             "cannot hold 10000x10000 pixels"}),
    [](const testing::TestParamInfo<BadInput>& param) { return param.param.name; });

// Below the limit a file is refused by its header alone, before decoding.
TEST(ImageTest, ALimitOfPixelsIsCheckedFromTheHeader) {
    std::string png = pngOf16x16();
    testsupport::LogCapture log;
    EXPECT_NE(Image::fromData(png.data(), png.size(), 1, 256), nullptr);
    EXPECT_EQ(Image::fromData(png.data(), png.size(), 1, 255), nullptr);
    std::string jpeg = truncated(fixture("halves.jpg"), 1);
    ImagePtr whole = Image::fromData(jpeg.data(), jpeg.size());
    ASSERT_NE(whole, nullptr);
    const auto pixels = std::uint64_t(whole->pixelWidth()) * whole->pixelHeight();
    EXPECT_NE(Image::fromData(jpeg.data(), jpeg.size(), 1, pixels), nullptr);
    EXPECT_EQ(Image::fromData(jpeg.data(), jpeg.size(), 1, pixels - 1), nullptr);
    EXPECT_EQ(log.count("larger than allowed"), 2u) << log.text();
}

// Each refusal reads the same for both formats, whichever check finds it,
// and names what the file declares against what is allowed.
struct Refused {
    const char* name;
    std::string bytes;
    std::uint64_t maxPixels;
    std::uint64_t maxDecodedBytes;
    std::string message;  // a regular expression
};

class ImageRefusalTest : public testing::TestWithParam<Refused> {};

TEST_P(ImageRefusalTest, LogsItsReason) {
    const Refused& c = GetParam();
    testsupport::LogCapture log;
    EXPECT_EQ(Image::fromData(c.bytes.data(), c.bytes.size(), 1, c.maxPixels, Size{}, 0, c.maxDecodedBytes), nullptr);
    EXPECT_THAT(log.lines(), testing::ElementsAre(testing::ContainsRegex(" bytes: " + c.message + "$")));
}

// The 16x16 PNG with a byte of its compressed image data changed.
std::string damagedPNG() {
    std::string png = pngOf16x16();
    png[png.find("IDAT") + 6] ^= 0x55;
    return png;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ImageRefusalTest,
    testing::Values(Refused{"PNGLargerThanAllowed", pngOf16x16(), 255, 0, "PNG of 16x16 pixels is larger than allowed"},
                    Refused{"JPEGLargerThanAllowed", jpegHeader(64, 48), 64 * 48 - 1, 0,
                            "JPEG of 64x48 pixels is larger than allowed"},
                    Refused{"PNGTooShort", pngWithoutImageData(5000, 5000), Image::MaxPixels, 0,
                            "truncated PNG: 11 bytes of image data cannot hold 5000x5000 pixels"},
                    Refused{"JPEGTooShort", jpegHeader(4000, 4000), Image::MaxPixels, 0,
                            "truncated JPEG: 25 bytes cannot hold 4000x4000 pixels"},
                    Refused{"PNGOverBudget", pngOf16x16(), Image::MaxPixels, 1000,
                            "PNG of 16x16 pixels would take 1280 bytes, more than the 1000 allowed"},
                    Refused{"JPEGOverBudget", truncated(fixture("halves.jpg"), 1), Image::MaxPixels, 1000,
                            "JPEG of 32x16 pixels would take [0-9]+ bytes, more than the 1000 allowed"},
                    Refused{"DamagedPNG", damagedPNG(), Image::MaxPixels, 0, "truncated or damaged PNG: IDAT: [a-z].+"},
                    Refused{"DamagedJPEG", truncated(fixture("halves.jpg"), 0.5), Image::MaxPixels, 0,
                            "truncated or damaged JPEG: [A-Z][a-z].+"}),
    [](const testing::TestParamInfo<Refused>& param) { return param.param.name; });

// The check of a PNG's data against its declared size never refuses a real
// file: a blank picture compresses close to deflate's largest ratio.
TEST(ImageTest, APNGCompressedAsFarAsDeflateGoesDecodes) {
    std::vector<std::uint8_t> png = Image::blank(2000, 2000)->pngData();
    ASSERT_LT(png.size(), 2000u * 2000 * 4 / 1000) << "compressed near the largest ratio";
    testsupport::LogCapture log;
    ImagePtr image = Image::fromData(png.data(), png.size());
    ASSERT_NE(image, nullptr) << log.text();
    EXPECT_EQ(image->pixelWidth(), 2000);
    EXPECT_EQ(image->pixelColor(1999, 1999), Color::clear());
}

class NamedImageTest : public testing::Test {
protected:
    void SetUp() override {
        Image::clearNamedCache();
        folder_ = testsupport::TemporaryHome::path() + "/Images.bundle";
        std::filesystem::create_directories(folder_);
        solid(10, 10, argb(255, 255, 0, 0))->writePNG(folder_ + "/play.png");
        solid(20, 20, argb(255, 0, 0, 255))->writePNG(folder_ + "/play@2x.png");
        solid(4, 4, argb(255, 0, 255, 0))->writePNG(folder_ + "/only.png");
        bundle_ = core::Bundle::bundleWithPath(folder_);
        ASSERT_TRUE(bundle_);
    }

    std::string folder_;
    std::shared_ptr<core::Bundle> bundle_;
};

TEST_F(NamedImageTest, PrefersTheDoubleSizeFileAtScaleTwo) {
    ImagePtr doubled = Image::named("play.png", bundle_, 2);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->scale(), 2);
    EXPECT_EQ(doubled->size(), (Size{10, 10}));
    EXPECT_EQ(doubled->pixelColor(0, 0), (Color{0, 0, 1, 1}));

    ImagePtr single = Image::named("play.png", bundle_, 1);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->scale(), 1);
    EXPECT_EQ(single->pixelColor(0, 0), (Color{1, 0, 0, 1}));

    // Without the double-size file the plain one serves at scale 2; a name
    // without an extension means a PNG.
    ImagePtr only = Image::named("only", bundle_, 2);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->scale(), 1);
    EXPECT_EQ(Image::named("missing.png", bundle_, 2), nullptr);
}

TEST_F(NamedImageTest, CachesPerBundleAndName) {
    ImagePtr first = Image::named("play.png", bundle_, 2);
    std::filesystem::remove(folder_ + "/play@2x.png");
    EXPECT_EQ(Image::named("play.png", bundle_, 2), first);
    EXPECT_EQ(Image::named("play", bundle_, 2), first);

    // Another bundle with a file of the same name has its own entry.
    std::string other = testsupport::TemporaryHome::path() + "/Other.bundle";
    std::filesystem::create_directories(other);
    solid(2, 2, argb(255, 0, 255, 0))->writePNG(other + "/play.png");
    ImagePtr fromOther = Image::named("play.png", core::Bundle::bundleWithPath(other), 2);
    ASSERT_TRUE(fromOther);
    EXPECT_NE(fromOther, first);

    Image::clearNamedCache();
    ImagePtr reread = Image::named("play.png", bundle_, 2);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->scale(), 1);
}

TEST_F(NamedImageTest, APictureNoOneHoldsIsFreedAndReadAgain) {
    std::weak_ptr<const Image> shown = Image::named("play.png", bundle_, 2);
    // Nothing held it: the cache kept no picture alive.
    EXPECT_TRUE(shown.expired());
    ImagePtr held = Image::named("play.png", bundle_, 2);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->scale(), 2);
    std::filesystem::remove(folder_ + "/play@2x.png");
    // Held, it is shared; let go, the file is read again (the plain one now).
    EXPECT_EQ(Image::named("play.png", bundle_, 2), held);
    held.reset();
    ImagePtr reread = Image::named("play.png", bundle_, 2);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->scale(), 1);
}

TEST(ImageTest, TheTransparentImageIsOneClearPixel) {
    ImagePtr image = Image::transparent();
    EXPECT_EQ(image, Image::transparent());
    EXPECT_EQ(image->size(), (Size{1, 1}));
    EXPECT_EQ(image->pixelColor(0, 0), Color::clear());
}

TEST(ImageTest, BlurSpreadsALineAndKeepsTheLight) {
    // Black with one white column in the middle.
    std::vector<std::uint32_t> pixels(41 * 9, argb(255, 0, 0, 0));
    for (int y = 0; y < 9; ++y) {
        pixels[y * 41 + 20] = argb(255, 255, 255, 255);
    }
    // 1.5 points at scale 2: a Gaussian of 3 pixels.
    ImagePtr image = Image::fromPixels(41, 9, 2, pixels);
    ImagePtr blurred = image->blurred(1.5, Image::BlurEdges::Repeat);
    EXPECT_EQ(blurred->scale(), 2);
    double centre = blurred->pixelColor(20, 4).red;
    double near = blurred->pixelColor(23, 4).red;
    double far = blurred->pixelColor(32, 4).red;
    // A Gaussian of 3 pixels has 0.13 of its weight at its centre.
    EXPECT_NEAR(centre, 0.13, 0.03);
    EXPECT_GT(centre, near);
    EXPECT_GT(near, 0.02);
    EXPECT_LT(far, 0.01);
    EXPECT_NEAR(blurred->pixelColor(17, 4).red, near, 0.01);
    double sum = 0;
    for (int x = 0; x < 41; ++x) {
        sum += blurred->pixelColor(x, 4).red;
    }
    EXPECT_NEAR(sum, 1.0, 0.1);
    EXPECT_EQ(image->blurred(0)->pixelColor(20, 4).red, 1);
}

TEST(ImageTest, BlurEdgesFadeOrRepeat) {
    ImagePtr opaque = Image::fromPixels(30, 30, 1, std::vector<std::uint32_t>(900, argb(255, 0, 0, 255)));
    // Beyond the edges transparency blurs in: the corner is half see-through.
    Color faded = opaque->blurred(4)->pixelColor(0, 15);
    EXPECT_GT(faded.alpha, 0.3);
    EXPECT_LT(faded.alpha, 0.7);
    // Premultiplied channels stay valid: the colour is still pure blue.
    expectColor(faded.withAlpha(1), Color{0, 0, 1, 1}, 0.02);
    EXPECT_NEAR(opaque->blurred(4)->pixelColor(15, 15).alpha, 1, 0.01);
    EXPECT_EQ(opaque->blurred(4, Image::BlurEdges::Repeat)->pixelColor(0, 15), (Color{0, 0, 1, 1}));
}

TEST(ImageTest, BlurKeepsPixelsPremultipliedAndFlatAreasFlat) {
    // Noise of every alpha, wider than the blur's vector width, at small
    // and large radii: no colour channel may end above its alpha.
    std::vector<std::uint32_t> noise(333 * 57);
    std::uint32_t state = 12345;
    for (auto& p : noise) {
        state = state * 1103515245u + 12345u;
        unsigned a = (state >> 16) & 0xff;
        unsigned c = a ? ((state >> 8) & 0xff) % (a + 1) : 0;
        p = argb(a, c, a - c, c / 2);
    }
    ImagePtr image = Image::fromPixels(333, 57, 1, noise);
    for (double radius : {0.7, 3.0, 40.0}) {
        ImagePtr blurred = image->blurred(radius);
        int invalid = 0;
        for (int i = 0; i < 333 * 57; ++i) {
            std::uint32_t p = blurred->pixels()[i];
            unsigned a = p >> 24;
            invalid += ((p >> 16) & 0xff) > a || ((p >> 8) & 0xff) > a || (p & 0xff) > a;
        }
        EXPECT_EQ(invalid, 0) << radius;
    }
    ImagePtr flat = Image::fromPixels(100, 40, 1, std::vector<std::uint32_t>(4000, argb(255, 0x33, 0x66, 0x99)));
    ImagePtr flatBlurred = flat->blurred(7, Image::BlurEdges::Repeat);
    EXPECT_TRUE(std::equal(flat->pixels(), flat->pixels() + 4000, flatBlurred->pixels()));
}

TEST(ImageTest, MonochromeUsesLuminanceAndKeepsAlpha) {
    ImagePtr image = Image::fromPixels(3, 1, 1, {argb(255, 255, 0, 0), argb(255, 0, 255, 0), argb(128, 0, 0, 128)});
    ImagePtr grey = image->monochrome();
    Color red = grey->pixelColor(0, 0);
    EXPECT_NEAR(red.red, 0.299, 0.01);
    EXPECT_EQ(red.red, red.green);
    EXPECT_EQ(red.green, red.blue);
    EXPECT_NEAR(grey->pixelColor(1, 0).red, 0.587, 0.01);
    Color blue = grey->pixelColor(2, 0);
    EXPECT_NEAR(blue.alpha, 128 / 255.0, 1e-9);
    EXPECT_NEAR(blue.red, 0.114, 0.02);
}
