#pragma once

#include "battle/LevelRecords.h"
#include "battle/UnitType.h"
#include "economy/ShopData.h"
#include "platform/data/JsonEnum.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class Json;
class JsonReader;
} // namespace engine
class Level;
class Team;
class Unit;

/// The character of one tournament opponent: an authored record ("Personalities/<Name>.json") that
/// strengthens the enemy's set-up, takes direct control of one enemy unit at a time the way a player
/// does, casts battle items on its own timers and says short lines in the battle's speech box.
///
/// The tournament keeps one template per type for the whole process; a battle works on its own copy
/// (attached to the level by the tournament map), so run-time flags and timers never reach the
/// templates. Outside the tournament no personality exists and nothing here runs.
///
///     { "type": "GOTH", "tier": "MID", "userControlSkill": "PRO", "name": "Nyx", "rating": 3.5,
///       "statue": "Units/StatueGoth", "statueHealth": 400, "startingGold": 150,
///       "aiAttackMilitaryPopulationTarget": 9, "startingUnits": ["RURIDUZUZE"],
///       "buildTargets": [{"unitType": "ARCHER", "numberOfUnit": 5}],
///       "specialAbilities": [{"spell": "DUDIDARI_RAIN", "timeToWaitBetweenCasts": 80}],
///       "startOfBattle": ["..."], "aiWon": ["..."], "aiLost": ["..."] }
class Personality
{
public:
    /// The identity of a personality and the key of the tournament's table. Stored by name.
    enum class Type
    {
        FILLER = 0,
        PLAYER = 1,
        GRANDMA = 2,
        CHEERLEADER = 3,
        FOOTBALLER = 4,
        CLIMBER = 5,
        BIKER = 6,
        GOTH = 7,
        BRO = 8,
        SKATER = 9,
        NERD = 10,
        GAMER = 11,
        WILDFEN = 12,
        PRO = 13,
        FILLER1 = 14,
        FILLER2 = 15,
        FILLER3 = 16,
        FILLER4 = 17,
        FILLER5 = 18,
        FILLER6 = 19,
        FILLER7 = 20,
        FILLER8 = 21,
        FILLER9 = 22,
        FILLER10 = 23,
        FILLER11 = 24,
        FILLER12 = 25,
        FILLER13 = 26,
        FILLER14 = 27,
        FILLER15 = 28,
        FILLER16 = 29,
        FILLER17 = 30,
        FILLER18 = 31,
    };
    static constexpr int TYPE_COUNT = 32;

    /// Ladder strength: the player meets BOTTOM first, MID in the quarter and semi finals, TOP last.
    enum class Tier
    {
        BOTTOM = 0,
        MID = 1,
        TOP = 2,
    };

    /// How the opponent uses direct control: how often it picks a unit, whether it drives miners
    /// while a barricade stands, and whether the unit AIs play its unit sharply (PRO).
    enum class UserControlSkill
    {
        LIMITED = 0,
        USES_IT_BUT_NOT_WELL = 1,
        PRO = 2,
    };

    /// One battle item the opponent casts by itself, free of cost and inventory.
    struct SpecialAbilityConfig
    {
        ShopData::Item spell = ShopData::Item::DUDIDARI_RAIN;
        float timeToWaitBetweenCasts = 60.f; ///< seconds of game time, at least, between two casts
        float lastCastTime = 0.f;            ///< game time of the last cast; the battle start at first
    };

    static const std::array<engine::EnumName<Type>, TYPE_COUNT> TYPE_NAMES;
    static const std::array<engine::EnumName<Tier>, 3> TIER_NAMES;
    static const std::array<engine::EnumName<UserControlSkill>, 3> SKILL_NAMES;

    /// Base interval between direct-control picks by skill (LIMITED, USES_IT_BUT_NOT_WELL, PRO), s.
    static constexpr std::array<float, 3> SELECTION_INTERVALS = {60.f, 30.f, 10.f};
    /// A unit is worth driving only this near (world x) to its team's most forward unit.
    static constexpr float ATTACK_PICK_RANGE = 7.f;
    /// The most units (starting units, spawn groups and desperation group together) and spawn groups a
    /// record may add to a map.
    static constexpr int MAX_ADDED_UNITS = 40;
    static constexpr int MAX_ADDED_SPAWN_GROUPS = 20;
    /// Statue health fraction under which the statue lines are said (strictly below).
    static constexpr float STATUE_LINE_FRACTION = 0.4f;

    // names
    /// The stored name of `type` ("GOTH").
    static std::string_view TypeName(Type type);
    /// The name as pictures are named: lower case with a capital first letter ("Goth", "Filler3").
    static std::string PictureName(Type type);
    /// The type whose name is exactly `name`; `FILLER` when none is.
    static Type TypeFromName(std::string_view name);
    /// An anonymous first-round entrant (its name begins with "FILLER").
    static bool IsFiller(Type type);

    // reading
    /// Reads one authored record from `document` into `result`. Required: "type" and "tier"; every
    /// other field defaults (see the fields below). A statue path must name a template file. False,
    /// with one message per fault (file, position, field) in `errors` and `result` unchanged, when
    /// the record is not a valid personality. Unknown members are logged as warnings.
    static bool ReadFromJson(const engine::Json& document, std::string_view fileName, Personality& result,
                             std::vector<std::string>& errors);

    // the battle
    /// Applies the record to `level` before its statues and teams are built: the enemy's statue
    /// health and starting gold grow, its attack threshold, equipment overrides and build targets are
    /// replaced, its starting units, spawn groups and desperation units are appended. Starts every
    /// item's wait at the current game time and sets the pick interval by skill.
    void Init(Level& level);
    /// The frame's work while the battle runs (the clock going, a driver, no winner yet): direct
    /// control, the speech triggers, then the item casts. Allocates nothing once warm.
    void Update();
    /// Shows one of `sayings` (uniformly at random) in the battle's speech box; nothing for an empty
    /// list or a battle without one.
    void Say(std::span<const std::string> sayings);

    // direct control
    /// Lets a dead or (outside ATTACK) badly hurt controlled unit go, follows the passive mode, and
    /// picks a unit when the time has come.
    void UpdateUserControl();
    /// Updates `wasInPassiveMode` from the field (passive while any barricade stands), bringing the
    /// next pick forward on a change. Always returns false; callers read `wasInPassiveMode`.
    bool IsInPassiveMode();
    /// The next pick no later than now + up to half the interval.
    void RefreshAiTimer();
    /// Takes control of one of the enemy's miners, chosen uniformly; nothing without miners.
    void PickAMinerToControl();
    /// Takes control of one enemy fighter within `ATTACK_PICK_RANGE` of the team's most forward unit.
    void PickAnAttackingUnitToControl();

    // authored (in declaration order)
    Type type = Type::FILLER;
    UserControlSkill userControlSkill = UserControlSkill::USES_IT_BUT_NOT_WELL;
    Tier tier = Tier::BOTTOM;
    float rating = 0.f;      ///< display data
    std::string name;        ///< shown on ladder cards and the opponent panel
    std::string description; ///< display data
    std::string statue;      ///< statue template path replacing the level's enemy statue; empty: the level's
    int statueHealth = 0;    ///< added to the enemy statue's health
    int startingGold = 0;    ///< added to the enemy's starting gold
    int aiAttackMilitaryPopulationTarget = 0; ///< replaces the enemy's attack threshold
    std::vector<UnitType> startingUnits;      ///< appended to the enemy's starting units
    std::vector<UnitOverrides> customUnits;   ///< replaces the enemy's equipment overrides
    std::vector<AiBuildTarget> buildTargets;  ///< replaces the enemy's build targets
    std::vector<SpawnGroup> spawnGroups;      ///< appended to the enemy's spawn groups
    SpawnGroup desperationSpawnGroup;         ///< its units join the level's desperation group
    std::vector<std::string> startOfBattle;   ///< said once at the start
    bool hasSaidStartOfBattle = false;
    std::vector<std::string> whenUsingGlobalSpells; ///< said on every item cast
    std::vector<std::string> aiHasAdvantage;        ///< said once, the player's statue under 40 %
    bool hasSaidAiWinning = false;
    std::vector<std::string> aiHasJustLostAFairBitOfStatueHealth; ///< said once, its statue under 40 %
    bool hasSaidAiLosing = false;
    std::vector<std::string> aiWon; ///< the player's defeat
    bool hasSaidWon = false;
    std::vector<std::string> aiLost;         ///< the player's victory
    float timeBetweenUnitSelections = 20.f;  ///< replaced by the skill's interval in Init, s
    float timeOfNextUserControlAction = 5.f; ///< game time of the next pick
    bool wasInPassiveMode = true;
    std::vector<Unit*> listOfEligableUnits; ///< scratch list for picks; reserved in Init
    std::vector<SpecialAbilityConfig> specialAbilities;
    std::string smallProfilePicture; ///< picture names; display data
    std::string largeProfilePicture;

private:
    void CastSpecialAbilities(Team& enemy);
    void SelectFromEligible(Team& enemy);

    std::uint32_t selectedLife = 0; // life number of the unit this opponent took control of
};
