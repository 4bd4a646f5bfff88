/*
 * Turns colour text and template values into a Color. ReadColor looks up the key, tries a string
 * through ParseHexColor, then an array of three or four numbers, and whatever fits neither ends in
 * one reported error and the default. Alpha is opaque in both forms unless given.
 */
#include "platform/draw/ColorText.h"

#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"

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
    // The length check comes first, so text[0] is never read from an empty string.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return false;
    std::array<std::uint8_t, 4> bytes = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i)
    {
        const int high = HexDigit(text[1 + 2 * i]);
        const int low = HexDigit(text[2 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        // Two digits make one byte: "80" gives 8 * 16 + 0 = 128.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    color = Color::FromRgba8(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

Color ReadColor(JsonReader& reader, std::string_view key, Color defaultValue)
{
    const Json* raw = reader.Raw(key);
    if (!raw)
        return defaultValue;
    Color color;
    if (raw->IsString() && ParseHexColor(raw->AsString(), color))
        return color;
    if (raw->IsArray() && (raw->Items().size() == 3 || raw->Items().size() == 4))
    {
        float c[4] = {0.f, 0.f, 0.f, 1.f};
        bool isValid = true;
        for (std::size_t i = 0; i < raw->Items().size(); ++i)
        {
            const Json& v = raw->Items()[i];
            // Once a component fails, isValid stays false, so later good ones cannot rescue the
            // array.
            isValid = isValid && v.IsNumber() && v.AsFloat() >= 0.f && v.AsFloat() <= 1.f;
            if (isValid)
                c[i] = v.AsFloat();
        }
        if (isValid)
            return {c[0], c[1], c[2], c[3]};
    }
    reader.AddError(
        key, "expected a colour: \"#rrggbb\", \"#rrggbbaa\", or [r, g, b(, a)] with components in [0, 1]");
    return defaultValue;
}

} // namespace engine
