#include "libs/remoteimage/RIJPEGDecoder.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg reports errors through error_exit, which must not return: it
// jumps back to the setjmp in decodeInto. Only plain data lives in the
// frames it jumps across; the pixels belong to the caller.
struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void errorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

void emitMessage(j_common_ptr info, int level) {
    // A scan that stops early, at the end of the data or at any marker,
    // would be padded with grey: it is an error here.
    if (level == -1 && (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER))
        errorExit(info);
}

struct State {
    jpeg_decompress_struct info;
    ErrorManager errors;
    std::vector<std::uint32_t>* pixels = nullptr;
    std::uint64_t maxPixels = 0;
    unsigned width = 0;
    unsigned height = 0;
};

// Answers whether the file was decoded into *state->pixels.
bool decodeInto(State* state, const std::uint8_t* data, std::size_t length) {
    state->info.err = jpeg_std_error(&state->errors.manager);
    state->errors.manager.error_exit = errorExit;
    state->errors.manager.emit_message = emitMessage;
    if (setjmp(state->errors.jump)) {
        jpeg_destroy_decompress(&state->info);
        return false;
    }
    jpeg_create_decompress(&state->info);
    jpeg_mem_src(&state->info, data, static_cast<unsigned long>(length));
    jpeg_read_header(&state->info, TRUE);
    const J_COLOR_SPACE space = state->info.jpeg_color_space;
    const bool plain = space == JCS_YCbCr || space == JCS_GRAYSCALE || space == JCS_RGB;
    // Too large a picture, or one its data cannot hold, is not decoded: gfx
    // refuses it with its log line.
    if (!plain || std::uint64_t(state->info.image_width) * state->info.image_height > state->maxPixels ||
        (!state->info.arith_code &&
         length < gfx::Image::minimumJPEGLength(state->info.image_width, state->info.image_height))) {
        jpeg_destroy_decompress(&state->info);
        return false;
    }
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    state->info.out_color_space = JCS_EXT_BGRA;  // the bytes of a native ARGB word, alpha 0xFF
#else
    state->info.out_color_space = JCS_EXT_ARGB;
#endif
    jpeg_start_decompress(&state->info);
    state->width = state->info.output_width;
    state->height = state->info.output_height;
    state->pixels->resize(std::size_t(state->width) * state->height);
    auto* base = reinterpret_cast<JSAMPLE*>(state->pixels->data());
    const std::size_t stride = std::size_t(state->width) * 4;
    while (state->info.output_scanline < state->info.output_height) {
        JSAMPROW rows[4];
        JDIMENSION count = 0;
        for (; count < 4 && state->info.output_scanline + count < state->info.output_height; ++count)
            rows[count] = base + stride * (state->info.output_scanline + count);
        jpeg_read_scanlines(&state->info, rows, count);
    }
    jpeg_finish_decompress(&state->info);
    jpeg_destroy_decompress(&state->info);
    return true;
}

}  // namespace

gfx::ImagePtr RIJPEGDecoder::decodePlainJPEG(const void* bytes, std::size_t length, std::uint64_t maxPixels) {
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    if (!data || length < 3 || data[0] != 0xff || data[1] != 0xd8 || data[2] != 0xff) return nullptr;
    std::vector<std::uint32_t> pixels;
    auto state = std::make_unique<State>();
    state->pixels = &pixels;
    state->maxPixels = maxPixels;
    if (!decodeInto(state.get(), data, length) || state->width == 0 || state->height == 0) return nullptr;
    return gfx::Image::fromPixels(static_cast<int>(state->width), static_cast<int>(state->height), 1,
                                  std::move(pixels));
}

gfx::ImagePtr RIJPEGDecoder::imageFromData(const void* bytes, std::size_t length, std::uint64_t maxPixels) {
    if (auto image = decodePlainJPEG(bytes, length, maxPixels)) return image;
    return gfx::Image::fromData(bytes, length, 1, maxPixels);
}
