#pragma once

#include <array>
#include <cstdint>
#include <vector>

class Team;
class Unit;

/// The four archers on top of a team's wall. They wait behind the wall and man its front as units
/// shelter behind it: one archer per three sheltered units (1 to 3: one; 10 or more: all four).
///
/// They are ordinary ARCHER units from the pool, made castle archers through
/// `Unit::MakeCastleArcher` and switched by `Unit::SetCastleArcherActivated`. They are not in the
/// team's `units` nor in any formation, count toward no population and get no unit id. Owned by the
/// team; the archers belong to their pool. An archer that has died (or whose object the pool has
/// handed out again) is no longer driven: the wall is one archer short for the rest of the battle.
class CastleArchers
{
public:
    /// Archers per team.
    static constexpr int NUM_CASTLE_ARCHERS = 4;

    /// Takes four ARCHERs from the pool and puts them behind `team`'s wall, archer 0 in the front
    /// lane. With no ARCHER template in the cache the wall stays unmanned (a warning is logged).
    /// Precondition: `team` has its wall and direction set.
    explicit CastleArchers(Team* team);

    /// Each physics step: counts the team's sheltered units, runs every archer's decision (unless the
    /// level makes it cheer or stand still) and sends the first ceil(sheltered / 3) to the wall's
    /// front, the rest behind it (far back for the enemy in a Zaruduz Urizu night, where they never
    /// man the wall). Allocates nothing.
    void Update();
    /// Takes every castle archer still on the wall off the field without killing it and empties the
    /// list.
    void Remove();
    /// Archer `i` is still the castle archer this manager made, alive. Precondition: i < archers.size().
    bool IsOnTheWall(std::size_t i) const;
    /// World y of archer `i`'s lane: the centre of the i-th of four strips from the front edge.
    static float LaneY(int i);
    /// How many archers man the wall with `shelteredUnits` units behind it: ceil(n / 3).
    static int ActiveArchersFor(int shelteredUnits) { return (shelteredUnits + 2) / 3; }

    std::vector<Unit*> archers;                                  // in lane order; not owned
    std::array<std::uint32_t, NUM_CASTLE_ARCHERS> archerLives{}; // each archer's life when made
    Team* team = nullptr;
};
