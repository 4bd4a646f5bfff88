#pragma once

// A screenshot read back for checks by colour, laid out in design points: a point is height / 720
// pixels, and what is centred on the screen is placed from its middle.

#include "platform/core/Math.h"
#include "platform/sdl/Image.h"

#include <algorithm>
#include <cmath>

namespace test_support
{

/// Whether `c` is within `tolerance` of `expected` in each of red, green and blue.
inline bool IsNearColour(engine::Color c, engine::Color expected, float tolerance)
{
    return std::abs(c.r - expected.r) < tolerance && std::abs(c.g - expected.g) < tolerance &&
           std::abs(c.b - expected.b) < tolerance;
}

struct ScreenPicture
{
    engine::Image image;
    int w = 0, h = 0;
    int X(float pointsFromCentre) const { return w / 2 + static_cast<int>(pointsFromCentre * h / 720.f); }
    int FromLeft(float points) const { return static_cast<int>(points * h / 720.f); }
    int FromRight(float points) const { return w - static_cast<int>(points * h / 720.f); }
    int Y(float pointsFromTop) const { return static_cast<int>(pointsFromTop * h / 720.f); }
    engine::Color At(int x, int y) const { return image.At(x, y); }
    /// Pixels near `colour` in the box [x0, x1) x [y0, y1), every other pixel.
    int Count(int x0, int x1, int y0, int y1, engine::Color colour, float tolerance = 0.08f) const
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); y += 2)
            for (int x = std::max(0, x0); x < std::min(w, x1); x += 2)
                n += IsNearColour(image.At(x, y), colour, tolerance) ? 1 : 0;
        return n;
    }
};

} // namespace test_support
