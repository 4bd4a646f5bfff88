/*
 * Moves whole files between disk and memory and reports failure as a false return with a message
 * for the user. A read collects into a local buffer and hands it over only once it is complete, so
 * a failed read leaves the caller's text as it was. The limit named in the message is the one the
 * read loop enforces.
 */
#include "platform/core/FileContents.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace engine
{

std::string FormatByteSize(std::size_t bytes)
{
    // A larger unit is used only for exact multiples, so no size is rounded: 2048 gives "2 KiB",
    // 1536 stays "1536 bytes", and 0 gives "0 bytes".
    constexpr std::size_t KIB = 1024, MIB = 1024 * KIB;
    if (bytes >= MIB && bytes % MIB == 0)
        return fmt::format("{} MiB", bytes / MIB);
    if (bytes >= KIB && bytes % KIB == 0)
        return fmt::format("{} KiB", bytes / KIB);
    return fmt::format("{} bytes", bytes);
}

bool ReadFileContents(const std::string& path, std::size_t maxBytes, std::string_view nameForErrors,
                      std::string_view fileKind, std::string& text, std::string& error)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
    {
        error = fmt::format("{}: cannot open the {} ({})", nameForErrors, fileKind, std::strerror(errno));
        return false;
    }
    // Read in blocks up to one byte past the limit: the size a folder listing reports can be wrong
    // (pipes, devices, a file still being written), what was read cannot.
    std::string contents;
    char block[64 * 1024];
    while (true)
    {
        // The extra byte tells a full file from one too large. With a limit of 100, a 100-byte
        // file gives 100 bytes and then 0, which ends the loop; a longer one gives 101 and is
        // refused.
        const std::size_t room = maxBytes + 1 - contents.size();
        const std::size_t n = std::fread(block, 1, std::min(sizeof block, room), file.get());
        contents.append(block, n);
        if (contents.size() > maxBytes)
        {
            error = fmt::format("{}: the {} is larger than {} (the limit)", nameForErrors, fileKind,
                                FormatByteSize(maxBytes));
            return false;
        }
        if (n == 0)
            break;
    }
    // A count of 0 means either the end of the file or a read error; only the stream's error flag
    // tells them apart.
    if (std::ferror(file.get()))
    {
        error = fmt::format("{}: cannot read the {} ({})", nameForErrors, fileKind, std::strerror(errno));
        return false;
    }
    text = std::move(contents);
    return true;
}

bool WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error)
{
    // Opening already empties the file, so an empty span leaves a file of zero bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        error = fmt::format("{}: cannot write the file", path.string());
        return false;
    }
    return true;
}

} // namespace engine
