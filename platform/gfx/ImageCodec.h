#pragma once
// Decoding and encoding of image files for gfx::Image: PNG through libpng's
// simplified API, JPEG through libjpeg-turbo. Internal to gfx.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx::codec {

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // premultiplied ARGB32
};

// Decodes PNG or JPEG data (told by its signature). On failure returns false
// with `error` set to a one-line reason. A file whose data is too short for
// the size its header declares (a JPEG shorter than minimumJPEGLength, a PNG
// with less compressed image data than deflate needs for its rows) is
// refused before any pixel memory is allocated.
bool decode(const std::uint8_t* data, std::size_t length, std::uint64_t maxPixels, Decoded& out, std::string& error);

// The fewest bytes a Huffman-coded JPEG of `width` x `height` pixels can
// take: a file shorter than that cannot hold the size its header declares
// and is refused before any pixel memory is allocated.
std::size_t minimumJPEGLength(std::uint64_t width, std::uint64_t height);

// Encodes premultiplied ARGB32 pixels as an 8-bit RGBA PNG.
bool encodePNG(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace gfx::codec
