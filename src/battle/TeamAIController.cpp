/*
 * Makes one round of decisions for a computer-run team per Update: first at most one item cast,
 * then, where the level allows it, a purchase and at most one change of stance. The Should...
 * rules read the two armies, the walls, the statue and the level as they are at that moment; what
 * this class itself carries over is the item stock and the times of the last cast, purchase and
 * garrison. Orders go out through Team's own methods, the ones the player's side uses too.
 */
#include "battle/TeamAIController.h"

#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/core/Time.h"
#include "units/Spell.h"

#include <algorithm>
#include <cmath>

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

float XOf(const engine::GameObject* object)
{
    return object ? object->GetTransform().Position().x : 0.f;
}

int BuyPosition(UnitType type)
{
    const auto& order = Unit::buyOrder;
    const auto it = std::find(order.begin(), order.end(), type);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}

const Level* CurrentLevel()
{
    return GameUI::instance ? GameUI::instance->level : nullptr;
}

// False without a level, so the stance rules then go by the armies alone.
bool IsGoldRushOrNone()
{
    const Level* level = CurrentLevel();
    return level && (level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::GOLD_RUSH ||
                     level->goldDistrubtionType == Level::GOLD_DISTRIBUTION_TYPE::NONE);
}
} // namespace

TeamAIController::TeamAIController(Team& t) : team(t)
{
    // Buy walks this list from the front, so the sort sets what is bought first. Being stable, it
    // keeps kinds that share a position, such as those missing from buyOrder, in the order they
    // were listed.
    std::stable_sort(team.teamVariables.unitTypes.begin(), team.teamVariables.unitTypes.end(),
                     CompareUnitTypes);
}

bool TeamAIController::CompareUnitTypes(UnitType a, UnitType b)
{
    return BuyPosition(a) < BuyPosition(b);
}

void TeamAIController::Update()
{
    CastItems();
    const Level* level = CurrentLevel();
    // The player's side always has choices to make, so a commander standing in for the player (the
    // simulator, --player-ai) makes them in every kind of level. The enemy's commander acts only in
    // STANDARD levels: the other kinds command their enemy themselves.
    if (!level || (level->levelType != Level::LEVEL_TYPE::STANDARD && !team.IsFriendlyTeam()))
        return;
    // Buy stamps the time even when it queues nothing, so a poor team also waits two seconds
    // before it looks again.
    if (Now() - lastBuildUpdate > 2.f && team.buildQueue.empty())
        Buy();

    switch (team.stance)
    {
    case Team::Stance::DEFEND:
    case Team::Stance::ATTACK:
        // Shelter is tested first and wins over attacking. Leaving the garrison leads to DEFEND,
        // so an attack can follow at the next Update at the earliest.
        if (ShouldGarrison())
        {
            team.Garrison();
            lastGarrisonTime = Now();
        }
        else if (team.stance == Team::Stance::DEFEND && ShouldAttack())
            team.Attack();
        else if (team.stance == Team::Stance::ATTACK && ShouldDefend())
            team.Defend();
        break;
    case Team::Stance::GARRISON:
        if (ShouldUnGarrison())
            team.Defend();
        break;
    }
}

std::optional<ShopData::Item> TeamAIController::CastItems()
{
    // The stamp starts at -5, so at game time 0 the difference is already 5 and the first cast
    // need not wait.
    if (Now() - lastItemCastTime < ITEM_CAST_INTERVAL_SECONDS)
        return std::nullopt;
    for (const ShopData::Item item : ShopData::shopOrder)
    {
        int& stock = itemStock[static_cast<std::size_t>(item)];
        if (stock <= 0 || team.IsSpellActive(item) || !Spell::MayCast(item, team))
            continue;
        const Spell* model = Spell::GetTemplate(item);
        if (!model || !model->AiShouldCast(team) || !Spell::Cast(item, team))
            continue;
        // Paid only once Cast has succeeded; a refused item keeps its stock and the loop tries the
        // next one.
        stock -= 1;
        lastItemCastTime = Now();
        return item;
    }
    return std::nullopt;
}

// Queues the first kind below its target that the gold covers. With 300 gold and two kinds short
// at 500 and 200, the first is marked unaffordable and the second is queued. That mark also holds
// back the extra round below, so the team saves up instead.
void TeamAIController::Buy()
{
    bool hasQueued = false;
    bool wasAnyUnaffordable = false;
    for (UnitType kind : team.teamVariables.unitTypes)
    {
        if (team.NumberOfUnitsOfType(kind) >= Level::GetTeamAiBuildTargetForUnit(team, kind))
            continue;
        const Unit* data = Unit::GetUnitData(kind);
        if (data && team.gold >= data->cost)
        {
            team.QueueUnit(kind);
            hasQueued = true;
            break;
        }
        wasAnyUnaffordable = true;
    }
    // Every kind at its target: one more of each fighting kind.
    if (!hasQueued && !wasAnyUnaffordable)
        for (UnitType kind : team.teamVariables.unitTypes)
            if (kind != UnitType::MINER)
                team.QueueUnit(kind);
    lastBuildUpdate = Now();
}

float TeamAIController::BalanceOfPowersRatio() const
{
    const int theirs = team.enemyTeam ? team.enemyTeam->militaryPopulation : 0;
    // An enemy without an army gives 1, which passes the 0.8 and 0.7 tests for attacking and fails
    // the ones for falling back.
    return theirs == 0 ? 1.f : static_cast<float>(team.militaryPopulation) / static_cast<float>(theirs);
}

int TeamAIController::BalanceOfPowers() const
{
    return team.militaryPopulation - (team.enemyTeam ? team.enemyTeam->militaryPopulation : 0);
}

int TeamAIController::Giants() const
{
    return team.NumberOfUnitsOfType(UnitType::GIANT) + team.NumberOfUnitsOfType(UnitType::GIANT_BOSS);
}

bool TeamAIController::IsUnderFire() const
{
    const float now = Now();
    // Both stamps below start at 0, so in the first seconds they would look recent without a shot
    // fired; hence the ten-second wait.
    const float sinceLoad =
        GameUI::instance ? now - static_cast<float>(GameUI::instance->timeStartPlay) : now;
    return sinceLoad > 10.f && team.enemyTeam && now - team.enemyTeam->lastProjectileLaunchTime < 10.f &&
           now - team.lastTeamDamagedTime < 10.f;
}

float TeamAIController::FrontDistance() const
{
    const Unit* front = team.enemyTeam ? team.enemyTeam->mostForwardUnit : nullptr;
    // Infinity makes each "nearer than" test fail and each "farther than" test pass when there is
    // no front unit.
    return front ? std::fabs(front->Position().x - XOf(team.wall)) : INFINITY;
}

float TeamAIController::ArmyDistance() const
{
    return team.enemyTeam ? std::fabs(team.enemyTeam->AverageMilitaryPositionX() - XOf(team.wall)) : INFINITY;
}

bool TeamAIController::ShouldGarrison() const
{
    if (Giants() > 0)
        return false;
    if ((team.statue && team.statue->health < 300.f) || !team.enemyTeam || !team.enemyTeam->mostForwardUnit)
        return false;
    // Stands before the six-second wait, so a team with no army left shelters at once.
    if (team.enemyTeam->militaryPopulation > 0 && team.militaryPopulation == 0 && FrontDistance() < 16.f)
        return true;
    if (team.stance != Team::Stance::GARRISON && Now() - lastGarrisonTime < 6.f)
        return false;
    if (IsUnderFire() && ArmyDistance() < 30.f && BalanceOfPowersRatio() < 0.6f)
        return true;
    // Needs a gap of at least four: 4 against 8 shelters, 5 against 8 does not.
    return ArmyDistance() < 16.f && BalanceOfPowers() < -3;
}

bool TeamAIController::ShouldUnGarrison() const
{
    if (Giants() > 0)
        return true;
    if ((team.statue && team.statue->health < 300.f) || !team.enemyTeam || !team.enemyTeam->mostForwardUnit)
        return true;
    // Higher than the 0.6 that sends the team in, so a ratio hovering there does not flip the
    // stance back and forth.
    if (IsUnderFire())
        return BalanceOfPowersRatio() > 0.65f;
    if (FrontDistance() > 20.f)
        return true;
    return team.militaryPopulation > 0 && BalanceOfPowers() > -1;
}

bool TeamAIController::ShouldAttack() const
{
    if (IsGoldRushOrNone() || Giants() > 0)
        return true;
    if (IsUnderFire())
        return BalanceOfPowersRatio() > 0.7f;
    // With a target of 10 the attack starts at 10, while ShouldDefend calls it off below 6; in
    // between, the army's size does not change the stance.
    return team.militaryPopulation >= team.teamVariables.aiAttackMilitaryPopulationTarget &&
           BalanceOfPowersRatio() > 0.8f;
}

bool TeamAIController::ShouldDefend() const
{
    if (IsGoldRushOrNone() || Giants() > 0)
        return false;
    if (IsUnderFire())
        return BalanceOfPowersRatio() < 0.3f;
    return 0.6f * static_cast<float>(team.teamVariables.aiAttackMilitaryPopulationTarget) >
               static_cast<float>(team.militaryPopulation) ||
           BalanceOfPowersRatio() < 0.8f;
}
