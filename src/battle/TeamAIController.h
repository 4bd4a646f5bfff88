#pragma once

#include "battle/Level.h"
#include "battle/UnitType.h"

class Team;

/// The computer's commander of a team in an ordinary battle: it buys units from the team's list up
/// to the level's targets (the dearest kinds first), and moves the team between garrison, defence
/// and attack by comparing the two armies, how near the enemy is to its wall and whether it is
/// under fire. It acts only in STANDARD levels; scripted levels command their enemy themselves.
class TeamAIController final : public TeamCommander
{
public:
    /// Commands `team` (not owned; outlives this). Sorts the team's buildable kinds into buying order.
    explicit TeamAIController(Team& team);

    /// One decision: buying (at most every 2 s while nothing is queued) and the stance.
    void Update() override;

    // the rules (each reads the battle as it is now)
    bool ShouldGarrison() const;
    bool ShouldUnGarrison() const;
    bool ShouldAttack() const;
    bool ShouldDefend() const;
    /// This team's military population over the enemy's (1 when the enemy has none).
    float BalanceOfPowersRatio() const;
    /// This team's military population minus the enemy's.
    int BalanceOfPowers() const;
    /// Buying order: `a` comes before `b` in Unit::buyOrder (kinds not in it first).
    static bool CompareUnitTypes(UnitType a, UnitType b);

    // live state
    float lastGarrisonTime = 0.f; // game time of the last garrison order
    float lastBuildUpdate = 0.f;  // game time of the last buying decision

private:
    void Buy();
    int Giants() const;
    bool IsUnderFire() const;
    float FrontDistance() const; // the enemy's most forward unit to this team's wall
    float ArmyDistance() const;  // the enemy army's average to this team's wall

    Team& team;
};
