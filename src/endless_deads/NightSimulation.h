#pragma once

#include "battle/UnitType.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class Json;
}
class GameUI;

/// The army a simulated night starts with: the kinds carried over from the night before (with each
/// unit's health loss, 0 when absent), the gold and the damage on the statue. The file form
/// (`torvane-sim --army FILE`):
///
///     { "units": ["ZOVUVAZI", "ARCHER", "ARCHER", "MINER"], "healthLoss": [120, 0, 0, 0],
///       "gold": 900, "statueHealthLost": 250 }
struct NightArmy
{
    std::vector<UnitType> units;
    std::vector<float> healthLoss;
    int gold = 500;
    float statueHealthLost = 0.f;

    /// The first night's army (a miner, a Dovirez, an archer and a swordsman), 500 gold, no damage:
    /// what a later night starts with when no army is given.
    static NightArmy Starting();
    /// Reads the file form above from `document`; false with one message per fault (file, position,
    /// field) in `errors`.
    static bool Read(const engine::Json& document, std::string_view fileName, NightArmy& army,
                     std::vector<std::string>& errors);
};

/// Which night a simulation plays, and with what.
struct NightOptions
{
    int night = -1;       ///< the night's index (0 is the first night); -1: the run in the store goes on
    bool hasArmy = false; ///< `army` was given; else night 0 starts as a run does and later nights
    NightArmy army;       ///< with `NightArmy::Starting()`
};

/// How a simulated night ended.
struct NightReport
{
    int night = 0;
    std::string outcome = "undecided"; ///< "survived", "fallen", or "undecided" when the time ran out
    std::array<int, UNIT_TYPE_COUNT> zombiesSpawned{};
    std::array<int, UNIT_TYPE_COUNT> zombiesKilled{};
    std::array<int, UNIT_TYPE_COUNT> survivors{}; ///< the player's units alive at the end, by kind
    float statueHealth = 0.f;
    float statueMaxHealth = 0.f;

    /// The report as a JSON object: "night", "outcome", "zombiesSpawned", "zombiesKilled" and
    /// "survivors" (kind name to count, kinds with at least one), "statueHealth", "statueMaxHealth".
    engine::Json ToJson() const;
};

/// The level file of the mode's nights.
inline constexpr std::string_view ENDLESS_DEADS_LEVEL = "Zaruduz Urizu/EndlessDeads";

/// Puts the run into the preference store as the night wants it (slot 11 loaded, the night index,
/// the army, its gold and the statue's damage); with night -1 and no army, the run already in the
/// store goes on. Precondition: a store is set.
void PrepareNight(const NightOptions& options);
/// The report of the night now on the field.
NightReport ReportNight(const GameUI& driver);
