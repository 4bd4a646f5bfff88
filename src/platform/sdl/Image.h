#pragma once

#include "platform/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

/// Pixels in memory: 8-bit RGBA, rows top to bottom, not premultiplied.
struct Image
{
    int widthPx = 0;
    int heightPx = 0;
    std::vector<std::uint8_t> rgba; ///< widthPx * heightPx * 4 bytes

    /// The pixel at (x, y), origin top-left. Precondition: inside the image.
    Color At(int x, int y) const;
    /// True when it holds pixels.
    bool IsEmpty() const { return widthPx <= 0 || heightPx <= 0; }
};

/// Writes `image` as an 8-bit RGBA PNG. False, with "path: reason" in `error`, when the file cannot
/// be written or the image is empty.
bool WritePng(const std::string& path, const Image& image, std::string& error);

/// Reads a PNG of any colour type into 8-bit RGBA. False, with "path: reason" in `error`, for a
/// missing, truncated or malformed file; `image` is then empty.
bool ReadPng(const std::string& path, Image& image, std::string& error);

} // namespace engine
