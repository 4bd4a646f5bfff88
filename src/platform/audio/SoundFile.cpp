/*
 * Finds a sound by name in a folder, tells WAVE from Ogg Vorbis by the first four bytes, and turns
 * it into a clip either at once or over several frames. A request starts in Ask, which drops the
 * earlier one and tries to read; a missing file leaves it waiting while files are arriving and
 * fails it otherwise. Poll then either retries a waiting request or decodes the next stretch of a
 * Vorbis clip that is already playable. Whether files are arriving comes from one query shared by
 * the whole program, and without one a missing file fails at once.
 */
#include "platform/audio/SoundFile.h"

#include "platform/audio/OggVorbisFile.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine
{
namespace
{
SoundFile::ArrivingQuery arrivingQuery = nullptr;
void* arrivingContext = nullptr;

/// Whether the file starts as an Ogg file does.
bool IsOggFile(const std::filesystem::path& path)
{
    char magic[4] = {};
    std::ifstream in(path, std::ios::binary);
    // A missing or very short file yields fewer than four bytes and so counts as not Ogg; TryRead
    // then passes it to SoundFile::Read, which words the error.
    in.read(magic, 4);
    return in.gcount() == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

std::string Lowered(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

bool SoundFile::IsSoundFileName(const std::filesystem::path& path)
{
    const std::string ending = Lowered(path.extension().string());
    return ending == ".ogg" || ending == ".wav";
}

std::optional<AudioClip> SoundFile::Read(const std::filesystem::path& path, std::string& error,
                                         std::string_view clipName)
{
    // The first four bytes say what the file is; each reader then reads it whole within its own limit.
    char magic[4] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = fmt::format("{}: cannot open the sound file ({})", path.string(), std::strerror(errno));
        return std::nullopt;
    }
    in.read(magic, 4);
    // Taken before the stream closes; fewer than four bytes means no format can match, and the
    // count goes into the message.
    const std::streamsize got = in.gcount();
    in.close();
    if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0)
        return WavFile::Read(path, error, clipName);
    if (got == 4 && std::memcmp(magic, "OggS", 4) == 0)
        return OggVorbisFile::Read(path, error, clipName);
    std::string shown;
    for (std::streamsize i = 0; i < got; ++i)
        shown += (magic[i] >= 32 && magic[i] < 127) ? magic[i] : '?';
    error = got < 4 ? fmt::format("{}: not a sound file: it is {} bytes long", path.string(), got)
                    : fmt::format("{}: not a sound file this game reads: it starts with \"{}\", expected "
                                  "\"RIFF\" (WAVE) or \"OggS\" (Ogg Vorbis)",
                                  path.string(), shown);
    return std::nullopt;
}

std::optional<std::filesystem::path> SoundFile::Find(const std::filesystem::path& folder,
                                                     std::string_view name)
{
    // The order decides which file wins when both exist: ".ogg" hides ".wav". The error_code form
    // makes a file system error count as "not there" instead of throwing.
    for (const char* ending : {".ogg", ".wav"})
    {
        std::filesystem::path candidate = folder / fmt::format("{}{}", name, ending);
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

void SoundFile::SetArrivingQuery(ArrivingQuery query, void* context)
{
    arrivingQuery = query;
    arrivingContext = context;
}

bool SoundFile::AreFilesArriving()
{
    return arrivingQuery != nullptr && arrivingQuery(arrivingContext);
}

void AudioClipRequest::Ask(const std::filesystem::path& askedFolder, std::string_view askedName)
{
    Clear();
    folder = askedFolder;
    name = askedName;
    TryRead();
}

bool AudioClipRequest::Poll()
{
    // A filling clip is already READY, so this branch returns false: Poll reports only the step
    // out of WAITING.
    if (decoder)
    {
        DecodeSlice();
        return false;
    }
    if (state != State::WAITING || SoundFile::AreFilesArriving())
        return false;
    TryRead();
    // TryRead asks again whether files are arriving, so the state can still be WAITING here.
    return state != State::WAITING;
}

void AudioClipRequest::DecodeSlice()
{
    std::string problem;
    const auto frames = static_cast<std::int64_t>(DECODE_SLICE_SECONDS * decoder->Clip()->SampleRate());
    // True means decoding is over, whether the clip is whole or damaged; only a non-empty
    // `problem` tells the two apart.
    if (!decoder->DecodeSome(frames, problem))
        return;
    if (!problem.empty())
        LogWarning(fmt::format("Sound file damaged: {}; the clip ends there", problem));
    // Ends IsBusy. The clip outlives the decoder because `clip` shares it.
    decoder.reset();
}

void AudioClipRequest::Clear()
{
    state = State::NONE;
    clip.reset();
    decoder.reset();
    error.clear();
    name.clear();
}

void AudioClipRequest::TryRead()
{
    const std::optional<std::filesystem::path> file = SoundFile::Find(folder, name);
    // A file already in the folder is read even while others are arriving; only a missing one
    // waits.
    if (!file)
    {
        if (SoundFile::AreFilesArriving())
        {
            state = State::WAITING;
            return;
        }
        state = State::FAILED;
        error = fmt::format("{}: no sound file of that name (.ogg or .wav)", (folder / name).string());
        return;
    }
    if (IsOggFile(*file))
    {
        // Decoded a stretch at a time: the first now, the rest on the next Polls.
        std::unique_ptr<OggVorbisFile::Decoder> opened = OggVorbisFile::Decoder::Open(*file, name, error);
        if (!opened)
        {
            state = State::FAILED;
            return;
        }
        clip = opened->Clip();
        // The decoder must be in its member before DecodeSlice, which works on it and drops it
        // again if the first stretch already finishes a short clip.
        decoder = std::move(opened);
        error.clear();
        state = State::READY;
        DecodeSlice();
        return;
    }
    std::optional<AudioClip> read = SoundFile::Read(*file, error, name);
    if (!read)
    {
        state = State::FAILED;
        return;
    }
    clip = std::make_shared<const AudioClip>(std::move(*read));
    error.clear();
    state = State::READY;
}

} // namespace engine
