#pragma once

#include "battle/Level.h"
#include "battle/UnitType.h"
#include "economy/ShopData.h"

#include <array>
#include <optional>

class Team;

/// The computer's commander of a team in an ordinary battle: it buys units from the team's list up
/// to the level's targets (the dearest kinds first), and moves the team between garrison, defence
/// and attack by comparing the two armies, how near the enemy is to its wall and whether it is
/// under fire. An enemy's commander acts only in STANDARD levels (scripted levels command their enemy
/// themselves); a commander of the player's side, standing in for the player, acts in every kind.
///
/// It may also hold battle items (`itemStock`, none unless given: the simulator's --items). It casts
/// them by one rule, in every kind of level: at most one item every `ITEM_CAST_INTERVAL_SECONDS`, the
/// first in shop order that it still holds, that is not already running for its team, that may be
/// cast now (`Spell::MayCast`) and whose template says the moment is right (`Spell::AiShouldCast`).
class TeamAIController final : public TeamCommander
{
public:
    /// Commands `team` (not owned; outlives this). Sorts the team's buildable kinds into buying order.
    explicit TeamAIController(Team& team);

    /// Seconds between two item casts.
    static constexpr float ITEM_CAST_INTERVAL_SECONDS = 5.f;

    /// One decision: an item cast (see the class comment), then (see the class comment for where)
    /// buying (at most every 2 s while nothing is queued) and the stance.
    void Update() override;
    /// The item cast of a decision: casts one item when the rule allows; returns it, or null.
    std::optional<ShopData::Item> CastItems();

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
    std::array<int, ShopData::ITEM_COUNT> itemStock{}; // battle items it may still cast, by item
    float lastItemCastTime = -ITEM_CAST_INTERVAL_SECONDS; // game time of the last item cast

private:
    void Buy();
    int Giants() const;
    bool IsUnderFire() const;
    float FrontDistance() const; // the enemy's most forward unit to this team's wall
    float ArmyDistance() const;  // the enemy army's average to this team's wall

    Team& team;
};
