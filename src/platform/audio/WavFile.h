#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// Reading and writing RIFF WAVE files. Reads 16-bit PCM and 32-bit float, mono or stereo, at any
/// sample rate; writes 16-bit PCM. Unknown chunks (LIST, cue, ...) are skipped.
class WavFile
{
public:
    /// The largest sound file read (64 MiB, about six minutes of 16-bit stereo at 44.1 kHz; the longest
    /// music loop is a twentieth of it). A larger one is refused with the limit in the message.
    static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024 * 1024;
    /// Reads the file at `path` into a clip named `clipName` (the file's stem when empty).
    /// Returns nothing when the file cannot be read or is malformed or unsupported; `error` then
    /// names the file and says what is wrong, where, and what was expected.
    static std::optional<AudioClip> Read(const std::filesystem::path& path, std::string& error,
                                         std::string_view clipName = {});
    /// Parses WAVE bytes already in memory. `fileLabel` is the name used in error messages.
    static std::optional<AudioClip> Parse(std::span<const std::uint8_t> bytes, std::string_view fileLabel,
                                          std::string_view clipName, std::string& error);

    /// The clip as a 16-bit PCM WAVE file image (float samples are clamped to [-1, 1] and rounded).
    static std::vector<std::uint8_t> Encode(const AudioClip& clip);
    /// Writes Encode(clip) to `path`, replacing any file there. Returns false, with `error` naming
    /// the file, when it cannot be written.
    static bool Write(const std::filesystem::path& path, const AudioClip& clip, std::string& error);
};

} // namespace engine
