/*
 * Picks the user data folder from environment variables, the first usable one winning, and creates
 * it before returning its path.
 */
#include "platform/data/UserDataFolder.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace engine
{

namespace
{

std::string ResolveFolder()
{
    // A variable set to an empty string counts as unset.
    if (const char* own = std::getenv("TORVANE_DATA_HOME"); own && *own)
        return own;
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/torvane";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/torvane";
    return "torvane-data";
}

} // namespace

std::string UserDataFolder()
{
    std::string folder = ResolveFolder();
    std::error_code error;
    // The error_code overload reports failure without throwing, and an existing folder is no
    // error, so repeated calls are fine.
    std::filesystem::create_directories(folder, error);
    if (error)
        LogError(fmt::format("cannot create the user data folder '{}': {}", folder, error.message()));
    return folder;
}

} // namespace engine
