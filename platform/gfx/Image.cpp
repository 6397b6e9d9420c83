/*
 * Implements the immutable picture: every constructor path ends in `make`, which checks the size,
 * scale and pixel count before a picture exists. Decoded pictures come from `codec::decode`,
 * limited by pixel count, decoded-byte budget, shown size and processor time, and their scale and
 * size in points are worked out from what the codec kept. Bundle images go through a process-wide
 * cache of weak pointers guarded by its own mutex. Derived pictures (blurred, monochrome, halved
 * levels) keep this picture's size in points. The Cairo surface and the halved levels are made
 * lazily, under `call_once` and `reducedMutex_`.
 */
#include "platform/gfx/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

#include "platform/core/files/Bundle.h"
#include "platform/core/diagnostics/Log.h"
#include "platform/gfx/Blur.h"
#include "platform/gfx/ImageCodec.h"

namespace gfx {

namespace {

// The scale a file name announces: "cover@2x.png" is at scale 2.
double scaleFromFileName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    std::size_t dot = name.find_last_of('.');
    std::string stem = name.substr(0, dot);
    for (int s = 2; s <= 3; ++s) {
        std::string suffix = "@" + std::to_string(s) + "x";
        if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return s;
        }
    }
    return 1;
}

struct NamedCache {
    std::mutex mutex;
    // (bundle path, name, scale) -> image, while something shows it: a
    // picture no screen holds any more (a loading screen's) is freed with
    // its last holder and read again from its file when asked again.
    std::map<std::tuple<std::string, std::string, double>, std::weak_ptr<const Image>> images;
};

// Allocated once and never freed, so the cache is never destroyed at exit.
NamedCache& namedCache() {
    static NamedCache* cache = new NamedCache;
    return *cache;
}

}  // namespace

// No checks happen here; the tag limits construction to members, which all go through `make`.
Image::Image(PrivateTag, int pixelWidth, int pixelHeight, double scale, Size size, std::vector<std::uint32_t> pixels)
    : width_(pixelWidth), height_(pixelHeight), scale_(scale), size_(size), pixels_(std::move(pixels)) {}

// The surface points into `pixels_`, and this body runs before the members are destroyed, so it is
// released while its pixels still exist.
Image::~Image() {
    if (surface_) {
        cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
    }
}

ImagePtr Image::make(int pixelWidth, int pixelHeight, double scale, Size size, std::vector<std::uint32_t> pixels) {
    // Writing `!(scale > 0)` also rejects a NaN scale; the pixel count is multiplied in `size_t`,
    // so large sides cannot overflow `int`.
    if (pixelWidth <= 0 || pixelHeight <= 0 || !(scale > 0) ||
        pixels.size() != std::size_t(pixelWidth) * std::size_t(pixelHeight)) {
        return nullptr;
    }
    return std::make_shared<const Image>(PrivateTag{}, pixelWidth, pixelHeight, scale, size, std::move(pixels));
}

ImagePtr Image::fromPixels(int pixelWidth, int pixelHeight, double scale, std::vector<std::uint32_t> pixels) {
    // Size in points is pixels over scale: 200x100 pixels at scale 2 is 100x50 points.
    return make(pixelWidth, pixelHeight, scale, Size{pixelWidth / scale, pixelHeight / scale}, std::move(pixels));
}

ImagePtr Image::withPixels(std::vector<std::uint32_t> pixels) const {
    return make(width_, height_, scale_, size_, std::move(pixels));
}

std::vector<std::uint32_t> Image::releasePixels(ImagePtr image) {
    // The by-value parameter is itself a holder, so a caller must move its only pointer in; any
    // copy kept elsewhere makes the result empty. The picture dies with the parameter on return.
    if (!image || image.use_count() != 1) return {};
    // The last holder: no one can see the picture after this, so its pixels
    // may leave it. Its surface over them only ever read them.
    return std::move(const_cast<Image&>(*image).pixels_);
}

ImagePtr Image::blank(int pixelWidth, int pixelHeight, double scale) {
    // `make` does not check `MaxPixels`, so the limit is applied here, multiplied in 64 bits.
    if (pixelWidth <= 0 || pixelHeight <= 0 || std::uint64_t(pixelWidth) * pixelHeight > MaxPixels) {
        return nullptr;
    }
    return fromPixels(pixelWidth, pixelHeight, scale,
                      std::vector<std::uint32_t>(std::size_t(pixelWidth) * pixelHeight, 0));
}

ImagePtr Image::transparent() {
    // A function-local static is built once, even with concurrent first calls, and every caller
    // shares it.
    static const ImagePtr image = blank(1, 1, 1);
    return image;
}

std::size_t Image::minimumJPEGLength(std::uint64_t pixelWidth, std::uint64_t pixelHeight) {
    return codec::minimumJPEGLength(pixelWidth, pixelHeight);
}

// A 12 KB file gets 12288 x 1024 bytes (12 MB), which is under the 72 MB floor, so 72 MB; a 1 MB
// file gets 1 GB.
std::uint64_t Image::decodedByteBudget(std::size_t length) {
    return std::max<std::uint64_t>(FreeDecodedBytes, std::uint64_t(length) * DecodedBytesPerFileByte);
}

ImagePtr Image::fromData(const void* data, std::size_t length, double scale, std::uint64_t maxPixels) {
    return fromData(data, length, scale, maxPixels, Size{});
}

namespace {

void setShownPixels(codec::DecodeLimits& limits, Size shownPixels) {
    // A side below 1, at or above 1e6, or NaN leaves the limits' shown size untouched. Rounding up
    // keeps the cover at least as large as shown: 99.2 becomes 100.
    if (shownPixels.width >= 1 && shownPixels.height >= 1 && shownPixels.width < 1e6 && shownPixels.height < 1e6) {
        limits.shownWidth = static_cast<int>(std::ceil(shownPixels.width));
        limits.shownHeight = static_cast<int>(std::ceil(shownPixels.height));
    }
}

}  // namespace

Size Image::keptPixels(Size filePixels, Size shownPixels) {
    codec::DecodeLimits limits;
    setShownPixels(limits, shownPixels);
    int width = 0, height = 0;
    // File sides are rounded and negatives clamped to 0, then passed through the same `keptSize`
    // the decoder uses, so the answer matches what `fromData` keeps.
    codec::keptSize(static_cast<std::uint64_t>(std::max(0.0, std::round(filePixels.width))),
                    static_cast<std::uint64_t>(std::max(0.0, std::round(filePixels.height))), limits, width, height);
    return {double(width), double(height)};
}

ImagePtr Image::fromData(const void* data, std::size_t length, double scale, std::uint64_t maxPixels, Size shownPixels,
                         double maxProcessorSeconds, std::uint64_t maxDecodedBytes) {
    codec::Decoded decoded;
    std::string error;
    codec::DecodeLimits limits;
    limits.maxPixels = maxPixels;
    limits.maxDecodedBytes = maxDecodedBytes > 0 ? maxDecodedBytes : decodedByteBudget(length);
    limits.maxProcessorSeconds = maxProcessorSeconds;
    setShownPixels(limits, shownPixels);
    if (!codec::decode(static_cast<const std::uint8_t*>(data), length, limits, decoded, error)) {
        CORE_LOG("no image from %lu bytes: %@", static_cast<unsigned long>(length), error);
        return nullptr;
    }
    const bool reduced = decoded.width != decoded.sourceWidth || decoded.height != decoded.sourceHeight;
    if (!reduced) return fromPixels(decoded.width, decoded.height, scale, std::move(decoded.pixels));
    // A reduced picture keeps its size in points; its scale follows the side
    // reduced by the least (the other was rounded up).
    const Size points{decoded.sourceWidth / scale, decoded.sourceHeight / scale};
    // For a 4000x3000 file at scale 1 shown in 1000x1000, the codec keeps 1334x1000. The points
    // stay 4000x3000, and the scale becomes min(0.3335, 0.3333) = 0.3333.
    scale *= std::min(double(decoded.width) / decoded.sourceWidth, double(decoded.height) / decoded.sourceHeight);
    return make(decoded.width, decoded.height, scale, points, std::move(decoded.pixels));
}

ImagePtr Image::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        CORE_LOG("no image at %@: cannot open the file", path);
        return nullptr;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    codec::Decoded decoded;
    std::string error;
    codec::DecodeLimits limits;
    // Unlike `fromData`, a file is decoded whole, with no shown size and no processor deadline.
    limits.maxPixels = MaxPixels;
    limits.maxDecodedBytes = decodedByteBudget(bytes.size());
    if (!codec::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), limits, decoded, error)) {
        CORE_LOG("no image at %@: %@", path, error);
        return nullptr;
    }
    return fromPixels(decoded.width, decoded.height, scaleFromFileName(path), std::move(decoded.pixels));
}

ImagePtr Image::named(std::string_view name, const std::shared_ptr<core::Bundle>& bundle, double scale) {
    std::shared_ptr<core::Bundle> source = bundle ? bundle : core::Bundle::mainBundle();
    if (name.empty() || !source) {
        return nullptr;
    }
    std::string fileName(name);
    std::size_t dot = fileName.find_last_of('.');
    // A leading dot alone (".hidden") counts as no extension and gets ".png"; `dot` then marks the
    // appended dot. Because of this, "play" and "play.png" share one cache key.
    if (dot == std::string::npos || dot == 0) {
        fileName += ".png";
        dot = fileName.size() - 4;
    }
    // The requested scale is part of the key exactly, so scales 2 and 3 are separate entries. Both
    // read the same "@2x" file, since no "@3x" file is looked for.
    auto key = std::make_tuple(source->bundlePath(), fileName, scale);
    NamedCache& cache = namedCache();
    {
        std::lock_guard lock(cache.mutex);
        auto found = cache.images.find(key);
        if (found != cache.images.end()) {
            // An entry whose picture has expired falls through to reading the file again.
            if (ImagePtr image = found->second.lock()) return image;
        }
    }
    std::string stem = fileName.substr(0, dot);
    std::string type = fileName.substr(dot + 1);
    std::optional<std::string> path;
    if (scale >= 2) {
        path = source->pathForResource(stem + "@2x", type);
    }
    if (!path) {
        path = source->pathForResource(stem, type);
    }
    if (!path) {
        return nullptr;
    }
    // The file is read outside the lock, so other lookups are not held up; two threads may
    // therefore both read it.
    ImagePtr image = fromFile(*path);
    if (image) {
        std::lock_guard lock(cache.mutex);
        // The entries of pictures gone go with them.
        std::erase_if(cache.images, [](const auto& entry) { return entry.second.expired(); });
        // `erase_if` runs on every insertion, so expired entries never pile up.
        auto& entry = cache.images[key];
        // Another thread may have read it meanwhile: one picture is shared.
        if (ImagePtr first = entry.lock()) return first;
        entry = image;
    }
    return image;
}

void Image::clearNamedCache() {
    NamedCache& cache = namedCache();
    std::lock_guard lock(cache.mutex);
    // Pictures held elsewhere live on, but the next `named` call reads a fresh copy instead of
    // sharing them.
    cache.images.clear();
}

Color Image::pixelColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color::clear();
    }
    std::uint32_t p = pixels_[std::size_t(y) * width_ + x];
    // Channels are divided by alpha to undo premultiplication: 0x80400000 gives a of about 0.502
    // and red of about 0.5. Zero alpha returns clear, which avoids dividing by zero.
    double a = (p >> 24) / 255.0;
    if (a == 0) {
        return Color::clear();
    }
    return {((p >> 16) & 0xff) / 255.0 / a, ((p >> 8) & 0xff) / 255.0 / a, (p & 0xff) / 255.0 / a, a};
}

ImagePtr Image::blurred(double radius, BlurEdges edges) const {
    // At scale 2, a radius of 6 points is a sigma of 12 pixels.
    const double sigma = radius * scale_;  // in pixels
    // A NaN or negative sigma also takes this path, giving a copy of the pixels.
    if (!(sigma > 0)) {
        return withPixels(pixels_);
    }
    if (edges == BlurEdges::Repeat) {
        // Blurred on a copy at its own size, so what lies past the edges is whatever `blurARGB`
        // does at them.
        std::vector<std::uint32_t> copy = pixels_;
        blur::blurARGB(copy.data(), width_, height_, sigma);
        return withPixels(std::move(copy));
    }
    // A transparent margin wider than the kernel reaches, blurred with the
    // rest and then cut away.
    int pad = static_cast<int>(std::ceil(sigma * 3)) + 2;
    int w = width_ + 2 * pad, h = height_ + 2 * pad;
    // The buffer starts all zero (transparent), and each row is copied into its centre.
    std::vector<std::uint32_t> padded(std::size_t(w) * h, 0);
    for (int y = 0; y < height_; ++y) {
        std::copy_n(&pixels_[std::size_t(y) * width_], width_, &padded[std::size_t(y + pad) * w + pad]);
    }
    blur::blurARGB(padded.data(), w, h, sigma);
    std::vector<std::uint32_t> out(pixels_.size());
    for (int y = 0; y < height_; ++y) {
        std::copy_n(&padded[std::size_t(y + pad) * w + pad], width_, &out[std::size_t(y) * width_]);
    }
    return withPixels(std::move(out));
}

ImagePtr Image::monochrome() const {
    std::vector<std::uint32_t> grey(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        std::uint32_t p = pixels_[i];
        // On premultiplied channels the grey level comes out premultiplied too.
        unsigned level = (299 * ((p >> 16) & 0xff) + 587 * ((p >> 8) & 0xff) + 114 * (p & 0xff) + 500) / 1000;
        grey[i] = (p & 0xff000000u) | (level << 16) | (level << 8) | level;
    }
    return withPixels(std::move(grey));
}

std::vector<std::uint8_t> Image::pngData() const {
    std::vector<std::uint8_t> data;
    std::string error;
    // On failure the error is logged and the result is empty.
    if (!codec::encodePNG(pixels_.data(), width_, height_, data, error)) {
        CORE_LOG("%@", error);
        data.clear();
    }
    return data;
}

core::ErrorPtr Image::writePNG(const std::string& path) const {
    std::vector<std::uint8_t> data;
    std::string error;
    if (!codec::encodePNG(pixels_.data(), width_, height_, data, error)) {
        // Error code 1 means the encoder failed, and code 2 means the file could not be written.
        return core::Error::make("gfx", 1, error + " (" + path + ")");
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.close();
    // The stream state is checked after `close`, which catches a failed open, write or flush
    // alike.
    if (!out) {
        return core::Error::make("gfx", 2, "cannot write the PNG file " + path);
    }
    return nullptr;
}

const Image& Image::reduced(int level) const {
    if (level <= 0) {
        return *this;
    }
    std::lock_guard lock(reducedMutex_);
    // Levels are built in order, each from the one before, and only up to the level asked for.
    while (static_cast<int>(reduced_.size()) < level) {
        const Image& source = reduced_.empty() ? *this : *reduced_.back();
        // The deepest level stops at 1x1, so a larger `level` returns that smallest level. 5x3
        // goes 3x2, 2x1, 1x1.
        if (source.width_ == 1 && source.height_ == 1) {
            break;  // nothing smaller to make
        }
        // Odd sides round up, and the last row or column is clamped and reused, so an edge pixel
        // averages with itself.
        int w = (source.width_ + 1) / 2, h = (source.height_ + 1) / 2;
        std::vector<std::uint32_t> half(std::size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* row0 =
                &source.pixels_[std::size_t(std::min(2 * y, source.height_ - 1)) * source.width_];
            const std::uint32_t* row1 =
                &source.pixels_[std::size_t(std::min(2 * y + 1, source.height_ - 1)) * source.width_];
            for (int x = 0; x < w; ++x) {
                int x0 = std::min(2 * x, source.width_ - 1), x1 = std::min(2 * x + 1, source.width_ - 1);
                std::uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    unsigned sum = ((row0[x0] >> shift) & 0xff) + ((row0[x1] >> shift) & 0xff) +
                                   ((row1[x0] >> shift) & 0xff) + ((row1[x1] >> shift) & 0xff);
                    // Each of the four bytes is averaged on its own, with `+2` rounding to
                    // nearest.
                    out |= ((sum + 2) / 4) << shift;
                }
                half[std::size_t(y) * w + x] = out;
            }
        }
        // Each level is at half the scale and keeps this picture's size in points. The vector
        // holds shared pointers, so references already returned stay valid when it grows.
        reduced_.push_back(make(w, h, source.scale_ / 2, size_, std::move(half)));
    }
    return reduced_.empty() ? *this : *reduced_[std::min<std::size_t>(level, reduced_.size()) - 1];
}

void* Image::cairoSurface() const {
    // `call_once` makes one surface even when several threads ask first; its stride is four bytes
    // a pixel with no padding.
    std::call_once(surfaceOnce_, [this] {
        // Cairo only reads through this surface: images are immutable.
        auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels_.data()));
        surface_ = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width_, height_, stride());
    });
    return surface_;
}

}  // namespace gfx
