#pragma once

#include "platform/Math.h"

#include <string_view>

namespace engine
{

/// Reads a colour written "#rrggbb" or "#rrggbbaa" (hex digits, either case; alpha ff when left
/// out), the form every data file uses. False, leaving `color` unchanged, for anything else.
bool ParseHexColor(std::string_view text, Color& color);

} // namespace engine
