#pragma once

#include "battle/Unit.h"

#include <array>
#include <vector>

/// One role group of a team's army standing as a block: a grid of columns of up to four units, slot j
/// in lane (row) j mod 4 and column j div 4, column 0 at the group's front. Kinds earlier in
/// `Unit::formationOrder` take the front columns. The team owns one formation per group and places
/// the groups one behind the other (`Team::MoveInFormation`).
///
/// The list holds no empty slots between operations. Not owning: the units belong to their pools.
class Formation
{
public:
    using Group = FormationGroup;

    // class-wide values
    /// Lanes per column.
    static constexpr int UNITS_PER_COLUMN = 4;
    /// World x per column by which the next group stands behind the one in front.
    static constexpr float ROW_GAP = 0.9f;
    /// Forward slant (world x) of a position on the back edge of the depth band; 0 on the front edge.
    static constexpr float BOTTOM_X_OFFSET = 1.f;
    /// Number of groups.
    static constexpr int GROUP_COUNT = 6;
    /// Front-to-back order of the groups.
    static constexpr std::array<Group, GROUP_COUNT> formationOrder = {
        Group::GENERALS, Group::GIANTS, Group::MEELEE, Group::CASTERS, Group::ARCHERS, Group::MINERS,
    };

    /// An empty group with room for `capacity` units before its list grows.
    explicit Formation(int capacity = 64) { units.reserve(static_cast<std::size_t>(capacity)); }

    /// Adds `unit` by its kind's place in `Unit::formationOrder`: it takes the first slot held by a
    /// later kind, and each unit it displaces moves one column back in its lane (the last one carried
    /// takes the final slot). Precondition: `unit` is not in the group already.
    void Add(Unit* unit);
    /// Takes `unit` out and closes its lane up: each unit behind it in the lane moves one column
    /// forward, then the one empty slot is deleted. A unit not in the group is ignored.
    void Remove(Unit* unit);
    /// The per-step lane sort: in each lane, a unit standing in front of the one a column ahead of it
    /// swaps with it (one pass, so an overtaker moves up one column per step). Allocates nothing.
    void Update();
    /// Columns of the group: ceil(count / UNITS_PER_COLUMN).
    int FormationCols() const
    {
        return (static_cast<int>(units.size()) + UNITS_PER_COLUMN - 1) / UNITS_PER_COLUMN;
    }
    /// True when `unit` is in the group.
    bool Contains(const Unit* unit) const;

    std::vector<Unit*> units; // the members in slot order
};
