#pragma once

#include "battle/Level.h"
#include "battle/UnitType.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine
{
class GameObject;
class JsonReader;
class ParticleEmitter;
} // namespace engine
class NightVeil;
class StarField;
class Team;
class Unit;

/// One night of Zaruduz Urizu: the level that rebuilds the army carried over from the last night,
/// composes the night's wave of the dead from the wave table, schedules every arrival, runs the night
/// clock (the moon sinking, the sky lightening, the stars fading), and when the clock runs out saves
/// the army and reports the night survived; the sun rises over the field. The night is lost when the
/// player's statue falls. Nights are counted from 0 (`currentDay`); the screens show `currentDay` + 1.
///
/// The level file is a level of kind "EndlessDeads" ("levelKind"; its "levelType" is "DEFENCE": the
/// dead have no statue, no mines, no commander that buys) with these members of its own:
///
///     "nightTime": 180, "scalingFactor": 1.5, "scalingPeriod": 4,
///     "sunPositionBeforeRising": [x, y, z], "sunPositionEnd": [x, y, z], "sunSetPositionY": -1.85,
///     "moonPosition": [x, y], "sunriseCameraPosition": 2,
///     "endlessLevelMusic": ["EndlessNight1", "EndlessNight2"], "nightScenery":
///     "LevelBackgrounds/Graveyard/Night", "waveUnits": [ { "unitType": "ZOMBIE", "value": 10,
///     "levelBeforeCanBeSeen": 0, "maxNumber": 0 }, ... ]
///
/// Steps (`state`), in order: Begin, SpawnWaves (one frame each), Night (until the clock passes
/// `nightTime`), WaitForWin (2 s), Sunrise (6 s), End. They keep running after the battle is decided.
class EndlessDeads final : public Level
{
public:
    /// A row of the wave table.
    struct WaveUnit
    {
        UnitType unitType = UnitType::ZOMBIE; // the zombie kind
        int value = 10;                       // rating points one zombie of this kind costs
        int levelBeforeCanBeSeen = 0;         // authored; not read
        int maxNumber = 0;                    // authored; not read
    };
    /// The step the director runs every frame.
    using State = void (EndlessDeads::*)();

    // type pools of the wave composition
    static constexpr std::array<UnitType, 3> THREE_KINDS = {UnitType::ZOMBIE, UnitType::ZOMBIE_RISER,
                                                            UnitType::ZOMBIE_THROWER};
    static constexpr std::array<UnitType, 4> FOUR_KINDS = {
        UnitType::ZOMBIE, UnitType::ZOMBIE_RISER, UnitType::ZOMBIE_RISER_CRAWLER, UnitType::ZOMBIE_THROWER};
    static constexpr std::array<UnitType, 5> FIVE_KINDS = {
        UnitType::ZOMBIE, UnitType::ZOMBIE_RUNNER, UnitType::ZOMBIE_RISER, UnitType::ZOMBIE_RISER_CRAWLER,
        UnitType::ZOMBIE_THROWER};
    static constexpr std::array<UnitType, 6> SIX_KINDS = {
        UnitType::ZOMBIE,       UnitType::ZOMBIE_TANK,          UnitType::ZOMBIE_RUNNER,
        UnitType::ZOMBIE_RISER, UnitType::ZOMBIE_RISER_CRAWLER, UnitType::ZOMBIE_THROWER};
    static constexpr std::array<UnitType, 8> EIGHT_KINDS = {
        UnitType::ZOMBIE_LEADER,        UnitType::ZOMBIE_TANK_LEADER, UnitType::ZOMBIE,
        UnitType::ZOMBIE_TANK,          UnitType::ZOMBIE_RUNNER,      UnitType::ZOMBIE_RISER,
        UnitType::ZOMBIE_RISER_CRAWLER, UnitType::ZOMBIE_THROWER};
    static constexpr std::array<UnitType, 2> LEADERS = {UnitType::ZOMBIE_LEADER,
                                                        UnitType::ZOMBIE_TANK_LEADER};

    /// The starting army of the first night, placed relative to the player's statue (world units).
    struct StartingPlace
    {
        UnitType type;
        engine::Vec2 offset;
    };
    static constexpr std::array<StartingPlace, 4> STARTING_ARMY = {{
        {UnitType::MINER, {2.f, 0.f}},
        {UnitType::ZOVUVAZI_DOVIREZ, {4.f, 0.f}},
        {UnitType::ARCHER, {3.f, 1.f}},
        {UnitType::RURIDUZUZE_ENDLESS_DEADS, {3.f, -1.f}},
    }};
    /// Where the fallen Zavazezo lies on the first night, from the player's statue.
    static constexpr engine::Vec2 FALLEN_ZAVAZEZO_OFFSET{-2.f, -0.9f};
    /// Game seconds between the clock running out and the win.
    static constexpr float WAIT_FOR_WIN_SECONDS = 2.f;
    /// Populations (both teams) above which the rain stops, for good.
    static constexpr int RAIN_POPULATION_LIMIT = 45;
    /// Units the teams make room for, so a crowded night allocates nothing once warm.
    static constexpr int TEAM_CAPACITY = 256;

    // class-level
    /// The director of the night now being played; set when its level object wakes, cleared when it goes.
    static inline EndlessDeads* instance = nullptr;
    /// Zombies killed in the run before this night began (the win screen shows the night's kills).
    static inline int zombiesKilledBefore = 0;

    EndlessDeads();
    EndlessDeads(const EndlessDeads& other);
    ~EndlessDeads() override;
    std::unique_ptr<engine::Behaviour> Clone() const override
    {
        return std::make_unique<EndlessDeads>(*this);
    }

    // level operations
    GAME_TYPE GetGameType() const override { return GAME_TYPE::ENDLESS_DEADS; }
    /// The night's own commander: it holds the line and buys for the dead (`NightArmyCommander`).
    std::unique_ptr<TeamCommander> MakePlayerCommander(Team& team) const override;
    /// The base scenery, then the night: the moon and the sun on the camera, the night's music, the
    /// night scenery (veils, stars, rain) and the sunrise light.
    void LoadBackground() override;
    /// The base, then the sun, the moon and the night scenery.
    void DestroyBackground() override;
    /// Makes room for a crowded night in both teams, then the base (the dead have no statue).
    void LoadAi() override;
    /// Nothing: the camera stays where it is and the sunrise moves it.
    void EndOfGameCheeringAndStatueFall() override {}
    /// The player's statue down: `GameUI::Lose`, and the night's kills join the counters. The night
    /// ends by its clock, not here.
    void UpdateWinCondition() override;
    /// Each frame: the clocks, the current step, the base level frame, the lightning.
    void Update() override;
    /// The rest of the level file (see the class comment); faults go into `reader`.
    void ReadKindFields(engine::JsonReader& reader) override;

    // the night's set-up
    /// The first frame: the night counter, the army (carried over, or the starting army and the fallen
    /// Zavazezo on night 0), the gold and the statue's damage, the briefing's title and survivors, the
    /// kills so far; the sun below the horizon. Called once, by the first `Update`.
    void StartNight();

    // waves
    /// The strength budget of night `day`: 50..80 on night 0, 65..95 on night 1, then rising to 250
    /// by night 15.
    static int GetWaveRating(int day);
    /// `StandardWave(GetWaveRating(day), day)`.
    std::vector<UnitType> PickWaveToSpawn(int day);
    /// The whole spawn list of night `day` (leaders and Zad first, then the regular kinds grouped by
    /// table row, then the extra plain zombies of the nights that introduce a kind).
    std::vector<UnitType> StandardWave(int rating, int day);
    /// Reports `types` as seen, then composes: leaders once (twice with probability 0.5, a third time
    /// with 0.3 after a second), the Zad once (twice with 0.2), the regular kinds sharing the rating by
    /// random weights, ceil(10 %) extra plain zombies when `shouldThrowInAFewDeads`.
    std::vector<UnitType> BuildWave(int rating, std::span<const UnitType> types, bool shouldThrowInAFewDeads);
    /// The rows of `waveUnits`, in table order, whose kind is in `types` (each row once).
    std::vector<WaveUnit> GetWaveUnitsFromTypes(std::span<const UnitType> types) const;
    /// One kind of `types` not in the run's seen list (any of `types` when all are seen).
    static std::vector<UnitType> PickUnseen(std::span<const UnitType> types);
    /// Up to `n` distinct entries of `types` in random order.
    static std::vector<UnitType> PickN(std::span<const UnitType> types, int n);
    static std::vector<UnitType> PickOne(std::span<const UnitType> types) { return PickN(types, 1); }
    static std::vector<UnitType> PickTwo(std::span<const UnitType> types) { return PickN(types, 2); }
    static std::vector<UnitType> PickThree(std::span<const UnitType> types) { return PickN(types, 3); }
    static std::vector<UnitType> PickFour(std::span<const UnitType> types) { return PickN(types, 4); }
    /// Composes the wave of `currentDay` and schedules every arrival within `timeToSpawnOver` seconds
    /// after `delay` (groups of up to 6 arriving within 2 s of each other; about one entry in five is
    /// dropped). `isNight` is not used.
    void SpawnWave(float timeToSpawnOver, float delay, bool isNight);
    /// Counts the zombie as scheduled, waits `delay` game seconds, counts it as spawned and builds it.
    engine::Routine BuildUnitDelayed(UnitType type, float delay);
    /// A riser through `RiserSpawn`, any other kind through `SpawnUnit`.
    Unit* BuildUnit(UnitType type);
    /// A zombie for the enemy team with the night's multiplier on its health and damage.
    Unit* SpawnUnit(UnitType type);
    /// A ZOMBIE_RISER climbing out of the ground: up to 12 ahead of the horde's front (or of the army's
    /// middle less 6, inside the army), never behind the player's wall, at a random depth; it knocks back
    /// a defender next to it.
    Unit* RiserSpawn(bool insideFriendlyArmy);
    /// `RiserSpawn`, inside the army with probability 0.35.
    void DelayedRiserSpawn();
    /// The zombies' multiplier: `scalingFactor` ^ ((`currentDay` - 4) / `scalingPeriod`) from night 5,
    /// else 1.
    float ZombieMultiplier() const;
    /// The end of a survived night: the army (without minions; the statue as a STATUE entry), its
    /// wounds, the gold with the build queue refunded, the statue's damage, the night index + 1, the
    /// kills and slot 11's upgrade points, all in one commit; then `GameUI::Win`.
    void Win();

    // steps
    void Transition(State next);
    void Begin();
    void SpawnWaves();
    void Night();
    void WaitForWin();
    void Sunrise();
    void End() {}
    /// The step now running (compare with &EndlessDeads::Night, ...).
    State CurrentState() const { return state; }

    /// Zombies scheduled this night, by kind.
    const std::array<int, UNIT_TYPE_COUNT>& ScheduledByKind() const { return scheduledByKind; }
    /// Zombies that have come onto the field this night (arrivals and summoned risers), by kind.
    const std::array<int, UNIT_TYPE_COUNT>& SpawnedByKind() const { return spawnedByKind; }

    // ---- template state
    float nightTime = 180.f;
    float sunSetPositionY = -1.85f;
    engine::Vec3 sunPositionBeforeRising{-6.f, -2.6f, 19.5f};
    engine::Vec3 sunPositionEnd{-6.f, 2.2f, 19.5f};
    engine::Vec2 moonPosition{5.f, 3.3f};
    float sunriseCameraPosition = 2.f;
    float lightIntensityNormal = 1.f;
    float lightIntensityPeak = 2.f;
    float scalingFactor = 1.5f;
    int scalingPeriod = 4;
    std::vector<WaveUnit> waveUnits;
    std::vector<std::string> endlessLevelMusic;
    std::string nightScenery; // template path of the night's veils, stars and rain; empty: none

    // ---- live state
    State state = &EndlessDeads::Begin;
    float timeInState = 0.f;
    float timeElapsed = 0.f;
    int numUnitsToSpawn = 0;
    int numUnitsSpawned = 0;
    int currentDay = 0;
    bool hasStartedNight = false;
    bool hasCommittedLoss = false;
    float backgroundTint = 1.f; // brightness of the night's scenery: 0.2 at dusk, 1 at dawn
    float lightIntensity = 1.f;
    engine::Vec3 originalSunPosition; // the moon's position when loaded (depth 19.5)
    engine::GameObject* moon = nullptr;
    engine::GameObject* sun = nullptr;
    engine::GameObject* deadsBackground = nullptr;
    std::vector<NightVeil*> veils; // the darkness over the scenery
    NightVeil* light = nullptr;    // the sunrise's light
    engine::ParticleEmitter* rain = nullptr;
    std::vector<StarField*> starRenderers;
    float nextLightningStrike = 0.f;
    float timeOfLastLightningStrike = 0.f;
    engine::Vec3 lightningTop;
    engine::Vec3 lightningBottom;
    std::array<int, UNIT_TYPE_COUNT> scheduledByKind{};
    std::array<int, UNIT_TYPE_COUNT> spawnedByKind{};

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Strike();
    void UpdateLightning();
    void UpdateSky(float dawn);
    void RebuildArmy();
    void PlaceStartingArmy();
    void LayFallenZavazezo();
};
