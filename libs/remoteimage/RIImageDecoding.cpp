#include "libs/remoteimage/RIImageDecoding.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint8_t kPNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t kJPEGSignature[3] = {0xff, 0xd8, 0xff};

}  // namespace

bool RIImageDecoding::looksLikeImage(const void* bytes, std::size_t length) {
    if (!bytes) return false;
    if (length >= sizeof kPNGSignature && std::memcmp(bytes, kPNGSignature, sizeof kPNGSignature) == 0) return true;
    return length >= sizeof kJPEGSignature && std::memcmp(bytes, kJPEGSignature, sizeof kJPEGSignature) == 0;
}

gfx::ImagePtr RIImageDecoding::imageFromData(const void* bytes, std::size_t length, gfx::Size shownPixels) {
    if (!looksLikeImage(bytes, length)) return nullptr;
    return gfx::Image::fromData(bytes, length, 1, MaxPixels, shownPixels, MaxProcessorSeconds);
}

bool RIImageDecoding::covers(const gfx::Image& image, gfx::Size shownPixels) {
    // Decoded whole: nothing more to have. Reduced: one side is the size
    // shown, rounded up, the other at least it.
    if (image.scale() >= 1) return true;
    return image.pixelWidth() + 1 >= shownPixels.width && image.pixelHeight() + 1 >= shownPixels.height;
}
