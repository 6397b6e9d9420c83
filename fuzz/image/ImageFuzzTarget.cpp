// Image file bytes through gfx (gfx::Image::fromData, PNG and JPEG) and the
// remote images' decoding step (RIImageDecoding: gfx within the
// 16-megapixel limit, quiet on bytes that are no image), whole and shown
// at 32 x 32 pixels. A picture decoded has a size within its limit and its
// pixels; shown small it is kept small whatever its shape; the remote step
// gives an image only where gfx does, and then the same one, pixel for
// pixel.

#include <cstring>

#include "fuzz/FuzzTarget.h"
#include "libs/remoteimage/RIImageDecoding.h"
#include "platform/gfx/Image.h"

namespace fuzz {

int imageDecoders(const std::uint8_t* data, std::size_t size) {
    gfx::ImagePtr image = gfx::Image::fromData(data, size, 1);
    if (image) {
        KESTREL_FUZZ_CHECK(image->pixelWidth() > 0 && image->pixelHeight() > 0, "a picture has a size");
        KESTREL_FUZZ_CHECK(std::uint64_t(image->pixelWidth()) * image->pixelHeight() <= gfx::Image::MaxPixels,
                           "gfx keeps its limit");
    }
    // Shown small, whatever its shape: at most what covers the view twice
    // over for a picture of another shape, or a pixel for 256 x 256 of the
    // file's.
    if (gfx::ImagePtr shown = RIImageDecoding::imageFromData(data, size, gfx::Size{32, 32})) {
        KESTREL_FUZZ_CHECK(std::uint64_t(shown->pixelWidth()) * shown->pixelHeight() <= 2 * 16 * 32 * 32 + 65537,
                           "a picture shown small is kept small");
    }
    gfx::ImagePtr remote = RIImageDecoding::imageFromData(data, size);
    if (!remote) return 0;
    KESTREL_FUZZ_CHECK(std::uint64_t(remote->pixelWidth()) * remote->pixelHeight() <= RIImageDecoding::MaxPixels,
                       "a remote image keeps the remote limit");
    KESTREL_FUZZ_CHECK(image != nullptr, "the remote decoder takes only what gfx takes");
    KESTREL_FUZZ_CHECK(remote->pixelWidth() == image->pixelWidth() && remote->pixelHeight() == image->pixelHeight(),
                       "both decoders give the same size");
    KESTREL_FUZZ_CHECK(std::memcmp(remote->pixels(), image->pixels(),
                                   std::size_t(image->pixelWidth()) * image->pixelHeight() * 4) == 0,
                       "both decoders give the same pixels");
    return 0;
}

}  // namespace fuzz

KESTREL_FUZZ_TARGET(fuzz::imageDecoders)
