#include "platform/gfx/ImageCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace gfx::codec {

namespace {

constexpr std::uint8_t PNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    if (a != 255) {
        // Rounded division by 255.
        auto mul = [a](std::uint8_t c) {
            unsigned t = c * a + 128;
            return static_cast<std::uint32_t>((t + (t >> 8)) >> 8);
        };
        r = static_cast<std::uint8_t>(mul(r));
        g = static_cast<std::uint8_t>(mul(g));
        b = static_cast<std::uint8_t>(mul(b));
    }
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

std::uint32_t pngWord(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The bytes of compressed image data the file holds: every IDAT chunk's
// data up to IEND or the end of the bytes given (a chunk cut short counts
// what there is of it).
std::uint64_t pngImageDataLength(const std::uint8_t* data, std::size_t length) {
    std::uint64_t present = 0;
    std::uint64_t at = 8;
    while (at + 8 <= length) {
        std::uint32_t chunkLength = pngWord(data + at);
        const std::uint8_t* type = data + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) == 0) present += std::min<std::uint64_t>(chunkLength, length - at - 8);
        at += std::uint64_t(chunkLength) + 12;
    }
    return present;
}

// The fewest bytes of compressed image data that can hold the rows of the
// header at the start of `data` (read by libpng already, so it is there
// and valid). The rows hold at least width x height x bits-per-pixel bits
// (more with the filter bytes and the interlaced passes), and deflate
// gives at most 1032 bytes for one: 258 bytes, its longest copy, for its
// shortest code of a length and a distance, two bits.
std::uint64_t minimumPNGImageDataLength(const std::uint8_t* data, std::size_t length) {
    if (length < 8 + 8 + 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return 0;
    std::uint64_t width = pngWord(data + 16), height = pngWord(data + 20);
    unsigned depth = data[24];
    unsigned channels = 0;
    switch (data[25]) {
        case 0:  // grey
        case 3:  // palette
            channels = 1;
            break;
        case 4:  // grey and alpha
            channels = 2;
            break;
        case 2:  // RGB
            channels = 3;
            break;
        case 6:  // RGBA
            channels = 4;
            break;
        default:
            return 0;
    }
    constexpr std::uint64_t DeflateLargestRatio = 1032;
    // Divided first so that no product overflows (width x height fits: at
    // most 2^62); rounded down, it stays a floor.
    return width * height / DeflateLargestRatio * channels * depth / 8;
}

bool decodePNG(const std::uint8_t* data, std::size_t length, std::uint64_t maxPixels, Decoded& out,
               std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        error = std::string("unreadable PNG: ") + image.message;
        return false;
    }
    if (std::uint64_t(image.width) * image.height > maxPixels) {
        error = "PNG of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                " pixels is larger than allowed";
        png_image_free(&image);
        return false;
    }
    // The pixels' memory is taken only once the file shows the data that
    // fills it: a header declaring millions of pixels over a few bytes of
    // data is refused here, not after that memory was allocated and cleared.
    std::uint64_t present = pngImageDataLength(data, length);
    if (present < minimumPNGImageDataLength(data, length)) {
        error = "truncated PNG: " + std::to_string(present) + " bytes of image data cannot hold " +
                std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // The RGBA bytes are read straight into the pixels' own memory (4 bytes
    // a pixel, as the ARGB words) and premultiplied in place, so that a
    // large picture is never held twice.
    out.pixels.resize(std::size_t(image.width) * image.height);
    auto* rgba = reinterpret_cast<std::uint8_t*>(out.pixels.data());
    if (!png_image_finish_read(&image, nullptr, rgba, 0, nullptr)) {
        error = std::string("truncated or damaged PNG: ") + image.message;
        png_image_free(&image);
        out.pixels = {};
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const std::uint8_t* p = rgba + i * 4;
        out.pixels[i] = premultiply(p[0], p[1], p[2], p[3]);  // reads the word before writing it
    }
    return true;
}

// libjpeg reports errors by calling error_exit, which must not return: it
// jumps back to the decoder's setjmp. Only plain C data lives in the frames
// it jumps across.
struct JPEGErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JPEGErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpegEmitMessage(j_common_ptr info, int level) {
    // A scan that stops early, at the end of the data or at any marker (an
    // end of image written after half the scan, say), is a truncated file,
    // which the library would otherwise pad with grey: treat it as the error
    // it is.
    if (level == -1 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER)) {
        jpegErrorExit(info);
    }
}

struct JPEGState {
    jpeg_decompress_struct info;
    JPEGErrorManager errors;
    // The caller's pixels, filled in place: each row is read straight into
    // the picture's own memory (BGRA or ARGB bytes, a native ARGB word
    // each; CMYK inks, turned into such words afterwards), so that the
    // picture is never held twice.
    std::vector<std::uint32_t>* pixels = nullptr;
    std::uint64_t maxPixels = 0;
    bool tooLarge = false;
    bool tooShort = false;  // the data cannot hold the declared size
    std::size_t length = 0;
    bool cmyk = false;
    bool invertedCMYK = false;  // an Adobe marker: the inks are stored inverted
    unsigned width = 0;
    unsigned height = 0;
};

// Returns 0 on success. Everything it touches after setjmp is in `s`.
int runJPEG(JPEGState* s, const std::uint8_t* data, std::size_t length) {
    s->info.err = jpeg_std_error(&s->errors.manager);
    s->errors.manager.error_exit = jpegErrorExit;
    s->errors.manager.emit_message = jpegEmitMessage;
    if (setjmp(s->errors.jump)) {
        jpeg_destroy_decompress(&s->info);
        return 1;
    }
    jpeg_create_decompress(&s->info);
    jpeg_mem_src(&s->info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&s->info, TRUE);
    if (std::uint64_t(s->info.image_width) * s->info.image_height > s->maxPixels) {
        s->tooLarge = true;
        s->width = s->info.image_width;
        s->height = s->info.image_height;
        jpeg_destroy_decompress(&s->info);
        return 1;
    }
    if (!s->info.arith_code && s->length < minimumJPEGLength(s->info.image_width, s->info.image_height)) {
        s->tooShort = true;
        s->width = s->info.image_width;
        s->height = s->info.image_height;
        jpeg_destroy_decompress(&s->info);
        return 1;
    }
    // CMYK pictures (print files put on the web) are read as CMYK and
    // turned into RGB below; the library cannot convert them itself.
    s->cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
    if (s->cmyk) {
        s->info.out_color_space = JCS_CMYK;
    } else {
        // The bytes of a native ARGB32 word, the alpha byte set to 0xFF by
        // the library: JPEG has no alpha, every pixel is opaque.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        s->info.out_color_space = JCS_EXT_BGRA;
#else
        s->info.out_color_space = JCS_EXT_ARGB;
#endif
    }
    jpeg_start_decompress(&s->info);
    s->width = s->info.output_width;
    s->height = s->info.output_height;
    try {
        s->pixels->resize(std::size_t(s->width) * s->height);
    } catch (const std::bad_alloc&) {
        std::snprintf(s->errors.message, sizeof s->errors.message, "out of memory");
        jpeg_destroy_decompress(&s->info);
        return 1;
    }
    auto* base = reinterpret_cast<JSAMPLE*>(s->pixels->data());
    const std::size_t stride = std::size_t(s->width) * 4;
    while (s->info.output_scanline < s->info.output_height) {
        JSAMPROW rows[4];
        JDIMENSION count = 0;
        for (; count < 4 && s->info.output_scanline + count < s->info.output_height; ++count)
            rows[count] = base + stride * (s->info.output_scanline + count);
        jpeg_read_scanlines(&s->info, rows, count);
    }
    s->invertedCMYK = s->info.saw_Adobe_marker;
    jpeg_finish_decompress(&s->info);
    jpeg_destroy_decompress(&s->info);
    return 0;
}

// Turns the CMYK inks read into `pixels` (four bytes a pixel) into opaque
// ARGB words, in place: each pixel's bytes are read before its word is
// written.
void inksToColours(std::vector<std::uint32_t>& pixels, bool inverted) {
    for (auto& pixel : pixels) {
        const auto* ink = reinterpret_cast<const std::uint8_t*>(&pixel);
        unsigned c = ink[0], m = ink[1], y = ink[2], k = ink[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now each is the light let through (255 = no ink).
        unsigned r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
        pixel = 0xff000000u | (r << 16) | (g << 8) | b;
    }
}

bool decodeJPEG(const std::uint8_t* data, std::size_t length, std::uint64_t maxPixels, Decoded& out,
                std::string& error) {
    auto state = std::make_unique<JPEGState>();
    state->pixels = &out.pixels;
    state->maxPixels = maxPixels;
    state->length = length;
    const int failed = runJPEG(state.get(), data, length);
    if (state->tooLarge) {
        error = "JPEG of " + std::to_string(state->width) + "x" + std::to_string(state->height) +
                " pixels is larger than allowed";
    } else if (state->tooShort) {
        error = "truncated JPEG: " + std::to_string(length) + " bytes cannot hold " + std::to_string(state->width) +
                "x" + std::to_string(state->height) + " pixels";
    } else if (failed) {
        error = std::string("truncated or damaged JPEG: ") + state->errors.message;
    }
    if (failed) {
        out.pixels = {};
        return false;
    }
    if (state->cmyk) inksToColours(out.pixels, state->invertedCMYK);
    out.width = static_cast<int>(state->width);
    out.height = static_cast<int>(state->height);
    return true;
}

}  // namespace

std::size_t minimumJPEGLength(std::uint64_t width, std::uint64_t height) {
    // Every 8x8 block of the first component costs at least one bit of
    // Huffman code (its DC difference), in a sequential scan as in the first
    // progressive one.
    return static_cast<std::size_t>((((width + 7) / 8) * ((height + 7) / 8) + 7) / 8);
}

bool decode(const std::uint8_t* data, std::size_t length, std::uint64_t maxPixels, Decoded& out, std::string& error) {
    if (!data || length == 0) {
        error = "no data";
        return false;
    }
    if (length >= 8 && std::memcmp(data, PNGSignature, 8) == 0) {
        return decodePNG(data, length, maxPixels, out, error);
    }
    if (length >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff) {
        return decodeJPEG(data, length, maxPixels, out, error);
    }
    error = "not a PNG or JPEG image";
    return false;
}

bool encodePNG(const std::uint32_t* pixels, int width, int height, std::vector<std::uint8_t>& out, std::string& error) {
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        std::uint32_t p = pixels[i];
        unsigned a = p >> 24;
        unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (a != 0 && a != 255) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        std::uint8_t* q = &rgba[i * 4];
        q[0] = static_cast<std::uint8_t>(r > 255 ? 255 : r);
        q[1] = static_cast<std::uint8_t>(g > 255 ? 255 : g);
        q[2] = static_cast<std::uint8_t>(b > 255 ? 255 : b);
        q[3] = static_cast<std::uint8_t>(a);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) {
        error = std::string("cannot encode PNG: ") + image.message;
        return false;
    }
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) {
        error = std::string("cannot encode PNG: ") + image.message;
        return false;
    }
    out.resize(size);
    return true;
}

}  // namespace gfx::codec
