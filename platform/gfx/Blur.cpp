#include "platform/gfx/Blur.h"

#include <algorithm>
#include <cmath>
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

// One box pass over `count` channel values spaced `step` apart, clamped at
// the ends. `line` and `scratch` hold `count` values.
template <class T>
void boxLine(T* data, int count, int step, int radius, std::vector<int>& scratch) {
    if (radius <= 0 || count <= 0) {
        return;
    }
    scratch.resize(count);
    for (int i = 0; i < count; ++i) {
        scratch[i] = data[i * step];
    }
    int window = 2 * radius + 1;
    long sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        sum += scratch[std::clamp(k, 0, count - 1)];
    }
    for (int i = 0; i < count; ++i) {
        data[i * step] = static_cast<T>((sum + window / 2) / window);
        int out = std::clamp(i - radius, 0, count - 1);
        int in = std::clamp(i + radius + 1, 0, count - 1);
        sum += scratch[in] - scratch[out];
    }
}

void blurPlane(std::uint8_t* plane, int width, int height, int stride, int step, double sigma) {
    if (sigma <= 0 || width <= 0 || height <= 0) {
        return;
    }
    int radii[3];
    boxRadii(sigma, radii);
    std::vector<int> scratch;
    for (int radius : radii) {
        for (int y = 0; y < height; ++y) {
            boxLine(plane + std::size_t(y) * stride, width, step, radius, scratch);
        }
        for (int x = 0; x < width; ++x) {
            boxLine(plane + std::size_t(x) * step, height, stride, radius, scratch);
        }
    }
}

}  // namespace

void blurARGB(std::uint32_t* pixels, int width, int height, double sigma) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    // Each byte of a pixel is one channel; premultiplied channels blur
    // independently and stay premultiplied (no channel exceeds alpha).
    for (int channel = 0; channel < 4; ++channel) {
        blurPlane(bytes + channel, width, height, width * 4, 4, sigma);
    }
}

void blurA8(std::uint8_t* plane, int width, int height, int stride, double sigma) {
    blurPlane(plane, width, height, stride, 1, sigma);
}

}  // namespace gfx::blur
