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

/// Reading and writing RIFF WAVE files. Reads 16-bit PCM, 32-bit float and 4-bit IMA ADPCM, mono or
/// stereo, at any sample rate; writes 16-bit PCM or IMA ADPCM. Unknown chunks (LIST, cue, ...) are
/// skipped.
///
/// IMA ADPCM (format tag 0x11) keeps each sample as a 4-bit step against a prediction, a quarter of
/// 16-bit PCM; it decodes at once into a 16-bit clip. The game's effects are stored so.
class WavFile
{
public:
    /// The largest sound file read (64 MiB, about six minutes of 16-bit stereo at 44.1 kHz; the longest
    /// music loop is a twentieth of it). A larger one is refused with the limit in the message.
    static constexpr std::size_t MAX_FILE_BYTES = 64 * 1024 * 1024;
    /// The most memory a compressed file may decode to (64 MiB of 16-bit samples).
    static constexpr std::size_t MAX_DECODED_BYTES = 64 * 1024 * 1024;

    /// How Encode stores the samples.
    enum class Encoding
    {
        PCM16,     // 16-bit PCM, exact
        IMA_ADPCM, // 4 bits a sample, blocks of 256 bytes a channel per 11025 Hz of rate
    };

    /// Reads the file at `path` into a clip named `clipName` (the file's stem when empty).
    /// Returns nothing when the file cannot be read or is malformed or unsupported; `error` then
    /// names the file and says what is wrong, where, and what was expected.
    static std::optional<AudioClip> Read(const std::filesystem::path& path, std::string& error,
                                         std::string_view clipName = {});
    /// Parses WAVE bytes already in memory. `fileLabel` is the name used in error messages.
    static std::optional<AudioClip> Parse(std::span<const std::uint8_t> bytes, std::string_view fileLabel,
                                          std::string_view clipName, std::string& error);

    /// The clip as a WAVE file image (float samples are clamped to [-1, 1] and rounded to 16 bits
    /// first). IMA ADPCM files carry a "fact" chunk with the exact frame count.
    static std::vector<std::uint8_t> Encode(const AudioClip& clip, Encoding encoding = Encoding::PCM16);
    /// Writes Encode(clip, encoding) to `path`, replacing any file there. Returns false, with
    /// `error` naming the file, when it cannot be written.
    static bool Write(const std::filesystem::path& path, const AudioClip& clip, std::string& error,
                      Encoding encoding = Encoding::PCM16);
};

} // namespace engine
