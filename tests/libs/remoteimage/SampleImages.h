#pragma once
// Image files made on the spot for the remote-image tests and benchmark: a
// JPEG (libjpeg-turbo) or PNG (gfx) of a given size filled with a gradient,
// and damaged variants of them.

#include <cstdint>
#include <string>

#include "platform/core/objects/Value.h"

namespace sampleimages {

// A baseline JPEG of `width` x `height` pixels: a gradient over `hue` (0 to
// 255) with some texture, so that it compresses like a photograph.
core::Data jpeg(int width, int height, int hue = 0, int quality = 85);
// An opaque PNG of the given size in the colour 0xRRGGBB.
core::Data png(int width, int height, std::uint32_t rgb);
// A PNG whose header declares `width` x `height` pixels, followed by a few
// bytes of pixel data only.
core::Data pngHeaderOnly(std::uint32_t width, std::uint32_t height);
// The first `fraction` of the bytes.
core::Data truncated(const core::Data& bytes, double fraction);

std::string asString(const core::Data& bytes);

}  // namespace sampleimages
