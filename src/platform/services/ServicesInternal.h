#pragma once

// Internal to the platform services (Analytics, GameServices): the shared line-log writer.

#include <string>
#include <string_view>

namespace engine::services_internal
{

/// Now on the device's UTC clock as "YYYY-MM-DDTHH:MM:SSZ".
std::string UtcTimestamp();

/// `text` as a JSON string literal (quotes, escapes; invalid UTF-8 replaced), so a name can never
/// break a log line in two.
std::string Quote(std::string_view text);

/// Appends `UtcTimestamp() + " " + line + "\n"` to `fileName` in the user data folder.
/// Returns false, logging the path and reason, when the file cannot be written.
bool AppendServiceLine(std::string_view fileName, std::string_view line);

} // namespace engine::services_internal
