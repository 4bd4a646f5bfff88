#include "battle/Formation.h"

#include "battle/Team.h"

#include <algorithm>
#include <utility>

// Slots run down a column first: slot j is in lane j mod 4 and column j div 4. Moving a unit "one
// column back in its lane" is therefore a step of +4 in the list, which is why both Add and Remove
// walk the list in steps of UNITS_PER_COLUMN.

namespace
{
/// Position of a kind in the front-to-back kind order; -1 for a kind not listed (it sorts first).
int KindOrder(UnitType type)
{
    const auto& order = Unit::formationOrder;
    const auto it = std::find(order.begin(), order.end(), type);
    return it == order.end() ? -1 : static_cast<int>(it - order.begin());
}
} // namespace

void Formation::Add(Unit* unit)
{
    units.push_back(unit);
    const int n = static_cast<int>(units.size());
    const int k = KindOrder(unit->type);
    int i = 0;
    while (i < n && KindOrder(units[static_cast<std::size_t>(i)]->type) <= k)
        ++i;
    if (i >= n)
        return;
    Unit* carried = units[static_cast<std::size_t>(i)];
    units[static_cast<std::size_t>(i)] = unit;
    while (true)
    {
        i = std::min(i + UNITS_PER_COLUMN, n - 1);
        if (i < n - 1)
            std::swap(carried, units[static_cast<std::size_t>(i)]);
        else
        {
            units[static_cast<std::size_t>(n - 1)] = carried;
            return;
        }
    }
}

void Formation::Remove(Unit* unit)
{
    const auto it = std::find(units.begin(), units.end(), unit);
    if (it == units.end())
        return;
    std::size_t i = static_cast<std::size_t>(it - units.begin());
    while (i + UNITS_PER_COLUMN < units.size())
    {
        units[i] = units[i + UNITS_PER_COLUMN];
        i += UNITS_PER_COLUMN;
    }
    units.erase(units.begin() + static_cast<std::ptrdiff_t>(i));
}

void Formation::Update()
{
    const std::size_t count = units.size();
    for (std::size_t r = 0; r < UNITS_PER_COLUMN; ++r)
        for (std::size_t s = r; s + UNITS_PER_COLUMN < count; s += UNITS_PER_COLUMN)
        {
            Unit* front = units[s];
            Unit* back = units[s + UNITS_PER_COLUMN];
            if (!front || !back)
                continue;
            const float dir = front->team ? static_cast<float>(front->team->direction) : 1.f;
            if (front->Position().x * dir < back->Position().x * dir)
                std::swap(units[s], units[s + UNITS_PER_COLUMN]);
        }
}

bool Formation::Contains(const Unit* unit) const
{
    return std::find(units.begin(), units.end(), unit) != units.end();
}
