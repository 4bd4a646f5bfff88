#include "battle/Team.h"

#include "battle/Unit.h"

#include <algorithm>

Team::Team(engine::GameObject* castleObject, engine::GameObject* wallObject, int attackDirection)
    : castle(castleObject), wall(wallObject), direction(attackDirection)
{
}

void Team::SetEnemy(Team* enemy)
{
    enemyTeam = enemy;
    if (enemy)
        enemy->enemyTeam = this;
}

void Team::RemoveUnit(Unit* unit)
{
    const auto it = std::find(units.begin(), units.end(), unit);
    if (it == units.end())
        return;
    units.erase(it);
    population -= unit->population;
    if (unit->type != UnitType::MINER)
        militaryPopulation -= unit->population;
    unitsLost += 1;
}

void Team::AddUnit(Unit* unit, bool includePopulation)
{
    // Sorted by kind, new units after the ones of the same kind already there.
    const auto at = std::upper_bound(units.begin(), units.end(), unit,
                                     [](const Unit* a, const Unit* b) { return a->type < b->type; });
    units.insert(at, unit);
    if (includePopulation)
        population += unit->population;
    if (unit->type != UnitType::MINER)
        militaryPopulation += unit->population;
}

void Team::SetUnitSelected(Unit* unit)
{
    if (unitSelected)
        unitSelected->SetStar(false);
    unitSelected = unit;
    if (unitSelected)
        unitSelected->SetStar(true);
}

Unit* Team::FindMostForwardUnit() const
{
    Unit* best = nullptr;
    for (Unit* u : units)
        if (!best || u->Position().x * static_cast<float>(direction) > best->Position().x * static_cast<float>(direction))
            best = u;
    return best;
}
