#pragma once

#include <filesystem>
#include <string>

namespace synth
{

/// The Vorbis quality of the effects that IMA ADPCM would blur: about 100 kbit/s for 44.1 kHz mono.
constexpr float EFFECT_QUALITY = 0.4f;
/// An effect whose IMA ADPCM error comes nearer than this to its own level (signal to error, over the
/// whole clip) is stored in Vorbis instead.
constexpr double ADPCM_MIN_SNR_DB = 20.0;

/// The Vorbis quality of the music loops (libvorbisenc's scale, -0.1 to 1): about 56 kbit/s for the
/// loops' 22.05 kHz stereo, a twelfth of their 16-bit size, with nothing a listener misses.
constexpr float MUSIC_QUALITY = 0.3f;

/// Writes the game's whole sound set into `outFolder`: every effect variant as "<Sound>_<n>.wav"
/// (44.1 kHz mono, IMA ADPCM: a quarter of 16-bit PCM, and it decodes at once when the game starts;
/// the few that ADPCM would blur as "<Sound>_<n>.ogg", Ogg Vorbis) and the music loops as "Music/<Theme>.ogg"
/// (22.05 kHz stereo, Ogg Vorbis). Creates the folders as needed, replaces files already there and removes
/// sound files it did not write (an older set's). The output is the same, byte for byte, on every run.
/// Returns false with `error` naming the file that failed.
bool GenerateSoundSet(const std::filesystem::path& outFolder, std::string& error, int& filesWritten);

} // namespace synth
