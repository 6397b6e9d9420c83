#pragma once
// RIImageDecoding: how the remote images turn bytes into a picture, the one
// step shared by the network path and the disk cache (and measured by the
// benchmark). The picture is gfx's (gfx::Image::fromData), kept at the size
// it is shown: larger than the pixels shown, it is reduced to the smallest
// size that covers them (a JPEG by the decoder's own reduced scale, rows read
// one at a time), or to fit inside them when its shape is far from the
// view's (a picture of 16 x 1,000,000 pixels), its scale lowered so that its
// size in points stays the file's pixels; else at scale 1. A truncated or
// damaged file, one that would cost more than its budgets (MaxDecodedBytes
// of memory, MaxProcessorSeconds of processor from its first byte), and a
// picture of more than MaxPixels (told by the header, before decoding), give
// none, with gfx's one log line. Bytes that are no PNG or JPEG at all (an
// error page, an empty body) give no image without a log line: such a body
// is an answer of the server, not a fault of ours, and a list that shows it
// in every row would otherwise fill the log.
//
// Decodes share one pool: at most MaxDecodesAtOnce of them run at once in
// the process, whatever the number of threads asking (each list row's
// controller has its own); the others wait their turn, which costs them no
// processor time.

#include <cstddef>
#include <cstdint>

#include "platform/core/objects/Value.h"
#include "platform/gfx/Image.h"

class RIImageDecoding {
public:
    // The largest picture taken from the network: 4096 x 4096 pixels (16
    // megapixels, 64 MB decoded), more than any phone screen shows.
    static constexpr std::uint64_t MaxPixels = 4096ull * 4096ull;
    // What one decode may allocate, whatever the file's length: the largest
    // picture decoded whole and the decoder's rows; a progressive JPEG's
    // coefficients count, so a 4096 x 4096 one in full colour or CMYK is
    // refused.
    static constexpr std::uint64_t MaxDecodedBytes = gfx::Image::FreeDecodedBytes;
    // The processor time one decode may take: an ordinary picture of that
    // size decodes in a fraction of it (a progressive 12-megapixel JPEG in
    // about 0.45 s on the development machine), a file made to cost (scans
    // that walk the whole picture again and again) is stopped there, within
    // a second whatever the step at which it is seen.
    static constexpr double MaxProcessorSeconds = 0.9;
    // The decodes that run at once in the process.
    static constexpr int MaxDecodesAtOnce = 2;

    // `shownPixels`: the view's size times the screen's scale; empty, the
    // file's own size.
    static gfx::ImagePtr imageFromData(const void* bytes, std::size_t length, gfx::Size shownPixels = {});
    static gfx::ImagePtr imageFromData(const core::Data& data, gfx::Size shownPixels = {}) {
        return imageFromData(data.data(), data.size(), shownPixels);
    }
    // Whether a picture of this decoding shows as well as it can at
    // `shownPixels`: decoded whole, or at least as large as a decode for
    // them would give.
    static bool covers(const gfx::Image& image, gfx::Size shownPixels);
    // Whether the bytes begin with the signature of a PNG or JPEG file.
    static bool looksLikeImage(const void* bytes, std::size_t length);
    // The bytes a body needs for looksLikeImage to tell.
    static constexpr std::size_t SignatureLength = 8;
    // The most decodes that ran at once in the process so far.
    static int mostDecodesAtOnce();
};
