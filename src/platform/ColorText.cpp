/*
 * Checks the length and '#', then builds each channel from two hex digits in a local array, so
 * `color` is written only once all have parsed.
 */
#include "platform/ColorText.h"

#include <array>
#include <cstdint>

namespace engine
{

namespace
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool ParseHexColor(std::string_view text, Color& color)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    // Seven characters give three passes, so alpha keeps this 255.
    std::array<std::uint8_t, 4> bytes = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i)
    {
        const int high = HexDigit(text[1 + 2 * i]);
        const int low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        // "8f" gives 8 * 16 + 15 = 143; "ff" gives 255, so the cast never truncates.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    color = Color::FromRgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

} // namespace engine
