#pragma once

#include <vector>

namespace engine
{
class GameObject;
}
class Unit;

/// One side of a battle: its units, its home end and wall, its direction of attack, its stance and
/// its controlled unit. Owned by the battle driver; lives for one battle.
///
/// This holds what the units read and write; the economy (gold, build queue), the formation and the
/// castle archers join it with the rest of the battle driver.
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

    /// A team at home end `castle` with wall `wall`, attacking toward `direction` (+1 or -1). The
    /// objects are the scene's and must outlive the team.
    Team(engine::GameObject* castle, engine::GameObject* wall, int direction);

    /// Pairs two teams (each becomes the other's enemy).
    void SetEnemy(Team* enemy);
    /// Takes a dead or removed unit off the team: out of `units`, its population freed, counted lost.
    /// A unit that is not on the team is ignored.
    void RemoveUnit(Unit* unit);
    /// Adds a unit that has just been put on the field, keeping `units` sorted by kind, and counts its
    /// military population (`includePopulation` also counts its population).
    void AddUnit(Unit* unit, bool includePopulation);
    /// The team's controlled unit (the player's for the friendly team), or null.
    Unit* UnitSelected() const { return unitSelected; }
    /// Sets the controlled unit: the previous one loses its star, the new one gets it.
    void SetUnitSelected(Unit* unit);
    /// The unit farthest forward (largest x times direction) among the living units; null when none.
    Unit* FindMostForwardUnit() const;
    /// Recomputes `mostForwardUnit`.
    void UpdateMostForwardUnit() { mostForwardUnit = FindMostForwardUnit(); }
    /// Reserves room for `capacity` units so that building and removing never allocate in a battle.
    void Reserve(int capacity) { units.reserve(static_cast<std::size_t>(capacity)); }

    engine::GameObject* castle = nullptr;   // the home end of the field (a screen edge)
    engine::GameObject* wall = nullptr;     // the wall in front of the castle
    std::vector<Unit*> units;               // every living unit, the statue included; sorted by kind
    int population = 0;                     // living units plus queued ones
    int militaryPopulation = 0;             // living units that are not miners
    int direction = 1;                      // +1 attacks toward +x, -1 toward -x
    Team* enemyTeam = nullptr;
    Stance stance = Stance::DEFEND;
    float timeOfStanceChange = 0.f;
    float lastProjectileLaunchTime = 0.f;   // game time one of the team's arrows or spears flew
    float lastTeamDamagedTime = 0.f;        // game time a unit of the team last took damage
    Unit* mostForwardUnit = nullptr;        // after the last step; null once there is a winner
    int unitsLost = 0;                      // units removed since construction
    Unit* unitSelected = nullptr;           // the controlled unit; see SetUnitSelected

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
    };
    int gold = 500;                         // treasury (GameUI::STARTING_GOLD); miners add their bags
    ActiveItemEffects activeItems;          // see ActiveItemEffects
};
