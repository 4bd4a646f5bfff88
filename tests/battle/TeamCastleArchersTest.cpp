/*
 * Checks the archers that man a castle wall while units shelter behind it. MakeTeams gives each
 * team four of them from the shared archer pool, kept apart from the army and its counts. The
 * tests garrison or build units, call `castleArchers->Update()` themselves and read which archers
 * are activated and where their waypoints lie. Calling it directly keeps the units where they were
 * put, as no game time passes; the tests about stepping run the game clock instead. The last two
 * cover handing archers back to the pool and an archer object that the pool has given to the army.
 */
#include "battle/AssetCache.h"
#include "platform/core/ObjectPool.h"
#include "TeamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Type = UnitType;
constexpr float TOP = GameUI::BATTLEFIELD_TOP;
constexpr float BOTTOM = GameUI::BATTLEFIELD_BOTTOM;

// For units that are TestArchers only: the cast yields null for any other kind, and the result is
// dereferenced at once.
const TestArcher& AsArcher(const Unit* unit)
{
    return *dynamic_cast<const TestArcher*>(unit);
}
} // namespace

class CastleArcherRules : public TeamTest
{
};

TEST_F(CastleArcherRules, FourPooledArchersWaitBehindEachWallOutsideTheArmy)
{
    MakeTeams();
    // Four for each of the two teams.
    EXPECT_EQ(AssetCache::GetUnitPool(Type::ARCHER)->ActiveCount(), 8u);
    for (const Team* team : {&Friendly(), &Enemy()})
    {
        const float dir = static_cast<float>(team->direction);
        const float wallX = team->wall->GetTransform().Position().x;
        ASSERT_EQ(team->castleArchers->archers.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            const Unit* archer = team->castleArchers->archers[static_cast<std::size_t>(i)];
            EXPECT_EQ(archer->type, Type::ARCHER);
            EXPECT_TRUE(AsArcher(archer).isCastleArcher);
            EXPECT_TRUE(archer->isGarrisoned);
            EXPECT_EQ(archer->team, team);
            EXPECT_EQ(archer->id, -1);
            EXPECT_EQ(archer->ai->rowInFormation, i);
            EXPECT_EQ(archer->ai->unitsInColumn, 4);
            // Behind the wall depends on the side: with direction 1 the archers wait at wallX - 3,
            // with -1 at wallX + 3.
            EXPECT_FLOAT_EQ(archer->Position().x, wallX - 3.f * dir);
            // Each archer stands in the middle of a quarter of the field's height, at 1/8, 3/8,
            // 5/8 and 7/8 of the way up from the bottom.
            EXPECT_NEAR(archer->Position().y, BOTTOM + (TOP - BOTTOM) * (i + 0.5f) / 4.f, 1e-5f);
            EXPECT_EQ(std::count(team->units.begin(), team->units.end(), archer), 0);
        }
        EXPECT_EQ(team->population, 0);
        EXPECT_EQ(team->militaryPopulation, 0);
        for (const auto& formation : team->formations)
            EXPECT_TRUE(formation.units.empty());
    }
    // archer 0 stands in the front lane
    EXPECT_LT(Friendly().castleArchers->archers[0]->Position().y,
              Friendly().castleArchers->archers[3]->Position().y);
}

TEST_F(CastleArcherRules, OneArcherMansTheWallPerThreeShelteredUnits)
{
    MakeTeams();
    ASSERT_TRUE(Friendly().Garrison());
    struct Case
    {
        int sheltered;
        int active;
    };
    // The number sheltered divided by three, rounded up and held at four: 4 units give 2 archers,
    // 10 give 4, and 13 would give 5 but stay at 4.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {7, 3}, {9, 3}, {10, 4}, {13, 4}};
    int built = 0;
    const float wallX = FRIENDLY_WALL_X;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sheltered);
        // Builds only the units still lacking, so the cases have to stand in rising order of
        // `sheltered`.
        for (; built < c.sheltered; ++built)
            Friendly().BuildUnit(Type::MINER, true); // built by the castle, behind the wall
        Friendly().castleArchers->Update();
        for (int i = 0; i < 4; ++i)
        {
            const Unit* archer = Friendly().castleArchers->archers[static_cast<std::size_t>(i)];
            const bool isActive = i < c.active;
            EXPECT_EQ(AsArcher(archer).isCastleArcherActivated, isActive) << i;
            const float y = CastleArchers::LaneY(i);
            // An active archer goes to 1 behind the wall, shifted by the slant of its lane; the
            // others wait 3 behind it without that shift.
            const float expectedX = isActive ? wallX - 1.f + Friendly().GetXOffsetFromY(0.f, y) : wallX - 3.f;
            EXPECT_NEAR(archer->ai->waypoint.x, expectedX, 1e-4f) << i;
            EXPECT_FLOAT_EQ(archer->ai->waypoint.y, y);
        }
    }
}

// Each miner fails one condition: the first has the order but stands in front of the wall, the
// second is behind it without the order. Counting either would make one sheltered unit and call
// archer 0.
TEST_F(CastleArcherRules, UnitsInFrontOfTheWallOrWithoutAGarrisonOrderDoNotCount)
{
    MakeTeams();
    Unit* outside = Friendly().BuildUnit(Type::MINER, true);
    Unit* unordered = Friendly().BuildUnit(Type::MINER, true);
    Friendly().Garrison();
    outside->SetPosition({0.f, -3.f, 0.f});
    unordered->UnGarrison();
    Friendly().castleArchers->Update();
    EXPECT_FALSE(AsArcher(Friendly().castleArchers->archers[0]).isCastleArcherActivated);
}

TEST_F(CastleArcherRules, InANightTheEnemyArchersNeverManTheWallAndWaitFarBack)
{
    services.isEndlessDeads = true;
    MakeTeams();
    Enemy().Garrison();
    Friendly().Garrison();
    // Ten sheltered units are enough for all four archers, so only the night can keep the enemy's
    // wall empty. The friendly side, built alike, shows that the count is right.
    for (int i = 0; i < 10; ++i)
    {
        Enemy().BuildUnit(Type::MINER, true);
        Friendly().BuildUnit(Type::MINER, true);
    }
    Enemy().castleArchers->Update();
    Friendly().castleArchers->Update();
    for (const Unit* archer : Enemy().castleArchers->archers)
    {
        EXPECT_FALSE(AsArcher(archer).isCastleArcherActivated);
        EXPECT_FLOAT_EQ(archer->ai->waypoint.x, ENEMY_WALL_X + 20.f);
    }
    for (const Unit* archer : Friendly().castleArchers->archers)
        EXPECT_TRUE(AsArcher(archer).isCastleArcherActivated);
}

TEST_F(CastleArcherRules, ArchersDecideEachStepUnlessTheLevelHoldsThem)
{
    MakeTeams();
    Unit* held = Friendly().castleArchers->archers[2];
    services.standingStillUnit = held;
    RunGameSeconds(0.1f);
    for (const Unit* archer : Friendly().castleArchers->archers)
    {
        const int decisions = static_cast<const CountingController*>(archer->ai)->decisions;
        if (archer == held)
            EXPECT_EQ(decisions, 0);
        else
            EXPECT_GE(decisions, 4);
    }
}

TEST_F(CastleArcherRules, RemovingThemPutsThemBackInThePoolWithoutTouchingTheTeam)
{
    MakeTeams();
    const int lost = Friendly().unitsLost;
    Friendly().castleArchers->Remove();
    EXPECT_TRUE(Friendly().castleArchers->archers.empty());
    // Of the eight taken from the pool, the enemy's four remain in use.
    EXPECT_EQ(AssetCache::GetUnitPool(Type::ARCHER)->ActiveCount(), 4u);
    EXPECT_EQ(Friendly().unitsLost, lost);
    RunGameSeconds(0.1f); // an empty wall steps quietly
}

TEST_F(CastleArcherRules, AFallenArcherIsNoLongerDrivenEvenWhenThePoolHandsItOutAgain)
{
    MakeTeams();
    Friendly().Garrison();
    // Twelve miners call for all four archers, so the first place would be manned if the fallen
    // archer still held it.
    for (int i = 0; i < 12; ++i)
        Friendly().BuildUnit(Type::MINER, true);
    Unit* fallen = Friendly().castleArchers->archers[0];
    fallen->Kill(false, 1, false);
    fallen->Remove(); // back in the pool
    Friendly().Defend();
    Unit* recruit = Friendly().BuildUnit(Type::ARCHER, true);
    // The rest of the test means something only if the recruit is the very object that the wall's
    // list once held.
    ASSERT_EQ(recruit, fallen) << "the pool should hand the same object out again";
    Friendly().Garrison();
    // Read after the garrison order and before Update, which would replace it with a post at the
    // wall if it still drove this object.
    const engine::Vec2 formationWaypoint = recruit->ai->waypoint;

    Friendly().castleArchers->Update();
    EXPECT_FALSE(AsArcher(recruit).isCastleArcherActivated);
    EXPECT_FLOAT_EQ(recruit->ai->waypoint.x, formationWaypoint.x);
    EXPECT_EQ(static_cast<const CountingController*>(recruit->ai)->decisions, 0);
    // The other places go on working; only the fallen archer's is given up.
    EXPECT_TRUE(AsArcher(Friendly().castleArchers->archers[1]).isCastleArcherActivated);

    // Remove has to pass over the place whose object now serves in the army, or it would send a
    // living recruit back to the pool.
    Friendly().castleArchers->Remove();
    EXPECT_TRUE(recruit->Object().IsActiveSelf()); // the recruit stays in the army
    EXPECT_EQ(std::count(Friendly().units.begin(), Friendly().units.end(), recruit), 1);
}
