#pragma once
// RIImageDecoding: how the remote images turn bytes into a picture, the one
// step shared by the network path and the disk cache (and measured by the
// benchmark). The picture is gfx's (gfx::Image::fromData, straight into the
// image's pixels), at scale 1; a truncated or damaged file, and a picture of
// more than MaxPixels (told by the header, before decoding), give none, with
// gfx's one log line. Bytes that are no PNG or JPEG at
// all (an error page, an empty body) give no image without a log line:
// such a body is an answer of the server, not a fault of ours, and a list
// that shows it in every row would otherwise fill the log.

#include <cstddef>
#include <cstdint>

#include "platform/core/objects/Value.h"
#include "platform/gfx/Image.h"

class RIImageDecoding {
public:
    // The largest picture taken from the network: 4096 x 4096 pixels (16
    // megapixels, 64 MB decoded), more than any phone screen shows.
    static constexpr std::uint64_t MaxPixels = 4096ull * 4096ull;

    static gfx::ImagePtr imageFromData(const void* bytes, std::size_t length);
    static gfx::ImagePtr imageFromData(const core::Data& data) { return imageFromData(data.data(), data.size()); }
    // Whether the bytes begin with the signature of a PNG or JPEG file.
    static bool looksLikeImage(const void* bytes, std::size_t length);
};
