#pragma once

#include <string>

namespace engine
{

/// The folder where everything the game remembers between runs lives (preferences, local logs,
/// cached remote settings). Resolved on every call, in this order:
///   1. `$TORVANE_DATA_HOME` as given (tests point it at a temporary folder);
///   2. `$XDG_DATA_HOME/torvane` when `XDG_DATA_HOME` is an absolute path;
///   3. `$HOME/.local/share/torvane`;
///   4. `./torvane-data` when none of the above is set.
/// The folder is created (with its parents) when missing. When it cannot be created the problem is
/// logged with the path and the reason, and the path is still returned, so the caller's own open
/// fails with a message of its own.
std::string UserDataFolder();

} // namespace engine
