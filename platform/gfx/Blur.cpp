#include "platform/gfx/Blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
void horizontalPass(std::uint8_t* data, int width, int height, int stride, int radius, std::vector<std::uint8_t>& line) {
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
void verticalPass(std::uint8_t* data, int rowBytes, int height, int stride, int radius,
                  std::vector<std::uint8_t>& copy, std::vector<std::uint32_t>& sums) {
    Divider divide(2 * radius + 1);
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
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = data + std::size_t(y) * stride;
        const std::uint8_t* in = &copy[std::size_t(std::min(y + radius + 1, height - 1)) * rowBytes];
        const std::uint8_t* out = &copy[std::size_t(std::max(y - radius, 0)) * rowBytes];
        for (int i = 0; i < rowBytes; ++i) {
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
