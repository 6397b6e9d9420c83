#pragma once
// Gaussian blur approximated by three box blurs (within a few percent of the
// true curve, and its cost does not grow with the radius). Internal to gfx.

#include <cstdint>

namespace gfx::blur {

// Blurs premultiplied ARGB32 pixels in place with standard deviation `sigma`
// pixels; beyond the edges the border pixels repeat.
void blurARGB(std::uint32_t* pixels, int width, int height, double sigma);

// Blurs an 8-bit plane in place (stride in bytes); beyond the edges the
// border values repeat.
void blurA8(std::uint8_t* plane, int width, int height, int stride, double sigma);

}  // namespace gfx::blur
