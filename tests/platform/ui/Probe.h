#pragma once
// Test helpers for the controls' drawing: the colour at a point of a
// snapshot (given in points) and a colour comparison with a tolerance.
// Pictures are kept by testsupport::keepSnapshot (UI_TEST_SNAPSHOT_DIR).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gfx/Image.h"
#include "tests/support/screens/ScreenFixture.h"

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

}  // namespace uitest
