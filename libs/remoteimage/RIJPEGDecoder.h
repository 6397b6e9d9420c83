#pragma once
// RIJPEGDecoder: decodes a plain JPEG (YCbCr, grey or RGB) straight into the
// pixels of a new image, with no scratch copy: the remote images decode
// photographs off the main thread all the time, and gfx::Image::fromData
// decodes into a buffer of its own and then copies it into the image.
//
// It keeps gfx's rules: a header declaring more than `maxPixels` (or a size
// its data is too short to hold) is refused before any pixel is decoded, a
// scan that stops early (at the end of the data or at a marker) is an error
// (not grey padding), and nothing is read past the bytes given. Any
// file it does not take (CMYK, damaged, too large, no JPEG) goes to
// gfx::Image::fromData, which decodes what it can and logs the one line
// that says why it could not.

#include <cstddef>
#include <cstdint>

#include "platform/gfx/Image.h"

class RIJPEGDecoder {
public:
    // The picture at scale 1, or null (with gfx's one log line).
    static gfx::ImagePtr imageFromData(const void* bytes, std::size_t length,
                                       std::uint64_t maxPixels = gfx::Image::MaxPixels);
    // The fast road alone: null when it does not take the file (no log).
    static gfx::ImagePtr decodePlainJPEG(const void* bytes, std::size_t length,
                                         std::uint64_t maxPixels = gfx::Image::MaxPixels);
};
