/*
 * Plays a team as a defender: Update holds the defending stance and, at most once per buying
 * period, asks NextPurchase which unit to queue. NextPurchase weighs fielded and queued units
 * against the miner target and the mix, and CanBuild bars kinds outside the team's list. Nothing
 * is chosen while the build queue holds anything, so purchases go one at a time.
 */
#include "endless_deads/NightArmyCommander.h"

#include "battle/GameUI.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}
} // namespace

NightArmyCommander::NightArmyCommander(Team& commanded) : team(commanded) {}

bool NightArmyCommander::CanBuild(UnitType type) const
{
    const std::vector<UnitType>& kinds = team.teamVariables.unitTypes;
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end() && Unit::GetUnitData(type);
}

UnitType NightArmyCommander::NextPurchase() const
{
    if (CanBuild(UnitType::MINER) &&
        team.NumberOfUnitsOfType(UnitType::MINER) + team.NumberInBuildQueue(UnitType::MINER) < MINERS)
        return UnitType::MINER;
    int soldiers = 0;
    for (const Share& share : MIX)
        soldiers += team.NumberOfUnitsOfType(share.type) + team.NumberInBuildQueue(share.type);
    UnitType best = UnitType::MINION;
    float bestShortfall = -1.f;
    for (const Share& share : MIX)
    {
        if (!CanBuild(share.type))
            continue;
        const int have = team.NumberOfUnitsOfType(share.type) + team.NumberInBuildQueue(share.type);
        // Shares are measured as if one more soldier stood. With none, ZOVUVAZI scores 0.3 × 1 − 0
        // = 0.3 and beats ARCHER's equal score by coming first; with one ZOVUVAZI the scores are
        // 0.6 − 1 = −0.4 and 0.6, so ARCHER follows.
        const float shortfall = share.fraction * static_cast<float>(soldiers + 1) - static_cast<float>(have);
        if (shortfall > bestShortfall)
        {
            bestShortfall = shortfall;
            best = share.type;
        }
    }
    return best;
}

void NightArmyCommander::Update()
{
    if (team.stance != Team::Stance::DEFEND)
        team.Defend();
    const float now = Now();
    if (now - lastBuyTime < BUY_PERIOD || !team.buildQueue.empty())
        return;
    // Stamped before the checks below, so a refused purchase also waits a full period before the
    // next try.
    lastBuyTime = now;
    const UnitType next = NextPurchase();
    if (next == UnitType::MINION)
        return;
    // Saving up for a dear kind is fine: the gold keeps coming while the line holds. Asking before it
    // can pay would only flash the refusal on the HUD.
    const Unit* data = Unit::GetUnitData(next);
    if (!data || data->GetCost(true) > team.gold ||
        team.population + data->population > GameUI::POPULATION_LIMIT)
        return;
    team.QueueUnit(next);
}
