#pragma once
// Test helpers for the controls' drawing: the colour at a point of a
// snapshot (given in points), a colour comparison with a tolerance, and
// keeping pictures when UI_TEST_SNAPSHOT_DIR is set.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gfx/Image.h"

namespace uitest {

inline gfx::Color colorAt(const gfx::ImagePtr& image, double x, double y) {
    return image->pixelColor(static_cast<int>(x * image->scale()), static_cast<int>(y * image->scale()));
}

inline ::testing::AssertionResult colorNear(const gfx::Color& c, const gfx::Color& expected, double tolerance = 0.06) {
    if (std::fabs(c.red - expected.red) <= tolerance && std::fabs(c.green - expected.green) <= tolerance &&
        std::fabs(c.blue - expected.blue) <= tolerance && std::fabs(c.alpha - expected.alpha) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << c.hexString() << ", expected " << expected.hexString();
}

inline void keepSnapshot(const gfx::ImagePtr& image, const std::string& name) {
    if (const char* dir = std::getenv("UI_TEST_SNAPSHOT_DIR")) image->writePNG(std::string(dir) + "/" + name + ".png");
}

}  // namespace uitest
