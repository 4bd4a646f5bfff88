#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine
{

/// How a run of `torvane` or `torvane-sim` ended: the process exit code. One table for both programs
/// (the README repeats it):
///
///     0  OK             the run finished; also --help and --version
///     1  RUN_FAILED     something outside the game failed: no display for the window, the screenshot
///                       could not be written
///     2  BAD_ARGUMENTS  the command line is wrong: an unknown option, a value that is not a number of
///                       the right kind or is out of range, a missing required option, a file, folder,
///                       scene or level name that does not exist
///     3  BAD_DATA       a file's contents are wrong: a level, template, skeleton, layout or input
///                       script that is malformed or over a limit, a data folder without the game's data
///
/// A damaged preference store is no failure: it is moved aside and a fresh one made (a warning says
/// where), and the run goes on as the game does.
struct ExitCode
{
    static constexpr int OK = 0;
    static constexpr int RUN_FAILED = 1;
    static constexpr int BAD_ARGUMENTS = 2;
    static constexpr int BAD_DATA = 3;
};

// Strict readers of option values. Each takes the whole text: "640x480junk", " 7", "7.0" for an
// integer, "0x10", "nan" and "inf" are all refused. On failure they return false and set `error` to
// what was expected and what was given ("expected a whole number from 0 to 2, got '3'"); the caller
// puts the option's name in front.

/// A base-10 integer in [minimum, maximum] (a leading '-' only; no '+', spaces or other bases).
bool ParseWholeNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value,
                      std::string& error);
/// A finite decimal number in [minimum, maximum] ("12", "0.5", "1e3").
bool ParseFiniteNumber(std::string_view text, double minimum, double maximum, double& value, std::string& error);
/// "WIDTHxHEIGHT" (or "X") in pixels, at least `minimumWidthPx` by `minimumHeightPx` and at most
/// `maximumPx` either way.
bool ParseScreenSize(std::string_view text, int minimumWidthPx, int minimumHeightPx, int maximumPx, int& widthPx,
                     int& heightPx, std::string& error);

/// The largest seed both programs take: seeds are written into results and replays as signed 64-bit
/// JSON integers.
inline constexpr std::int64_t MAX_SEED = INT64_MAX;

} // namespace engine
