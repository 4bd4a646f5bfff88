/*
 * Keeps a row of archers behind a team's castle wall and brings them forward according to how many
 * of the team's units are garrisoned. The constructor creates them all at once, each in its own
 * lane; Update then recounts the garrison and moves each archer's waypoint between a front and a
 * rear position. Every later use of a stored pointer first goes through IsOnTheWall, which
 * compares life numbers.
 */
#include "battle/CastleArchers.h"

#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/HealthBar.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/animation/Skeleton.h"
#include "platform/core/Log.h"
#include "units/BaseAIController.h"

#include <algorithm>

CastleArchers::CastleArchers(Team* owner) : team(owner)
{
    TORVANE_ASSERT(team != nullptr, "castle archers need a team");
    archers.reserve(NUM_CASTLE_ARCHERS);
    if (!Unit::GetUnitData(UnitType::ARCHER))
    {
        engine::LogWarning("No ARCHER template: the castle walls have no archers");
        return;
    }
    const float dir = static_cast<float>(team->direction);
    const float wallX = team->wall ? team->wall->GetTransform().Position().x : 0.f;
    for (int i = 0; i < NUM_CASTLE_ARCHERS; ++i)
    {
        Unit* archer = Unit::CreateUnit(UnitType::ARCHER);
        archer->Init(team);
        archers.push_back(archer);
        // Kept so that IsOnTheWall can tell whether the object still has the life it was given
        // here.
        archerLives[static_cast<std::size_t>(i)] = archer->LifeNumber();
        archer->Garrison();
        archer->MakeCastleArcher();
        if (archer->ai)
        {
            archer->ai->unitsInColumn = Formation::UNITS_PER_COLUMN;
            archer->ai->rowInFormation = i;
        }
        if (engine::Skeleton* skeleton = archer->GetSkeleton())
        {
            if (team->direction == -1 && !archer->enemySkin.empty())
                skeleton->SetSkin(archer->enemySkin);
            else if (!archer->skin.empty())
                skeleton->SetSkin(archer->skin);
        }
        archer->SetPosition({wallX - 3.f * dir, LaneY(i), 0.f});
        if (team->direction == 1)
        {
            if (engine::Skeleton* skeleton = archer->GetSkeleton())
                archer->SetSlotsFromCampaignData(*skeleton);
            // The battle driver names its friendly team only once the team is built, so Init could
            // not tell this archer's side: give it the friendly bar.
            if (HealthBar* bar = archer->GetHealthBar())
                bar->barColor = bar->goodColor;
        }
    }
}

float CastleArchers::LaneY(int i)
{
    // The half step centres each archer in its lane: with four archers the fractions of the
    // field's height would be 1/8, 3/8, 5/8 and 7/8.
    return GameUI::BATTLEFIELD_BOTTOM + (GameUI::BATTLEFIELD_TOP - GameUI::BATTLEFIELD_BOTTOM) *
                                            (static_cast<float>(i) + 0.5f) /
                                            static_cast<float>(NUM_CASTLE_ARCHERS);
}

void CastleArchers::Update()
{
    if (archers.empty())
        return;
    BattleServices& services = GetBattleServices();
    int sheltered = 0;
    for (const Unit* unit : team->units)
        if (unit->IsGarrisoned())
            ++sheltered;
    const bool isEnemyInNight = team->direction == -1 && services.IsEndlessDeadsMode();
    const int active = isEnemyInNight ? 0 : ActiveArchersFor(sheltered);
    const float dir = static_cast<float>(team->direction);
    const float wallX = team->wall ? team->wall->GetTransform().Position().x : 0.f;
    for (std::size_t i = 0; i < archers.size(); ++i)
    {
        if (!IsOnTheWall(i))
            continue;
        Unit* archer = archers[i];
        // Cheering or standing still skips only the controller's step; activation and waypoint
        // below are still set.
        if (!services.ShouldUnitCheer(*archer) && !services.ShouldUnitStandStill(*archer) && archer->ai)
            archer->ai->Update();
        const float y = LaneY(static_cast<int>(i));
        // Low indexes step up first: with two active, archers 0 and 1.
        const bool isActive = static_cast<int>(i) < active;
        archer->SetCastleArcherActivated(isActive);
        if (!archer->ai)
            continue;
        if (isActive)
        {
            const float frontX = wallX - dir;
            // Multiplying by direction puts "behind" on the team's own side: with the wall at 30
            // and direction -1, the front is 31 before the lane's offset, the rear 33, and 50 for
            // the enemy in a night.
            archer->ai->SetWaypoint({frontX + team->GetXOffsetFromY(frontX, y), y});
        }
        else
            archer->ai->SetWaypoint({wallX - (isEnemyInNight ? 20.f : 3.f) * dir, y});
    }
}

bool CastleArchers::IsOnTheWall(std::size_t i) const
{
    const Unit* archer = archers[i];
    return archer->LifeNumber() == archerLives[i] && !archer->IsDead();
}

// Archers that are dead or have another life number are left alone. Clearing the list makes later
// Update and Remove calls do nothing.
void CastleArchers::Remove()
{
    for (std::size_t i = 0; i < archers.size(); ++i)
        if (IsOnTheWall(i))
            archers[i]->RemoveWithoutKilling();
    archers.clear();
}
