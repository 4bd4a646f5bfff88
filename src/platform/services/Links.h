#pragma once

#include <string>
#include <string_view>

namespace engine
{

/// Opens a web address in the device's browser (on the desktop: `xdg-open`). Only plain https://
/// addresses are opened: no spaces, no control characters, at most `MAX_LENGTH` characters; the
/// address is handed to the opener as one argument, never through a shell. Returns false with the
/// reason in `why` (when given) when the address is refused or no opener could be started; the game
/// carries on either way.
class Links
{
public:
    static constexpr std::size_t MAX_LENGTH = 2048;

    /// Whether `url` is an address `Open` accepts.
    static bool IsOpenable(std::string_view url, std::string* why = nullptr);
    static bool Open(std::string_view url, std::string* why = nullptr);
};

} // namespace engine
