#pragma once

#include "platform/core/Math.h"

#include <string_view>

namespace engine
{

/// Reads a colour written "#rrggbb" or "#rrggbbaa" (hex digits, either case; alpha ff when left
/// out), the form every data file uses. False, leaving `color` unchanged, for anything else.
bool ParseHexColor(std::string_view text, Color& color);

class JsonReader;

/// Reads the colour member `key` of a template: "#rrggbb" / "#rrggbbaa", or an array [r, g, b] or
/// [r, g, b, a] of components in [0, 1]. Missing gives `defaultValue`; anything else is an error
/// naming the field (and gives `defaultValue`).
Color ReadColor(JsonReader& reader, std::string_view key, Color defaultValue);

} // namespace engine
