/*
 * Builds the sample image files. JPEGs go through the hostile pictures' compressor with a rippled
 * gradient, and PNGs through gfx's own encoder. One PNG is assembled by hand with a header that
 * overstates its pixel data. Truncation simply cuts the byte vector. Hand-written PNG chunks take
 * a big-endian length and a CRC-32 over type and data.
 */
#include "tests/libs/remoteimage/SampleImages.h"

#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "platform/gfx/Image.h"
#include "tests/platform/gfx/HostilePictures.h"

namespace sampleimages {

namespace {

// Writes the most significant byte first, the big-endian order PNG uses for lengths, sizes and
// CRCs.
void put32(core::Data& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is folded in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

}  // namespace

core::Data jpeg(int width, int height, int hue, int quality) {
    return hostile::compressedJPEG(
        width, height, 3, [&](jpeg_compress_struct& info) { jpeg_set_quality(&info, quality, TRUE); },
        [&](int y, std::uint8_t* row) {
            for (int x = 0; x < width; ++x) {
                // A gradient with a fine ripple, so that the file holds detail
                // as a photograph does.
                int ripple = ((x * 7 + y * 13) % 23) - 11;
                // The divisor is clamped so a one-pixel side divides by one. The & 0xff wraps sums
                // past 255 or below zero: hue 120 at column 16 of width 17 gives 120 + 240 +
                // ripple, which wraps.
                row[x * 3 + 0] = static_cast<unsigned char>((hue + x * 255 / (width > 1 ? width : 1) + ripple) & 0xff);
                row[x * 3 + 1] = static_cast<unsigned char>((y * 255 / (height > 1 ? height : 1) + ripple) & 0xff);
                row[x * 3 + 2] = static_cast<unsigned char>((255 - hue + ripple) & 0xff);
            }
        });
}

core::Data png(int width, int height, std::uint32_t rgb) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xff000000u | rgb);
    auto image = gfx::Image::fromPixels(width, height, 1, std::move(pixels));
    return image->pngData();
}

core::Data pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    core::Data out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    core::Data chunk = {'I', 'H', 'D', 'R'};
    put32(chunk, width);
    put32(chunk, height);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    auto addChunk = [&out](const core::Data& typeAndData) {
        // The length counts the data alone, so the four type bytes are subtracted, while the CRC
        // covers type and data.
        put32(out, static_cast<std::uint32_t>(typeAndData.size() - 4));
        out.insert(out.end(), typeAndData.begin(), typeAndData.end());
        put32(out, crc32(typeAndData.data(), typeAndData.size()));
    };
    addChunk(chunk);
    // A few bytes of pixel data, far from what the header declares, so that
    // a reader gets past the header and meets the declared size.
    addChunk({'I', 'D', 'A', 'T', 0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    addChunk({'I', 'E', 'N', 'D'});
    return out;
}

core::Data truncated(const core::Data& bytes, double fraction) {
    // The count rounds toward zero, so 0.5 of 101 bytes keeps 50.
    auto keep = static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction);
    return core::Data(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
}

std::string asString(const core::Data& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace sampleimages
