#pragma once

#include "battle/Level.h"
#include "battle/UnitType.h"

#include <array>

class Team;

/// The computer's commander of the player's army on a Zaruduz Urizu night (the simulator and the
/// watched night): it keeps a few miners digging, then buys soldiers toward a mix that holds the
/// dead off (a shield wall of spearmen, archers behind it, swordsmen, a mage, a healer, a giant once
/// it can pay for one), and holds the line in front of the wall. It never attacks: the dead come
/// to it, and the night is won by lasting.
class NightArmyCommander final : public TeamCommander
{
public:
    /// A kind of the mix and its share of the soldiers.
    struct Share
    {
        UnitType type;
        float fraction;
    };
    /// The soldiers the commander aims for, in buying order of preference.
    static constexpr std::array<Share, 6> MIX = {{
        {UnitType::ZOVUVAZI, 0.3f},
        {UnitType::ARCHER, 0.3f},
        {UnitType::RURIDUZUZE, 0.2f},
        {UnitType::ZAVAZEZO, 0.08f},
        {UnitType::ZEZAZ, 0.07f},
        {UnitType::GIANT, 0.05f},
    }};
    /// Miners kept digging.
    static constexpr int MINERS = 4;
    /// Seconds between two buying decisions.
    static constexpr float BUY_PERIOD = 2.f;

    /// Commands `team` (not owned; outlives this), buying only kinds of the team's list.
    explicit NightArmyCommander(Team& team);

    /// One decision each frame: the stance, and (every `BUY_PERIOD` while nothing is queued) a unit.
    void Update() override;
    /// The kind to buy next, or MINION for none: miners first, then the kind furthest below its share.
    UnitType NextPurchase() const;

private:
    bool CanBuild(UnitType type) const;

    Team& team;
    float lastBuyTime = -BUY_PERIOD;
};
