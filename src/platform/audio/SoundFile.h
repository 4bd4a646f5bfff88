#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/OggVorbisFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine
{

/// The game's sound files, whatever they hold: WAVE (16-bit PCM, float or IMA ADPCM; the effects) and
/// Ogg Vorbis (the music), told apart by their first bytes. Clips are found by name in a folder, and
/// a folder may still be filling: in the browser the music arrives after the first screen is up.
class SoundFile
{
public:
    // reading
    /// Whether `path` names a sound file by its ending (".ogg" or ".wav", any case).
    static bool IsSoundFileName(const std::filesystem::path& path);
    /// Reads the sound file at `path` into a clip named `clipName` (the file's stem when empty).
    /// Returns nothing when it cannot be read, is neither WAVE nor Ogg Vorbis, or is malformed;
    /// `error` then names the file and says what is wrong.
    static std::optional<AudioClip> Read(const std::filesystem::path& path, std::string& error,
                                         std::string_view clipName = {});
    /// The file of the clip `name` in `folder`: "<name>.ogg", else "<name>.wav"; nothing when there is
    /// neither.
    static std::optional<std::filesystem::path> Find(const std::filesystem::path& folder,
                                                     std::string_view name);

    // files on their way
    /// Answers whether more sound files may still arrive. `context` is passed back; not owned.
    using ArrivingQuery = bool (*)(void* context);
    /// Installs the query (the browser build's app: true while the later data package downloads).
    /// Null, the default: every file there is, is there.
    static void SetArrivingQuery(ArrivingQuery query, void* context);
    /// Whether more sound files may still arrive in the sound folders.
    static bool AreFilesArriving();
};

/// A clip asked for by name from a sound folder that may still be filling. When the file is there it
/// is read at once; while files are arriving the request waits, and Poll reads it once they have
/// come. A file that is not there once nothing more is coming fails like an unreadable one, with
/// the reason in Error(). Until the clip is ready Clip() is null, and a voice given it plays nothing.
///
/// An Ogg Vorbis clip (the music) is ready after its first second is decoded and goes on filling a
/// second of it each Poll, so no frame decodes a whole loop; a voice plays it meanwhile (see
/// AudioClip::ReadyFrameCount). Call Poll once a frame while IsBusy().
class AudioClipRequest
{
public:
    /// Seconds of Vorbis decoded at a time (a forty-second loop fills over forty frames).
    static constexpr double DECODE_SLICE_SECONDS = 1.0;

    enum class State
    {
        NONE,    // nothing asked
        WAITING, // the file may still arrive
        READY,   // Clip() holds it
        FAILED,  // Error() says why
    };

    /// Asks for the clip `name` ("<name>.ogg" or "<name>.wav" in `folder`), forgetting an earlier one.
    void Ask(const std::filesystem::path& folder, std::string_view name);
    /// Once a frame while IsBusy(): while WAITING, tries again once no more files are arriving; while
    /// the clip fills, decodes the next stretch. Returns true on the call the state leaves WAITING
    /// (READY or FAILED). Allocates nothing while files are still arriving. A clip found damaged
    /// half-way ends where decoding stopped, and the log says why.
    bool Poll();
    /// Forgets the request and lets go of the clip.
    void Clear();

    State GetState() const { return state; }
    bool IsWaiting() const { return state == State::WAITING; }
    /// Waiting, or READY with a clip still filling: Poll has work to do.
    bool IsBusy() const { return state == State::WAITING || decoder != nullptr; }
    /// The clip once READY (shared, so a voice's user can keep it alive), else null.
    const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
    /// The name asked for.
    const std::string& Name() const { return name; }
    /// Why the clip could not be had (FAILED), naming the file; else empty.
    const std::string& Error() const { return error; }

private:
    void TryRead();
    void DecodeSlice();

    std::filesystem::path folder;
    std::string name;
    State state = State::NONE;
    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<OggVorbisFile::Decoder> decoder; // while an Ogg Vorbis clip fills
    std::string error;
};

} // namespace engine
