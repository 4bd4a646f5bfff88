#pragma once

#include "battle/UnitType.h"
#include "economy/ShopData.h"
#include "endless_deads/NightSimulation.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameUI;
class LiveBattleServices;
class Team;

namespace engine
{
class Camera;
class PreferenceStore;
} // namespace engine

/// How one headless battle is run.
struct BattleSimulationOptions
{
    std::string level;           ///< level file name under "Levels/" ("Level1")
    std::uint64_t seed = 1;      ///< seed of the game's random source
    int difficulty = 0;          ///< 0 normal, 1 hard, 2 insane
    float maxSeconds = 1800.f;   ///< game seconds after which the battle is called undecided
    bool isFriendlyAi = true;    ///< the friendly side gets a commander; else only its starting units
    std::string storePath;       ///< preference store file; empty: a store in memory, gone at the end
    float fieldHalfWidth = 36.f; ///< the ends of the field before the level's scenery sets them
    /// Battle items the friendly side's commander may cast, by item (needs `isFriendlyAi`).
    std::array<int, ShopData::ITEM_COUNT> friendlyItems{};
    /// A tournament battle against this personality (its type name, "GOTH"): the level must be a
    /// tournament map, the battle is set up as a tournament round (the tournament's save slot and
    /// difficulty sets). Empty: an ordinary battle.
    std::string tournamentOpponent;
    /// A Zaruduz Urizu night instead of `level`: the mode's level, the run prepared in the store as
    /// the night wants it, and (with `isFriendlyAi`) the night's army commander on the friendly side.
    std::optional<NightOptions> night;
    /// A campaign battle as a save slot at this level plays it (1 to 12; 0: none): slot 0's record in
    /// the store stands at this level and difficulty with `campaignUpgrades` bought, so the player's
    /// units and statue carry them.
    int campaignLevel = 0;
    std::map<std::string, int, std::less<>> campaignUpgrades; ///< upgrade key to level
};

/// What one side of a finished battle has.
struct BattleTeamResult
{
    int gold = 0;
    int population = 0;
    int militaryPopulation = 0;
    std::array<int, UNIT_TYPE_COUNT> unitsBuilt{}; ///< units that joined the team, by kind
    std::array<int, ShopData::ITEM_COUNT> itemsCast{}; ///< battle items cast for the team, by item
    int unitsLost = 0;
    float statueHealth = 0.f;    ///< 0 without a statue
    float statueMaxHealth = 0.f; ///< 0 without a statue
};

/// How a headless battle ended.
struct BattleResult
{
    enum class Winner
    {
        FRIENDLY,
        ENEMY,
        NONE, ///< the time ran out
    };

    std::string level;
    std::string opponent; ///< the tournament opponent's type name; empty outside a tournament
    std::uint64_t seed = 0;
    int difficulty = 0;
    Winner winner = Winner::NONE;
    double gameSeconds = 0.0;      ///< game time from the start of play to the decision
    std::int64_t physicsSteps = 0; ///< physics steps from the start of play to the decision
    double wallSeconds = 0.0;      ///< machine time the battle took
    BattleTeamResult friendly;
    BattleTeamResult enemy;
    std::optional<NightReport> night; ///< a Zaruduz Urizu night's report

    /// Game seconds simulated per wall-clock second.
    double RealtimeFactor() const { return wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0; }
    /// "friendly", "enemy" or "none".
    static const char* WinnerName(Winner winner);
    /// The result as one JSON object (fields in the order the runner prints them).
    std::string ToJson(bool isPretty) const;
};

/// One battle from a level file, with no window, no sound and no person: the same driver, level,
/// teams, commanders and units as the game, stepped in the deterministic mode as fast as the machine
/// allows. The same options give the same battle. Owns the scene it builds; one at a time per process.
///
///     BattleSimulation battle;
///     if (!battle.SetUp(options, errors)) ... // errors name the file and field at fault
///     BattleResult result = battle.Run();
class BattleSimulation
{
public:
    BattleSimulation();
    ~BattleSimulation();
    BattleSimulation(const BattleSimulation&) = delete;
    BattleSimulation& operator=(const BattleSimulation&) = delete;

    /// Builds the battle and starts play (the briefing is skipped). False, with one message per fault
    /// in `errors`, when the level or a template it needs is missing or malformed.
    bool SetUp(const BattleSimulationOptions& options, std::vector<std::string>& errors);
    /// Advances one physics step (one frame of 0.02 s). Precondition: `SetUp` succeeded.
    void Step();
    /// A winner has been decided.
    bool IsDecided() const;
    /// Steps until a winner is decided or `maxSeconds` of play have passed, and reports.
    BattleResult Run();
    /// The result as things stand now.
    BattleResult Result() const;

    /// The battle's driver, for tests and benchmarks that look inside. Null before `SetUp`.
    GameUI* Driver() const { return driver; }

private:
    BattleSimulationOptions options;
    std::unique_ptr<engine::PreferenceStore> store;
    std::unique_ptr<engine::Camera> camera;
    std::unique_ptr<LiveBattleServices> services;
    GameUI* driver = nullptr;
    bool isTournament = false; // the tournament's save slot was taken for this battle
    double startGameSeconds = 0.0;
    std::int64_t startSteps = 0;
    double wallSeconds = 0.0;
};
