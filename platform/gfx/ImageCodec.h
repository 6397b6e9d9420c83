#pragma once
// Decoding and encoding of image files for gfx::Image: PNG through libpng,
// JPEG through libjpeg-turbo. Internal to gfx.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx::codec {

struct Decoded {
    int width = 0;  // the pixels given
    int height = 0;
    int sourceWidth = 0;  // the file's own size
    int sourceHeight = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB32
};

struct DecodeLimits {
    // Pictures declaring more pixels are refused from their header.
    std::uint64_t maxPixels = 0;
    // The bytes the decode may allocate (the pixels given, a progressive
    // JPEG's coefficients); more is refused before anything is allocated.
    std::uint64_t maxDecodedBytes = 0;
    // The pixels shown: a larger picture is reduced to the smallest size
    // that still covers them in both directions (aspect kept), a JPEG at the
    // reduced scale of libjpeg's decoder first, then by the average of each
    // pixel's box; rows are read one at a time, so the file's own size never
    // costs memory. Zero: the file's own size.
    int shownWidth = 0;
    int shownHeight = 0;
    // Above zero: a decode that has taken this much of its thread's
    // processor time from its first byte is stopped (a JPEG between its
    // rows or pieces of input, a PNG at each read of its bytes and between
    // rows), whatever else holds it.
    double maxProcessorSeconds = 0;
};

// The size a picture of `width` x `height` pixels is given for `limits`'s
// size shown (its own when it is not reduced).
void keptSize(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits, int& outWidth, int& outHeight);

// Decodes PNG or JPEG data (told by its signature). On failure returns false
// with `error` set to a one-line reason. A file whose data is too short for
// the size its header declares (a JPEG shorter than minimumJPEGLength, a PNG
// with less compressed image data than deflate needs for its rows, or whose
// data does not inflate to its rows) is refused before its pixel memory is
// allocated; so is one that would take more than `maxDecodedBytes`.
bool decode(const std::uint8_t* data, std::size_t length, const DecodeLimits& limits, Decoded& out, std::string& error);

// The fewest bytes a JPEG of `width` x `height` pixels can take (one bit for
// each 8x8 block, what Huffman coding needs at least): a file shorter than
// that is refused before any pixel memory is allocated. Arithmetic coding
// can go below it for a flat picture, never for a photograph.
std::size_t minimumJPEGLength(std::uint64_t width, std::uint64_t height);

// The most scans a progressive JPEG may hold: every scan walks the whole
// picture again, and files made by encoders hold about ten.
constexpr int MaxJPEGScans = 64;

// Encodes premultiplied ARGB32 pixels as an 8-bit RGBA PNG.
bool encodePNG(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace gfx::codec
