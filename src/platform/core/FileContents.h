#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine
{

/// Reads the whole file at `path` (text or bytes) into `text`, refusing a file larger than `maxBytes`
/// before more than that is read (a named pipe or a device such as /dev/zero is read only up to the
/// limit, never whole). On failure returns false and sets `error` to "<nameForErrors>: <what>", with
/// `fileKind` saying what the file is and the limit named: "Levels/Huge.json: the data file is larger
/// than 4 MiB (the limit)", "x.txt: cannot open the input script (No such file or directory)".
bool ReadFileContents(const std::string& path, std::size_t maxBytes, std::string_view nameForErrors,
                      std::string_view fileKind, std::string& text, std::string& error);

/// Writes `bytes` to the file at `path`, replacing what it held. On failure returns false and sets
/// `error` to "<path>: cannot write the file".
bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error);

/// "8 MiB", "512 KiB", "100 bytes": a size for messages.
std::string FormatByteSize(std::size_t bytes);

} // namespace engine
