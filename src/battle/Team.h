#pragma once

#include "battle/Formation.h"
#include "battle/LevelRecords.h"
#include "battle/UnitType.h"
#include "economy/ShopData.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace engine
{
class GameObject;
}
class CastleArchers;
class Spell;
class Statue;
class Unit;

/// One side of a battle: its units (the statue included), its gold, its population, its build queue,
/// its stance, its formations and its castle archers. The battle driver makes exactly two (friendly:
/// direction +1, home at the left end; enemy: direction -1, home at the right end), steps both on
/// every physics step and owns them; a team lives for one battle.
///
/// The player commands the friendly team through the HUD (`QueueUnit`, `Attack`, `Defend`,
/// `Garrison`); the commander AI, the level's spawn groups and the special levels command the enemy
/// the same way.
class Team
{
public:
    /// What the army as a whole is ordered to do.
    enum class Stance
    {
        GARRISON = 0, ///< shelter behind the wall
        DEFEND = 1,   ///< hold in front of the castle
        ATTACK = 2,   ///< advance on the enemy army
    };

    /// A unit paid for and waiting to be built.
    struct UnitBuildQueue
    {
        UnitType type = UnitType::RURIDUZUZE;
        float timeRemaining = 0.f; // seconds
        float buildTime = 0.f;     // seconds, the total
    };

    /// A team at home end `castle` with wall `wall`, attacking toward `direction` (+1 or -1), with
    /// its level section `teamVariables`. Initialises `statue` (may be null: no statue) and adds it to
    /// `units`, creates the castle archers (four ARCHERs from the pool, none when the cache has no
    /// ARCHER template), hides the gold drop-off overlay under the wall and puts the wall's pictures on
    /// the stage at their own depth. The objects are the scene's and must outlive the team.
    Team(engine::GameObject* castle, engine::GameObject* wall, int direction, Statue* statue,
         TeamVariables teamVariables);
    /// Leaves the units and castle archers to their pools (the scene ends with the team); the battle
    /// items still in effect end.
    ~Team();
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // the step
    /// One physics step, in order: formation lane sorts, the mean military x, the build queue, the
    /// castle archers, every unit's controller (unless it is the player's unit or the level makes it
    /// cheer or stand still; none once there is a winner) while finding `mostForwardUnit`, and the
    /// periodic formation pass in DEFEND and ATTACK. Allocates nothing once warm.
    void Update();

    // economy
    /// Pays for a unit of `unitType` and queues it: nothing when the kind has no template, or the
    /// price (the difficulty's unit cost factor applies to the enemy) is above `gold`, or its
    /// population would take the team past `GameUI::POPULATION_LIMIT`. For the friendly team a
    /// refusal flashes "NotEnough" on the HUD and plays "Error". Returns true when queued.
    bool QueueUnit(UnitType unitType);
    /// Cancels the newest queued unit of that kind, refunding its price (without the difficulty
    /// factor) and population. Nothing when none is queued.
    void DeQueueUnit(UnitType unitType);
    /// Advances the first queued unit by one step (5 steps with instant build) and builds it when its
    /// time has run out (at once on a debug level). Called by Update.
    void UpdateBuildQueues();
    /// Puts a unit of `unitType` on the field at once, by the castle, initialised on this team, with
    /// the next unit id; `includePopulation` counts its population (queued units were counted when
    /// paid for). Precondition: the kind has a template. Returns the unit (owned by its pool).
    Unit* BuildUnit(UnitType unitType, bool includePopulation);
    /// Takes a dead or removed unit off the team: out of `units` and its formation, its population
    /// freed, counted lost, the army re-formed. A unit that is not on the team is ignored.
    void RemoveUnit(Unit* unit);
    /// Adds a unit put on the field by other means (tests, special levels), keeping `units` sorted by
    /// kind, and counts its military population (`includePopulation` also counts its population). The
    /// unit joins no formation.
    void AddUnit(Unit* unit, bool includePopulation);

    // stance
    /// Changes the stance and re-forms the army at once; false (and nothing) when already held.
    bool Attack();
    bool Defend();
    bool Garrison();

    // formation
    /// A formation pass toward the stance's goal: the goal x in DEFEND and ATTACK, sheltering behind
    /// the wall in GARRISON. Stamps `lastFormationUpdate`.
    void UpdateFormation();
    /// Places every formed unit: groups front to back from `goalX`, columns 1 apart, lanes across the
    /// depth band with the slant; writes each controller's formation fields and waypoint. With
    /// `garrison` every unit but giants is ordered to shelter. `isFollowTheLeader` is not used.
    void MoveInFormation(float goalX, bool garrison, bool isFollowTheLeader);
    /// The stance's goal x: the enemy's mean military x in ATTACK, else `GetDefendPositionX()`.
    float GetFormationPositionX() const;
    /// Where the army holds in DEFEND: 15 in front of the castle, or 10 behind mid-field between the
    /// statues with gold rush.
    float GetDefendPositionX() const;
    /// The forward slant at depth `y` (x is not used): 0 on the front edge, `BOTTOM_X_OFFSET` toward
    /// the enemy on the back edge.
    float GetXOffsetFromY(float x, float y) const;
    /// World y of lane `row` of a column of `unitsInColumn` lanes: the centres of equal strips of the
    /// depth band, lane 0 at the back. Precondition: 0 <= row < unitsInColumn.
    static float GetYPositionFromRow(int row, int unitsInColumn);

    // queries
    /// Living units of that kind on the team.
    int NumberOfUnitsOfType(UnitType unitType) const;
    /// Population of living and queued units.
    int GetPopulation() const { return population; }
    /// Recomputes `averageMilitaryPositionX`: the mean x of the living military units, or the wall's
    /// x when there are none.
    void UpdateAverageMilitaryUnitPosition();
    /// The mean military x of the last step (see UpdateAverageMilitaryUnitPosition), world x.
    float AverageMilitaryPositionX() const { return averageMilitaryPositionX; }
    /// The battle item of that kind in effect for this team, or null. Not owned.
    Spell* GetSpell(ShopData::Item item) const;
    /// A battle item of that kind is in effect for this team.
    bool IsSpellActive(ShopData::Item item) const { return GetSpell(item) != nullptr; }
    /// Pairs two teams (each becomes the other's enemy).
    void SetEnemy(Team* enemy);
    /// This is the battle driver's friendly team.
    bool IsFriendlyTeam() const;
    /// Queued units of that kind.
    int NumberInBuildQueue(UnitType unitType) const
    {
        return numberOfUnitsInBuildQueues[static_cast<std::size_t>(unitType)];
    }

    // controlled unit
    /// The team's controlled unit (the player's for the friendly team), or null.
    Unit* UnitSelected() const { return unitSelected; }
    /// Sets the controlled unit: the previous one loses its star, the new one gets it.
    void SetUnitSelected(Unit* unit);
    /// The unit farthest forward (largest x times direction) among the living units; null when none.
    Unit* FindMostForwardUnit() const;
    /// Recomputes `mostForwardUnit`.
    void UpdateMostForwardUnit() { mostForwardUnit = FindMostForwardUnit(); }
    /// Reserves room for `capacity` units so that building and removing never allocate in a battle.
    void Reserve(int capacity);

    engine::GameObject* castle = nullptr; // the home end of the field (a screen edge)
    engine::GameObject* wall = nullptr;   // the wall in front of the castle
    std::vector<Unit*> units;             // every living unit, the statue included; sorted by kind
    std::array<Formation, Formation::GROUP_COUNT> formations; // one per Formation::Group value
    std::unique_ptr<CastleArchers> castleArchers;
    int population = 0;         // living units plus queued ones
    int militaryPopulation = 0; // living units that are not miners
    int direction = 1;          // +1 attacks toward +x, -1 toward -x
    Team* enemyTeam = nullptr;
    int gold = 0;             // treasury
    Statue* statue = nullptr; // the team's statue; null on a field without one
    float timeOfStanceChange = 0.f;
    float lastProjectileLaunchTime = 0.f;   // game time one of the team's arrows or spears flew
    float lastTeamDamagedTime = 0.f;        // game time a unit of the team last took damage
    std::vector<UnitBuildQueue> buildQueue; // paid for, in order; only the first progresses
    std::array<int, UNIT_TYPE_COUNT> numberOfUnitsInBuildQueues{}; // queued count per kind
    Stance stance = Stance::DEFEND;
    TeamVariables teamVariables;     // this team's section of the level
    Unit* mostForwardUnit = nullptr; // after the last step; null once there is a winner
    std::array<Unit*, Formation::UNITS_PER_COLUMN> rowLeaders{}; // per lane, the front unit of a pass
    engine::GameObject* dropOffGoldCanvas = nullptr;             // the gold drop-off marker under the wall
    float lastFormationUpdate = 0.f;                             // game time of the last formation pass
    float nextFormationUpdateDelay = 1.f;                        // seconds until the next periodic pass
    float lastAttackX = 0.f;                                     // goal x of the last formation pass
    float averageMilitaryPositionX = 0.f;                        // see UpdateAverageMilitaryUnitPosition
    int unitsLost = 0;                                           // units removed since construction
    std::array<int, UNIT_TYPE_COUNT> unitsBuilt{};               // units built for the team, by kind
    Unit* unitSelected = nullptr;                                // the controlled unit; see SetUnitSelected
    std::array<Spell*, ShopData::ITEM_COUNT> spells{};           // battle items in effect, by item; not owned
    std::array<int, ShopData::ITEM_COUNT> itemsCast{};           // battle items cast for the team, by item

    // ---- what the unit kinds read and write of the economy and the battle items
    /// The effects of the battle items running for a team that change how the kinds behave. The
    /// item that runs sets its flag and factors when cast and clears the flag when it ends.
    struct ActiveItemEffects
    {
        bool isRuriduzuzeRageActive = false;   // Ruriduzuze Rage runs
        float ruriduzuzeDamageIncrease = 1.2f; // damage factor of the friendly team's swords
        float ruriduzuzeAttackSpeedIncrease = 1.5f; // swing animation time scale
        bool isMinerGoldRushActive = false;    // Miner Gold Rush runs
        float miningSpeedIncrease = 1.f;       // added fraction of the mining rate
        float miningBagCapacityIncrease = 1.f; // added fraction of the bag capacity
        bool isZovuvaziMadnessActive = false;  // Zovuvazi Madness runs
        float zovuvaziDamageIncrease = 1.2f;   // damage factor of the friendly team's spearmen
        float zovuvaziAttackSpeedIncrease = 1.5f; // swing animation time scale
    };
    ActiveItemEffects activeItems;          // see ActiveItemEffects

private:
    Formation& FormationOf(const Unit& unit);
    void InsertSorted(Unit* unit);
};
