#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// Reading and writing Ogg Vorbis files (libvorbis): mono or stereo at any sample rate, one logical
/// stream (or a chain of streams of the same shape). A file decodes whole into a 16-bit clip of the
/// exact length it was encoded with, so a loop stays a loop. The game's music is stored so: a tenth
/// of the size of 16-bit PCM for what a listener hears as the same piece.
class OggVorbisFile
{
public:
    /// The largest file read (16 MiB, some forty minutes of the game's music).
    static constexpr std::size_t MAX_FILE_BYTES = 16 * 1024 * 1024;
    /// The most memory a file may decode to (64 MiB of 16-bit samples, about six minutes of stereo at
    /// 44.1 kHz). A longer one is refused before anything is decoded.
    static constexpr std::size_t MAX_DECODED_BYTES = 64 * 1024 * 1024;

    // reading
    /// Reads the file at `path` into a clip named `clipName` (the file's stem when empty). Returns
    /// nothing when the file cannot be read or is malformed, truncated or damaged; `error` then names
    /// the file and says what is wrong.
    static std::optional<AudioClip> Read(const std::filesystem::path& path, std::string& error,
                                         std::string_view clipName = {});
    /// Decodes Ogg Vorbis bytes already in memory. `fileLabel` is the name used in error messages.
    static std::optional<AudioClip> Parse(std::span<const std::uint8_t> bytes, std::string_view fileLabel,
                                          std::string_view clipName, std::string& error);

    /// A file decoded a stretch at a time into a clip that can play while it fills: a whole music
    /// loop takes tens of milliseconds, too long for the one frame it is asked on. The clip's
    /// length is known from the start; voices play only its decoded frames (AudioClip::ReadyFrameCount).
    class Decoder
    {
    public:
        /// Opens the file at `path`: reads it, checks every page and the headers, as Read does. Null,
        /// with `error` saying why, when it cannot be decoded.
        static std::unique_ptr<Decoder> Open(const std::filesystem::path& path, std::string_view clipName,
                                             std::string& error);
        ~Decoder();
        Decoder(const Decoder&) = delete;
        Decoder& operator=(const Decoder&) = delete;

        /// The clip being filled (shared: it may be kept after the decoder is gone).
        std::shared_ptr<const AudioClip> Clip() const { return clip; }
        /// Decodes up to `maxFrames` more frames. Returns true once the clip is whole, or when the
        /// rest cannot be decoded: the clip then ends where decoding stopped and `error` says why.
        bool DecodeSome(std::int64_t maxFrames, std::string& error);

    private:
        friend class OggVorbisFile;
        struct Stream;
        Decoder() = default;
        /// Checks the bytes in `stream` and opens them into a clip none of whose frames are decoded yet.
        std::string Start(std::string_view clipName);

        std::unique_ptr<Stream> stream;
        std::shared_ptr<AudioClip> clip;
        std::string label; // the file, for messages
    };

    // writing (the sound set's tools and tests; the game only reads)
    /// The clip as an Ogg Vorbis file image at `quality`, from -0.1 (smallest) to 1 (largest); 0.3 keeps
    /// music as it was heard. `serial` names the stream (any number: the same input and serial give
    /// the same bytes). Returns false with `error` saying why when the encoder refuses the clip's shape.
    static bool Encode(const AudioClip& clip, float quality, std::uint32_t serial,
                       std::vector<std::uint8_t>& out, std::string& error);
    /// Writes Encode(clip, quality, serial) to `path`, replacing any file there. Returns false, with
    /// `error` naming the file, when it cannot be encoded or written.
    static bool Write(const std::filesystem::path& path, const AudioClip& clip, float quality,
                      std::uint32_t serial, std::string& error);
};

} // namespace engine
