#pragma once
// gfx::Image: an immutable picture. Pixels are 32-bit premultiplied ARGB in
// native byte order (the layout Cairo draws from), rows packed with no
// padding. The size in points is given at its making (the pixels divided by
// the scale; a file's own size for a picture reduced to the size shown) and
// kept by every picture made from it.
//
// Files are decoded by libpng and libjpeg-turbo. A file that is truncated,
// is no image, or declares more than `MaxPixels` pixels gives no image (null)
// and one log line; decoding never reads past the data given.
//
//   auto cover = gfx::Image::named("cover-placeholder.png");       // @2x at scale 2
//   auto blurred = cover ? cover->blurred(6) : nullptr;             // 6 points, 12 pixels at scale 2
//   blurred->writePNG(core::Paths::cachesDirectory() + "/cover.png");

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/objects/Error.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"

namespace core {
class Bundle;
}

namespace gfx {

class Image;
using ImagePtr = std::shared_ptr<const Image>;

class Image {
    struct PrivateTag {};

public:
    // Pictures larger than this are refused before any pixel is decoded.
    static constexpr std::uint64_t MaxPixels = 100'000'000;
    // The bytes a decode may allocate (its pixels, a progressive JPEG's
    // coefficients, the decoders' rows) whatever the file's size: a picture
    // of 4096 x 4096 pixels and its rows; and past them, for each byte of
    // the file: a 12 KB PNG cannot cost 400 MB.
    static constexpr std::uint64_t FreeDecodedBytes = 72u * 1024u * 1024u;
    static constexpr std::uint64_t DecodedBytesPerFileByte = 1024;
    // What the decode of a file of `length` bytes may allocate.
    static std::uint64_t decodedByteBudget(std::size_t length);

    // Takes ownership of `pixels` (premultiplied ARGB32, width*height values).
    // A size of zero or pixels of the wrong count give null.
    static ImagePtr fromPixels(int pixelWidth, int pixelHeight, double scale, std::vector<std::uint32_t> pixels);
    // The pixels of `image` when nothing else holds it, for a new picture to
    // be drawn into (Canvas's storage constructor): a picture drawn again
    // at every frame reuses its memory rather than a fresh block's pages.
    // Empty when the image is null or shared.
    static std::vector<std::uint32_t> releasePixels(ImagePtr image);
    // A transparent picture of the given size in pixels.
    static ImagePtr blank(int pixelWidth, int pixelHeight, double scale = 1);
    // The 1x1 transparent image at scale 1 (one shared instance).
    static ImagePtr transparent();

    // PNG or JPEG (told by the data's signature, not the file name), of at
    // most `maxPixels` pixels (checked from the header, before decoding) and
    // within decodedByteBudget of its length. A JPEG scan that stops early,
    // at the end of the data or at a marker, or any damage the decoder
    // warns of, is an error, so is a progressive JPEG of more scans than a
    // picture needs, and a JPEG shorter than minimumJPEGLength of its
    // declared size is refused before any pixel memory is allocated.
    static ImagePtr fromData(const void* data, std::size_t length, double scale = 1,
                             std::uint64_t maxPixels = MaxPixels);
    // The same, kept at the size it is shown: a picture larger than
    // `shownPixels` (pixels, the view's size times the screen's scale) is
    // reduced to the smallest size covering them (aspect kept; a JPEG at
    // the decoder's reduced scale, rows read one at a time), or, for a
    // picture of a shape so unlike the view's that its cover would keep
    // far more pixels than shown (16 x 1,000,000 in a square), to fit
    // inside them; its scale lowered to match (to the side reduced by the
    // least), its size in points kept the file's size over `scale`. An
    // empty size shows the file's own size. Above zero,
    // `maxProcessorSeconds` stops a decode that has taken that much of its
    // thread's processor time from its first byte, whatever the file and
    // its size; `maxDecodedBytes` bounds what the decode allocates (its
    // pixels, a progressive JPEG's coefficients, the decoders' rows)
    // whatever the file's length (zero: decodedByteBudget of the length).
    static ImagePtr fromData(const void* data, std::size_t length, double scale, std::uint64_t maxPixels,
                             Size shownPixels, double maxProcessorSeconds = 0, std::uint64_t maxDecodedBytes = 0);
    // The pixels fromData keeps of a file of `filePixels` shown at
    // `shownPixels`: the file's own size when it is not reduced.
    static Size keptPixels(Size filePixels, Size shownPixels);
    // The fewest bytes a JPEG of that size can take (one bit for each 8x8
    // block).
    static std::size_t minimumJPEGLength(std::uint64_t pixelWidth, std::uint64_t pixelHeight);
    // The file at `path`; a name ending in "@2x" before the extension gives
    // scale 2 ("@3x" scale 3), else 1.
    static ImagePtr fromFile(const std::string& path);

    // The image file `name` of `bundle` (the main bundle when null): "name"
    // is the exact file name ("play.png"); a name without an extension means
    // ".png". At scale 2 or more the "@2x" file ("play@2x.png") is preferred
    // and the plain one is the fallback. Found images are cached per bundle,
    // name and scale while anything holds them (the same picture is shared;
    // one no longer held is read again); null (not cached) when the bundle
    // has neither file.
    static ImagePtr named(std::string_view name, const std::shared_ptr<core::Bundle>& bundle = nullptr,
                          double scale = 2);
    // Forgets every cached named image (tests; memory warnings).
    static void clearNamedCache();

    // `size`: the size in points, which every picture made from this one
    // (blurred, monochrome) keeps.
    Image(PrivateTag, int pixelWidth, int pixelHeight, double scale, Size size, std::vector<std::uint32_t> pixels);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    int pixelWidth() const noexcept { return width_; }
    int pixelHeight() const noexcept { return height_; }
    double scale() const noexcept { return scale_; }
    // Size in points (pixels / scale; a picture reduced to the size shown
    // keeps its file's exactly).
    Size size() const { return size_; }
    const std::uint32_t* pixels() const noexcept { return pixels_.data(); }
    int stride() const noexcept { return width_ * 4; }  // bytes per row

    // The colour of one pixel, un-premultiplied; clear outside the picture.
    Color pixelColor(int x, int y) const;

    // What lies beyond the picture's edges while blurring: transparency (the
    // edges fade, as a filter over the bitmap alone gives) or the border
    // pixels repeated (the picture stays opaque up to its edges).
    enum class BlurEdges { Transparent, Repeat };
    // A Gaussian blur with a standard deviation of `radius` points: as far on
    // screen whatever the picture's scale (`radius` times the scale in
    // pixels; a picture kept smaller than its file blurs over the same share
    // of it as the whole file would). The picture keeps its size and scale.
    // A radius of 0 or less gives the same pixels.
    ImagePtr blurred(double radius, BlurEdges edges = BlurEdges::Transparent) const;
    // Grey levels by luminance (0.299 R + 0.587 G + 0.114 B), alpha kept.
    ImagePtr monochrome() const;

    // Writes a PNG file (8-bit RGBA, un-premultiplied); an error names the path.
    core::ErrorPtr writePNG(const std::string& path) const;
    // The PNG file's bytes.
    std::vector<std::uint8_t> pngData() const;

    // The Cairo surface over the pixels (a cairo_surface_t*), made on first
    // use and kept for the image's life. For gfx's own drawing code.
    void* cairoSurface() const;

    // The picture halved `level` times (each pixel the average of a 2x2
    // block; level 0 is the image itself; its size in points this one's),
    // made on first use and kept for the image's life. Drawing a picture much smaller than its pixels starts
    // from the level closest above the size drawn, which is faster and
    // smoother than filtering all the pixels down at every frame.
    const Image& reduced(int level) const;

private:
    // The one way a picture is made: null for a size of zero, a scale not
    // above zero or pixels of the wrong count.
    static ImagePtr make(int pixelWidth, int pixelHeight, double scale, Size size, std::vector<std::uint32_t> pixels);
    // A picture of this one's size, scale and size in points over `pixels`.
    ImagePtr withPixels(std::vector<std::uint32_t> pixels) const;

    int width_;
    int height_;
    double scale_;
    Size size_;
    std::vector<std::uint32_t> pixels_;
    mutable std::once_flag surfaceOnce_;
    mutable void* surface_ = nullptr;
    mutable std::mutex reducedMutex_;
    mutable std::vector<ImagePtr> reduced_;  // levels 1, 2, ...
};

}  // namespace gfx
