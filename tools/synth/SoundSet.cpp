#include "SoundSet.h"

#include "MusicComposer.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "SoundRecipes.h"

#include <fmt/format.h>

#include <system_error>

namespace synth
{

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
    for (const EffectRecipe& recipe : EffectRecipes())
        for (int v = 0; v < recipe.variants; ++v)
        {
            const std::string fileName = EffectFileName(recipe, v);
            const engine::AudioClip clip =
                engine::AudioClip::FromFloat(fileName, SAMPLE_RATE, 1, MakeEffect(recipe, v));
            if (!engine::WavFile::Write(outFolder / fileName, clip, error))
                return false;
            ++filesWritten;
        }
    for (const ThemeRecipe& theme : ThemeRecipes())
    {
        const StereoSignal music = MakeTheme(theme);
        std::vector<float> interleaved(2 * music.left.size());
        for (std::size_t i = 0; i < music.left.size(); ++i)
        {
            interleaved[2 * i] = music.left[i];
            interleaved[2 * i + 1] = music.right[i];
        }
        const engine::AudioClip clip =
            engine::AudioClip::FromFloat(theme.fileName, MUSIC_SAMPLE_RATE, 2, std::move(interleaved));
        if (!engine::WavFile::Write(outFolder / "Music" / theme.fileName, clip, error))
            return false;
        ++filesWritten;
    }
    return true;
}

} // namespace synth
