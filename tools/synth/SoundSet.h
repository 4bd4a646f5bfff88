#pragma once

#include <filesystem>
#include <string>

namespace synth
{

/// Writes the game's whole sound set into `outFolder`: every effect variant as
/// "<Sound>_<n>.wav" (44.1 kHz mono 16-bit) and the music loops under "Music/" (22.05 kHz stereo
/// 16-bit). Creates the folders as needed and replaces files already there. The output is the same,
/// byte for byte, on every run. Returns false with `error` naming the file that failed.
bool GenerateSoundSet(const std::filesystem::path& outFolder, std::string& error, int& filesWritten);

} // namespace synth
