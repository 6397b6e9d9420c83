#include "platform/gfx/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gfx::blur {

namespace {

// The radii of three box blurs whose sequence approximates a Gaussian of
// `sigma` (the widths are the odd numbers around sqrt(12 sigma^2 / 3 + 1),
// mixed so that the variances add up to sigma^2).
void boxRadii(double sigma, int radii[3]) {
    const int n = 3;
    double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) {
        --lower;
    }
    int upper = lower + 2;
    double m = (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    int count = static_cast<int>(std::lround(m));
    for (int i = 0; i < n; ++i) {
        radii[i] = ((i < count ? lower : upper) - 1) / 2;
    }
}

// The average of a window of `window` values as (sum * reciprocal) >> 24,
// rounded. The result grows with the sum, so a premultiplied colour channel
// never ends above its alpha.
struct Divider {
    std::uint64_t reciprocal;
    explicit Divider(int window) : reciprocal(((1ull << 24) + window - 1) / window) {}
    std::uint8_t operator()(std::uint32_t sum) const {
        std::uint64_t v = (sum * reciprocal + (1ull << 23)) >> 24;
        return static_cast<std::uint8_t>(v > 255 ? 255 : v);
    }
};

// One horizontal box pass over each row of `C` interleaved channels, the
// border values repeated beyond the ends.
template <int C>
void horizontalPass(std::uint8_t* data, int width, int height, int stride, int radius,
                    std::vector<std::uint8_t>& line) {
    Divider divide(2 * radius + 1);
    line.resize(std::size_t(width) * C);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + std::size_t(y) * stride;
        std::memcpy(line.data(), row, std::size_t(width) * C);
        std::uint32_t sums[C] = {};
        for (int k = -radius; k <= radius; ++k) {
            int x = std::clamp(k, 0, width - 1);
            for (int c = 0; c < C; ++c) {
                sums[c] += line[std::size_t(x) * C + c];
            }
        }
#ifdef __SSE2__
        if constexpr (C == 4) {
            // The four channels of a pixel in 16-bit lanes, averaged as the
            // vertical pass does, while a window's sum fits a lane.
            const int window = 2 * radius + 1;
            if (window <= 256) {
                const __m128i zero = _mm_setzero_si128();
                const __m128i half = _mm_set1_epi16(static_cast<short>(window / 2));
                const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(((1 << 16) + window - 1) / window));
                __m128i sum = _mm_set_epi16(0, 0, 0, 0, static_cast<short>(sums[3]), static_cast<short>(sums[2]),
                                            static_cast<short>(sums[1]), static_cast<short>(sums[0]));
                auto pixel = [&](int x) {
                    std::int32_t value;
                    std::memcpy(&value, &line[std::size_t(x) * 4], 4);
                    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(value), zero);
                };
                for (int x = 0; x < width; ++x) {
                    int out = x - radius < 0 ? 0 : x - radius;
                    int in = x + radius + 1 >= width ? width - 1 : x + radius + 1;
                    __m128i average = _mm_mulhi_epu16(_mm_add_epi16(sum, half), reciprocal);
                    std::int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(average, zero));
                    std::memcpy(row + std::size_t(x) * 4, &packed, 4);
                    sum = _mm_sub_epi16(_mm_add_epi16(sum, pixel(in)), pixel(out));
                }
                continue;
            }
        }
#endif
        for (int x = 0; x < width; ++x) {
            int out = x - radius < 0 ? 0 : x - radius;
            int in = x + radius + 1 >= width ? width - 1 : x + radius + 1;
            for (int c = 0; c < C; ++c) {
                row[std::size_t(x) * C + c] = divide(sums[c]);
                sums[c] += line[std::size_t(in) * C + c];
                sums[c] -= line[std::size_t(out) * C + c];
            }
        }
    }
}

// One vertical box pass: a running sum per column, moved down row by row, so
// memory is read in order.
void verticalPass(std::uint8_t* data, int rowBytes, int height, int stride, int radius, std::vector<std::uint8_t>& copy,
                  std::vector<std::uint32_t>& sums) {
    const int window = 2 * radius + 1;
    Divider divide(window);
    copy.resize(std::size_t(rowBytes) * height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(&copy[std::size_t(y) * rowBytes], data + std::size_t(y) * stride, rowBytes);
    }
    sums.assign(rowBytes, 0);
    for (int k = -radius; k <= radius; ++k) {
        const std::uint8_t* src = &copy[std::size_t(std::clamp(k, 0, height - 1)) * rowBytes];
        for (int i = 0; i < rowBytes; ++i) {
            sums[i] += src[i];
        }
    }
#ifdef __SSE2__
    // Sixteen columns at a time in 16-bit lanes while a window's sum fits
    // them: the average is (sum + window / 2) * ceil(65536 / window) >> 16,
    // which grows with the sum and is within one level of the exact one.
    const bool vector = window <= 256;
    std::vector<std::uint16_t> narrow;
    int vectorBytes = 0;
    __m128i half = _mm_set1_epi16(static_cast<short>(window / 2));
    __m128i reciprocal = _mm_set1_epi16(static_cast<short>(((1 << 16) + window - 1) / window));
    if (vector) {
        vectorBytes = rowBytes / 16 * 16;
        narrow.resize(vectorBytes);
        for (int i = 0; i < vectorBytes; ++i) {
            narrow[i] = static_cast<std::uint16_t>(sums[i]);
        }
    }
#endif
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + std::size_t(y) * stride;
        const std::uint8_t* in = &copy[std::size_t(std::min(y + radius + 1, height - 1)) * rowBytes];
        const std::uint8_t* out = &copy[std::size_t(std::max(y - radius, 0)) * rowBytes];
        int i = 0;
#ifdef __SSE2__
        if (vector) {
            const __m128i zero = _mm_setzero_si128();
            for (; i < vectorBytes; i += 16) {
                auto* sum = reinterpret_cast<__m128i*>(&narrow[i]);
                __m128i low = _mm_loadu_si128(sum);
                __m128i high = _mm_loadu_si128(sum + 1);
                __m128i averageLow = _mm_mulhi_epu16(_mm_add_epi16(low, half), reciprocal);
                __m128i averageHigh = _mm_mulhi_epu16(_mm_add_epi16(high, half), reciprocal);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(averageLow, averageHigh));
                __m128i entering = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
                __m128i leaving = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
                low = _mm_sub_epi16(_mm_add_epi16(low, _mm_unpacklo_epi8(entering, zero)),
                                    _mm_unpacklo_epi8(leaving, zero));
                high = _mm_sub_epi16(_mm_add_epi16(high, _mm_unpackhi_epi8(entering, zero)),
                                     _mm_unpackhi_epi8(leaving, zero));
                _mm_storeu_si128(sum, low);
                _mm_storeu_si128(sum + 1, high);
            }
        }
#endif
        for (; i < rowBytes; ++i) {
            row[i] = divide(sums[i]);
            sums[i] += in[i];
            sums[i] -= out[i];
        }
    }
}

template <int C>
void blurInterleaved(std::uint8_t* data, int width, int height, int stride, double sigma) {
    if (!(sigma > 0) || width <= 0 || height <= 0) {
        return;
    }
    int radii[3];
    boxRadii(sigma, radii);
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint32_t> sums;
    for (int radius : radii) {
        if (radius > 0) {
            horizontalPass<C>(data, width, height, stride, radius, scratch);
            verticalPass(data, width * C, height, stride, radius, scratch, sums);
        }
    }
}

}  // namespace

void blurARGB(std::uint32_t* pixels, int width, int height, double sigma) {
    // Premultiplied channels blur independently and stay premultiplied.
    blurInterleaved<4>(reinterpret_cast<std::uint8_t*>(pixels), width, height, width * 4, sigma);
}

void blurA8(std::uint8_t* plane, int width, int height, int stride, double sigma) {
    blurInterleaved<1>(plane, width, height, stride, sigma);
}

}  // namespace gfx::blur
