/*
 * Builds PNG and JPEG files in memory for the image-limit tests. PNGs come from libpng writing
 * through a callback into a byte vector, or are assembled by hand from chunks framed by put32,
 * addChunk and pictureCRC. JPEGs come from libjpeg writing into a memory buffer; a configure
 * callback adjusts the compressor, and a row callback supplies the samples. The remaining
 * functions take an existing file and splice extra segments into it: text chunks, comment padding
 * or a repeated last scan.
 */
#include "tests/platform/gfx/HostilePictures.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace hostile {

namespace {

// Writes the value big-endian, most significant byte first, which is the order PNG uses for chunk
// lengths and CRCs.
void put32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A bitwise CRC without a lookup table. `0u - (crc & 1u)` is all ones when the low bit is set and
// zero otherwise, so the polynomial is XORed in only on odd values. The register starts at all
// ones and the result is complemented.
std::uint32_t pictureCRC(const std::uint8_t* bytes, std::size_t length) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// `typeAndData` begins with the 4-byte type, and the length field counts only the data after it.
// The CRC covers both type and data. IEND, for example, becomes 0, "IEND" and its CRC: 12 bytes in
// all. The argument must hold at least 4 bytes.
void addChunk(Bytes& out, const Bytes& typeAndData) {
    put32(out, static_cast<std::uint32_t>(typeAndData.size() - 4));
    out.insert(out.end(), typeAndData.begin(), typeAndData.end());
    put32(out, pictureCRC(typeAndData.data(), typeAndData.size()));
}

// libpng's write callback: the io pointer is the Bytes vector that was handed to png_set_write_fn.
void writeToBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Everything is written into memory, so there is nothing to flush.
void flushNothing(png_structp) {}

// libpng's error handler must not return, so it throws instead and unwinds back to the caller with
// libpng's message.
[[noreturn]] void pngWriteFailed(png_structp, png_const_charp message) { throw std::runtime_error(message); }

}  // namespace

namespace {

// A PNG of `kind` whose row `y` is `rowOf(y)`, given as the row's bytes.
Bytes encodedPNG(int width, int height, PNGKind kind,
                 const std::function<const std::uint8_t*(int y, std::size_t rowBytes)>& rowOf) {
    // Compression level 9 with no row filter lets rows of a single colour deflate to almost
    // nothing. A gAMA chunk is written only when gamma is above zero.
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngWriteFailed, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, writeToBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), kind.bitDepth,
                 kind.colourType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    if (kind.gamma > 0) png_set_gAMA(png, info, kind.gamma);
    png_write_info(png, info);
    // Returns 7 for Adam7 and 1 otherwise. libpng expects every row once per pass and takes only
    // that pass's pixels itself, so rowOf sees each y `passes` times and must return the whole row
    // each time.
    const int passes = png_set_interlace_handling(png);
    // Comes from the IHDR; a 10000-pixel 1-bit grey row, for example, is 1250 bytes.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) png_write_row(png, rowOf(y, rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Pixels [from, to) of `row` in `rgba` (0xRRGGBBAA; grey from its red; each
// byte repeated in a 16-bit sample; below 8 bits, grey at its largest value
// or zero).
void fillPixels(std::vector<std::uint8_t>& row, int from, int to, std::uint32_t rgba, PNGKind kind) {
    // The bytes of the 0xRRGGBBAA value, in the order red, green, blue, alpha.
    const std::uint8_t channel[4] = {std::uint8_t(rgba >> 24), std::uint8_t(rgba >> 16), std::uint8_t(rgba >> 8),
                                     std::uint8_t(rgba)};
    // Colour type 6 has 4 channels, 2 has 3, and 4 has 2; any other type, grey or palette, is
    // treated as 1 channel.
    const int channels = kind.colourType == 6 ? 4 : kind.colourType == 2 ? 3 : kind.colourType == 4 ? 2 : 1;
    // With 1 or 2 channels, the second channel takes the alpha byte. At 16 bits each byte is
    // written twice, so 0x80 becomes 0x8080.
    if (kind.bitDepth >= 8) {
        const int bytes = kind.bitDepth / 8;
        for (int x = from; x < to; ++x)
            for (int c = 0; c < channels; ++c)
                for (int b = 0; b < bytes; ++b)
                    row[(std::size_t(x) * channels + c) * bytes + b] =
                        channels <= 2 && c == 1 ? channel[3] : channel[c];
    } else {
        // Below 8 bits the whole row is set and from/to are ignored: all ones (the largest grey)
        // when red is at least 128, zeros otherwise.
        std::memset(row.data(), channel[0] >= 128 ? 0xff : 0, row.size());
    }
}

}  // namespace

// The row is filled on the first call and reused for every row and every interlace pass.
Bytes flatPNG(int width, int height, std::uint32_t rgba, PNGKind kind) {
    std::vector<std::uint8_t> row;
    return encodedPNG(width, height, kind, [&](int, std::size_t rowBytes) {
        if (row.empty()) {
            row.resize(rowBytes);
            fillPixels(row, 0, width, rgba, kind);
        }
        return row.data();
    });
}

// Both rows are built once. Rows with y < height/2 take `top`; for height 601, rows 0 to 299 are
// top and rows 300 to 600 are bottom.
Bytes quartersPNG(int width, int height, const std::uint32_t (&rgba)[4], PNGKind kind) {
    std::vector<std::uint8_t> top, bottom;
    return encodedPNG(width, height, kind, [&](int y, std::size_t rowBytes) {
        if (top.empty()) {
            top.resize(rowBytes);
            bottom.resize(rowBytes);
            fillPixels(top, 0, width / 2, rgba[0], kind);
            fillPixels(top, width / 2, width, rgba[1], kind);
            fillPixels(bottom, 0, width / 2, rgba[2], kind);
            fillPixels(bottom, width / 2, width, rgba[3], kind);
        }
        return y < height / 2 ? top.data() : bottom.data();
    });
}

// libpng writes a 1x1 grey header with the text, so the chunk comes out with its compression and
// CRC already correct. Only png_write_info runs, so no image data is written.
Bytes withTextChunks(const Bytes& png, int count, std::size_t inflatedLength, bool compressed) {
    // One chunk written by libpng, copied.
    Bytes carrier;
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngWriteFailed, nullptr);
    png_infop info = png_create_info_struct(writer);
    png_set_write_fn(writer, &carrier, writeToBytes, flushNothing);
    png_set_IHDR(writer, info, 1, 1, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::string text(inflatedLength, 'a');
    png_text entry{};
    entry.compression = compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
    entry.key = const_cast<char*>("Comment");
    entry.text = text.data();
    entry.text_length = text.size();
    png_set_text(writer, info, &entry, 1);
    png_write_info(writer, info);
    png_destroy_write_struct(&writer, &info);
    const char* type = compressed ? "zTXt" : "tEXt";
    // Walks the chunks from just past the 8-byte signature, reading each big-endian length; a
    // whole chunk is length + 12 bytes (length, type and CRC). If no chunk matches, `chunk` stays
    // empty and the copies add nothing.
    std::size_t at = 8;
    Bytes chunk;
    while (at + 8 <= carrier.size()) {
        const std::size_t length = (std::size_t(carrier[at]) << 24) | (std::size_t(carrier[at + 1]) << 16) |
                                   (std::size_t(carrier[at + 2]) << 8) | carrier[at + 3];
        if (std::memcmp(carrier.data() + at + 4, type, 4) == 0) {
            chunk.assign(carrier.begin() + std::ptrdiff_t(at), carrier.begin() + std::ptrdiff_t(at + length + 12));
            break;
        }
        at += length + 12;
    }
    // After the signature and the header chunk (8 + 25 bytes).
    Bytes out(png.begin(), png.begin() + 33);
    for (int i = 0; i < count; ++i) out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// A 1x1 8-bit RGBA header is followed by a chunk that has a length and a type, then `present`
// bytes, and no CRC or IEND. That makes 8 + 25 + 8 + present bytes, so 16 present bytes give 57.
Bytes pngDeclaringChunk(const char* type, std::uint32_t declared, std::size_t present) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header = {'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
    addChunk(out, header);
    put32(out, declared);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), present, 'x');
    return out;
}

Bytes paddedPNG(int width, int height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header = {'I', 'H', 'D', 'R'};
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    addChunk(out, header);
    // zlib's header, then the first row as a stored block that is not the
    // last (its filter byte and its pixels, opaque white), then zeros: past
    // the floor of deflate's largest ratio, and no deflate at all.
    const std::uint32_t rowLength = 1 + std::uint32_t(width) * 4;
    // A two-byte zlib header, then 0x00: a stored block (type 00) that is not the last. Its LEN
    // follows little-endian, then NLEN, its complement. For width 4096, rowLength is 16385, so LEN
    // is 0x01 0x40 and NLEN is 0xFE 0xBF.
    Bytes data = {'I', 'D', 'A', 'T', 0x78, 0x01, 0x00};
    data.push_back(std::uint8_t(rowLength & 0xff));
    data.push_back(std::uint8_t(rowLength >> 8));
    data.push_back(std::uint8_t(~rowLength & 0xff));
    data.push_back(std::uint8_t((~rowLength >> 8) & 0xff));
    data.push_back(0);
    data.insert(data.end(), rowLength - 1, 0xff);
    // For 4096 x 4096 the floor is 67108864 / 1032 = 65027. The data (type included) is
    // zero-filled up to 66051 bytes whenever it is shorter.
    const std::size_t floor = std::size_t(width) * height * 4 / 1032;
    if (data.size() < floor + 1024) data.resize(floor + 1024, 0);
    addChunk(out, data);
    addChunk(out, {'I', 'E', 'N', 'D'});
    return out;
}

Bytes compressedJPEG(int width, int height, int components, const std::function<void(jpeg_compress_struct&)>& configure,
                     const std::function<void(int y, std::uint8_t* row)>& fillRow) {
    // in_color_space must be set before jpeg_set_defaults, which chooses defaults from it.
    // `configure` runs after the defaults so its settings win. jpeg_mem_dest allocates the output
    // buffer, which is copied into the result and freed.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
    // next_scanline advances by one on each write, so fillRow sees every y from 0 to height-1 in
    // order, always writing into the same buffer.
    while (info.next_scanline < info.image_height) {
        fillRow(static_cast<int>(info.next_scanline), row.data());
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes jpeg(int width, int height, JPEGKind kind) {
    // Grey takes precedence over cmyk when both are set.
    const int components = kind.grey ? 1 : kind.cmyk ? 4 : 3;
    return compressedJPEG(
        width, height, components,
        [&](jpeg_compress_struct& info) {
            jpeg_set_quality(&info, kind.quality, TRUE);
            if (kind.arithmetic) info.arith_code = TRUE;
            // Component 0 is given the same 1x1 sampling as the others, so chroma is no longer
            // subsampled.
            if (kind.fullChroma) info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
            if (kind.progressive) jpeg_simple_progression(&info);
        },
        [&](int y, std::uint8_t* row) {
            for (int x = 0; x < width; ++x) {
                // The ripple ranges from -11 to 11: at x = 1, y = 0 it is 7 % 23 - 11 = -4. The `&
                // 0xff` wraps negative sums, so 0 - 11 becomes 245.
                int ripple = kind.flat ? 0 : ((x * 7 + y * 13) % 23) - 11;
                int base[4] = {kind.flat ? 90 : x * 255 / (width > 1 ? width : 1),
                               kind.flat ? 140 : y * 255 / (height > 1 ? height : 1), 200, 30};
                for (int c = 0; c < components; ++c)
                    row[std::size_t(x) * components + c] = static_cast<unsigned char>((base[c] + ripple) & 0xff);
            }
        });
}

// Each entry is {components in scan, component indexes, Ss, Se, Ah, Al}. The DC is sent at full
// precision. Each of the 63 AC coefficients gets a first scan at Al 10, then 10 refinements down
// to bit 0, for 1 + 63 * 11 = 694 scans.
Bytes manyScanJPEG(int width, int height) {
    // The DC, then each of the 63 other coefficients: its first scan at
    // the lowest precision, and one refinement for each bit after it.
    std::vector<jpeg_scan_info> scans;
    scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) {
        scans.push_back({1, {0, 0, 0, 0}, k, k, 0, 10});
        for (int bit = 10; bit >= 1; --bit) scans.push_back({1, {0, 0, 0, 0}, k, k, bit, bit - 1});
    }
    return compressedJPEG(
        width, height, 1,
        [&](jpeg_compress_struct& info) {
            info.scan_info = scans.data();
            info.num_scans = static_cast<int>(scans.size());
        },
        [&](int y, std::uint8_t* row) {
            for (int x = 0; x < width; ++x) row[std::size_t(x)] = static_cast<unsigned char>((x * 3 + y * 5) & 0xff);
        });
}

// One DC scan, one first AC scan over 1..63, and 10 refinements make 12 scans. The noise state is
// captured by reference, so it keeps advancing from row to row; y is not used.
Bytes denseRefinementJPEG(int width, int height, bool arithmetic) {
    std::vector<jpeg_scan_info> scans;
    scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
    scans.push_back({1, {0, 0, 0, 0}, 1, 63, 0, 10});
    for (int bit = 10; bit >= 1; --bit) scans.push_back({1, {0, 0, 0, 0}, 1, 63, bit, bit - 1});
    std::uint32_t noise = 12345;
    return compressedJPEG(
        width, height, 1,
        [&](jpeg_compress_struct& info) {
            jpeg_set_quality(&info, 100, TRUE);
            info.arith_code = arithmetic ? TRUE : FALSE;
            info.scan_info = scans.data();
            info.num_scans = static_cast<int>(scans.size());
        },
        [&](int, std::uint8_t* row) {
            for (int x = 0; x < width; ++x) {
                noise = noise * 1103515245u + 12345u;
                row[std::size_t(x)] = static_cast<unsigned char>(noise >> 24);
            }
        });
}

// Keeps the 2-byte start of image, then adds comment segments (0xFF 0xFE plus a length that counts
// its own two bytes) of at most 65535 bytes each. Each length is chosen so the total never passes
// `bytes`. A 1000-byte file padded to 2000 gets one segment of 1002 bytes: length 998 plus its 4
// marker and length bytes.
Bytes paddedJPEG(const Bytes& file, std::size_t bytes) {
    Bytes out(file.begin(), file.begin() + 2);  // the start of image
    const std::size_t body = file.size() - 2;
    while (out.size() + body + 4 < bytes) {
        const std::size_t length = std::min<std::size_t>(65535, bytes - out.size() - body - 2);
        if (length < 3) break;
        out.insert(out.end(), {0xff, 0xfe, std::uint8_t(length >> 8), std::uint8_t(length & 0xff)});
        out.insert(out.end(), length - 2, 0);
    }
    out.insert(out.end(), file.begin() + 2, file.end());
    return out;
}

// Searches backwards from size-2 down to index 3 for 0xFF 0xDA. If none is found, start stays 0
// and the repeats copy the whole file up to its end marker.
Bytes repeatingLastScan(const Bytes& file, int times) {
    // The last start of scan; markers cannot appear inside the coded data
    // (a 0xFF byte there is followed by 0 or a restart marker).
    std::size_t start = 0;
    for (std::size_t i = file.size() - 2; i > 2; --i)
        if (file[i] == 0xff && file[i + 1] == 0xda) {
            start = i;
            break;
        }
    // Takes the last two bytes to be the end-of-image marker. Each repeat copies the scan up to
    // that marker, and the marker is then written once at the end.
    const std::size_t end = file.size() - 2;  // the end-of-image marker
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(start),
                   file.begin() + static_cast<std::ptrdiff_t>(end));
    out.insert(out.end(), file.end() - 2, file.end());
    return out;
}

}  // namespace hostile
