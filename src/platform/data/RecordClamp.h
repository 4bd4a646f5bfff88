#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// Brings the values of a saved record into their valid ranges as the record is loaded.
///
/// A record read back from the preference store may hold anything a file can: a value written by an
/// older build, a hand edit, a flipped byte. Its loader reads the record as usual, then passes every
/// number with a meaning to `Clamp` with the range the game can play with. A value inside the range is
/// left exactly as it is, so a sound record loads as it was saved; a value outside is replaced by the
/// nearest bound (NaN by the lower bound) and one line names the record, the key, the value read and
/// the value kept:
///
///     campaign0: 'difficulty' was 99, outside 0 to 2; read as 2
///
/// The corrected value is what the game uses; it reaches the store on the record's next save.
///
///     engine::RecordClamp clamp(key);
///     clamp.Clamp("difficulty", record.difficulty, 0, 2);
///     clamp.Clamp("upgradePoints", record.upgradePoints, 0, MAX_UPGRADE_POINTS);
///     clamp.AtLeast("time", record.time, 0.f);
///
/// A value stored on its own key is checked the same way, the key naming the record:
/// `RecordClamp("isMusicEnabled").Switch("", value)` logs "isMusicEnabled: was 5, not 0 or 1; read as 0".
///
/// Logging: by default each line is logged as a warning at once. A record that is read again and again
/// (the campaign record is re-read by every upgrade query) passes `Logging::COLLECT` and logs `Lines()`
/// itself, once per distinct stored text.
class RecordClamp
{
public:
    enum class Logging
    {
        AT_ONCE, ///< each line is logged as a warning when the value is clamped
        COLLECT, ///< lines are only kept in `Lines()`; the caller logs them
    };

    /// `recordName` starts every line: the store key of the record ("campaign0", "achievements").
    explicit RecordClamp(std::string_view recordName, Logging logging = Logging::AT_ONCE);

    // checks; `key` names the value inside the record ("upgrades.miner_bag"), empty for a value stored
    // on its own key. Precondition: minimum <= maximum.
    void Clamp(std::string_view key, int& value, int minimum, int maximum);
    void Clamp(std::string_view key, std::int64_t& value, std::int64_t minimum, std::int64_t maximum);
    /// NaN reads as `minimum`.
    void Clamp(std::string_view key, float& value, float minimum, float maximum);
    void Clamp(std::string_view key, double& value, double minimum, double maximum);
    /// No upper bound: counts, totals and times that only have to be non-negative.
    void AtLeast(std::string_view key, int& value, int minimum);
    void AtLeast(std::string_view key, std::int64_t& value, std::int64_t minimum);
    /// NaN and infinities read as `minimum` (an infinite time or total is no value to play with).
    void AtLeast(std::string_view key, float& value, float minimum);
    void AtLeast(std::string_view key, double& value, double minimum);

    /// A switch stored as an int, 1 on and 0 off (the store's form of a boolean on its own key): any
    /// other value reads as 0, off, as the game has always read it, and gets its line.
    void Switch(std::string_view key, int& value);

    // outcome
    /// Whether every value checked so far was inside its range.
    bool IsClean() const { return lines.empty(); }
    /// One line per clamped value, in the order they were checked.
    const std::vector<std::string>& Lines() const { return lines; }

private:
    template <class T> void ClampValue(std::string_view key, T& value, T minimum, T maximum, bool hasMaximum);
    void Note(std::string_view key, std::string_view what);

    std::string recordName;
    Logging logging;
    std::vector<std::string> lines;
};

} // namespace engine
