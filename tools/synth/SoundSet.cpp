#include "SoundSet.h"

#include "MusicComposer.h"
#include "SoundRecipes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/OggVorbisFile.h"
#include "platform/audio/SoundFile.h"
#include "platform/audio/WavFile.h"
#include "platform/core/FileContents.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <set>
#include <system_error>

namespace synth
{
namespace
{
/// The Ogg stream's serial number for a file: a hash of its name (FNV-1a), so the output is the
/// same on every run and no two of the set's streams share one.
std::uint32_t SerialOf(std::string_view fileName)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : fileName)
        h = (h ^ c) * 16777619u;
    return h;
}

/// How an effect is stored: IMA ADPCM (a quarter of 16-bit PCM, decoded in no time when the game
/// starts) unless its error would be heard, then Ogg Vorbis.
struct EffectStorage
{
    bool isVorbis = false;
    std::vector<std::uint8_t> adpcm; // the ADPCM file image, when that is the choice
};

/// ADPCM's error is about white noise that follows the clip's loudness. Over most effects it lies 20
/// to 40 dB under the sound and is lost in it; bright, noisy clips (the bow's creak, buzzes) come out
/// hoarse, and go to Vorbis, whose noise follows the clip's own spectrum.
EffectStorage ChooseEffectStorage(const engine::AudioClip& clip)
{
    EffectStorage storage;
    storage.adpcm = engine::WavFile::Encode(clip, engine::WavFile::Encoding::IMA_ADPCM);
    std::string error;
    const std::optional<engine::AudioClip> back = engine::WavFile::Parse(storage.adpcm, "", "", error);
    double signal = 0.0;
    double noise = 0.0;
    for (std::int64_t i = 0; back && i < clip.FrameCount(); ++i)
    {
        const double s = clip.Sample(i, 0);
        signal += s * s;
        noise += (back->Sample(i, 0) - s) * (back->Sample(i, 0) - s);
    }
    const double snrDb = noise > 0.0 ? 10.0 * std::log10(signal / noise) : 1000.0;
    if (!back || snrDb < ADPCM_MIN_SNR_DB)
    {
        storage.isVorbis = true;
        storage.adpcm.clear();
    }
    return storage;
}

/// Removes the sound files of `folder` that this run did not write (an earlier set's, or the same
/// clip stored the other way), so the game never finds two files for one clip.
bool RemoveStaleSounds(const std::filesystem::path& folder, const std::set<std::string>& written,
                       std::string& error)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::filesystem::path& p = it->path();
        if (!it->is_regular_file() || !engine::SoundFile::IsSoundFileName(p) ||
            written.count(p.filename().string()) != 0)
            continue;
        std::error_code removeError;
        if (!std::filesystem::remove(p, removeError))
        {
            error =
                fmt::format("{}: cannot remove the old sound file: {}", p.string(), removeError.message());
            return false;
        }
    }
    if (ec)
    {
        error = fmt::format("{}: cannot list the folder: {}", folder.string(), ec.message());
        return false;
    }
    return true;
}
} // namespace

bool GenerateSoundSet(const std::filesystem::path& outFolder, std::string& error, int& filesWritten)
{
    filesWritten = 0;
    std::error_code ec;
    std::filesystem::create_directories(outFolder / "Music", ec);
    if (ec)
    {
        error = fmt::format("{}: cannot create the folder: {}", (outFolder / "Music").string(), ec.message());
        return false;
    }
    std::set<std::string> effects;
    for (const EffectRecipe& recipe : EffectRecipes())
        for (int v = 0; v < recipe.variants; ++v)
        {
            const std::string clipName = EffectClipName(recipe, v);
            const engine::AudioClip clip =
                engine::AudioClip::FromFloat(clipName, SAMPLE_RATE, 1, MakeEffect(recipe, v));
            const EffectStorage storage = ChooseEffectStorage(clip);
            const std::string fileName = clipName + (storage.isVorbis ? ".ogg" : ".wav");
            const bool isWritten =
                storage.isVorbis ? engine::OggVorbisFile::Write(outFolder / fileName, clip, EFFECT_QUALITY,
                                                                SerialOf(fileName), error)
                                 : engine::WriteFileBytes(outFolder / fileName, storage.adpcm, error);
            if (!isWritten)
                return false;
            effects.insert(fileName);
            ++filesWritten;
        }
    std::set<std::string> music;
    for (const ThemeRecipe& theme : ThemeRecipes())
    {
        const StereoSignal piece = MakeTheme(theme);
        std::vector<float> interleaved(2 * piece.left.size());
        for (std::size_t i = 0; i < piece.left.size(); ++i)
        {
            interleaved[2 * i] = piece.left[i];
            interleaved[2 * i + 1] = piece.right[i];
        }
        const engine::AudioClip clip =
            engine::AudioClip::FromFloat(theme.fileName, MUSIC_SAMPLE_RATE, 2, std::move(interleaved));
        if (!engine::OggVorbisFile::Write(outFolder / "Music" / theme.fileName, clip, MUSIC_QUALITY,
                                          SerialOf(theme.fileName), error))
            return false;
        music.insert(theme.fileName);
        ++filesWritten;
    }
    return RemoveStaleSounds(outFolder, effects, error) &&
           RemoveStaleSounds(outFolder / "Music", music, error);
}

} // namespace synth
