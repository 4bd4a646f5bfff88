/*
 * Appends timestamped lines to text files in the user data folder and turns text into JSON string
 * literals that stay on one line. Each append opens the file, writes one line and closes it again,
 * so no handle or other state is kept between calls.
 */
#include "platform/services/ServicesInternal.h"

#include "platform/core/Log.h"
#include "platform/data/UserDataFolder.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace engine::services_internal
{

std::string UtcTimestamp()
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text.data();
}

std::string Quote(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool AppendServiceLine(std::string_view fileName, std::string_view line)
{
    const std::string path = UserDataFolder() + "/" + std::string(fileName);
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file)
    {
        LogWarning(fmt::format("cannot write '{}': {}", path, std::strerror(errno)));
        return false;
    }
    fmt::print(file, "{} {}\n", UtcTimestamp(), line);
    // Buffered text may reach the disk only at the close, so a full disk can show up here first.
    bool isOk = std::fclose(file) == 0;
    if (!isOk)
        LogWarning(fmt::format("cannot finish writing '{}': {}", path, std::strerror(errno)));
    return isOk;
}

} // namespace engine::services_internal
