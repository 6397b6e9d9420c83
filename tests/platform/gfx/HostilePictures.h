#pragma once
// Picture files made on the spot to cost a decoder: large pictures in small
// files, JPEGs of many scans or of a scan repeated, PNGs whose data stops
// short. Shared by the gfx and remote-image tests and the remote-image
// benchmark.

#include <cstdint>
#include <functional>
#include <vector>

struct jpeg_compress_struct;

namespace hostile {

using Bytes = std::vector<std::uint8_t>;

struct PNGKind {
    int bitDepth = 8;    // 1, 2, 4 (grey only), 8 or 16
    int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    double gamma = 0;  // above zero, written in a gAMA chunk (1: linear samples)
};

// A valid PNG of one colour (0xRRGGBBAA; grey from its red; each byte
// repeated in a 16-bit sample) written row by row, deflated as far as it
// goes: 4096 x 4096 RGBA pixels take about 65 KB, a 1-bit grey picture of
// 10,000 x 10,000 about 12 KB.
Bytes flatPNG(int width, int height, std::uint32_t rgba, PNGKind kind = {});
// The same, in four quarters of colours `rgba` (top left, top right, bottom
// left, bottom right), split at width / 2 and height / 2 (bit depths of 8 and
// 16).
Bytes quartersPNG(int width, int height, const std::uint32_t (&rgba)[4], PNGKind kind = {});
// `png` with `count` text chunks after its header, each of `inflatedLength`
// bytes of text: compressed (zTXt, about 1 KB for each MB of text) or not
// (tEXt).
Bytes withTextChunks(const Bytes& png, int count, std::size_t inflatedLength, bool compressed);
// A PNG of 1 x 1 pixel whose chunk `type` after the header declares
// `declared` bytes and holds `present`: 57 bytes for 16 present.
Bytes pngDeclaringChunk(const char* type, std::uint32_t declared, std::size_t present = 16);
// A PNG of `width` x `height` RGBA pixels whose image data holds the first
// row, then zeros up to deflate's floor for the whole picture: its chunks
// are whole, its data stops being deflate after the first row.
Bytes paddedPNG(int width, int height);

struct JPEGKind {
    bool progressive = false;
    bool arithmetic = false;
    bool grey = false;
    bool cmyk = false;        // four inks
    bool fullChroma = false;  // colour at every pixel (no chroma subsampling)
    bool flat = false;        // one colour, else a gradient with texture
    int quality = 85;
};

// A JPEG of `width` x `height` pixels of `components` (1 grey, 3 RGB, 4 CMYK) made
// by libjpeg-turbo: `configure` adjusts the compressor after its defaults
// (quality, coding, scan script; what it points to must outlive the call),
// `fillRow` gives row `y`'s samples, `width` x `components` of them.
Bytes compressedJPEG(int width, int height, int components, const std::function<void(jpeg_compress_struct&)>& configure,
                     const std::function<void(int y, std::uint8_t* row)>& fillRow);
// A JPEG made by libjpeg-turbo.
Bytes jpeg(int width, int height, JPEGKind kind = {});
// A grey progressive JPEG whose script sends every coefficient apart, bit
// by bit: a valid file of 694 scans.
Bytes manyScanJPEG(int width, int height);
// A grey progressive JPEG of noise at full quality whose script sends all
// the coefficients but the DC in one band, then refines them bit by bit: 12
// valid scans, each over every coefficient. Arithmetic-coded, it is the
// costliest decode per scan there is.
Bytes denseRefinementJPEG(int width, int height, bool arithmetic);
// `file` padded with comment segments after its start until it is about
// `bytes` long: the same picture in a file that weighs more.
Bytes paddedJPEG(const Bytes& file, std::size_t bytes);
// `file` with its last scan sent `times` more times before its end.
Bytes repeatingLastScan(const Bytes& file, int times);

}  // namespace hostile
