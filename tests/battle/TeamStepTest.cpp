/*
 * Exercises what a team does on each step and on each stance command: driving controllers,
 * tracking the front, re-forming the army and advancing the build queue. Tests place units by
 * hand, then either call `Update` directly for a single step or run the game clock when timers
 * matter. Who was driven is seen through the counting controller of the fixture archer, and level
 * rules are switched on the shared `services` object. Two tests also count heap allocations, which
 * requires warming up the teams and pausing the recording before the count starts.
 */
#include "AllocationCounter.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/ui/UiRect.h"
#include "TeamTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Type = UnitType;
using Stance = Team::Stance;

// The cast is unchecked, so pass only units whose controller is a `CountingController`, which here
// means the fixture archers.
int DecisionsOf(const Unit* unit)
{
    return static_cast<const CountingController*>(unit->ai)->decisions;
}
} // namespace

class TeamStep : public TeamTest
{
};

TEST_F(TeamStep, AStanceAlreadyHeldIsNotReentered)
{
    MakeTeams();
    struct Case
    {
        Stance from;
        // A pointer to the member function lets one loop issue all three commands. It returns
        // whether the stance really changed.
        bool (Team::*command)();
        Stance to;
        bool isChange;
    };
    const Case cases[] = {
        {Stance::DEFEND, &Team::Defend, Stance::DEFEND, false},
        {Stance::DEFEND, &Team::Attack, Stance::ATTACK, true},
        {Stance::ATTACK, &Team::Attack, Stance::ATTACK, false},
        {Stance::ATTACK, &Team::Garrison, Stance::GARRISON, true},
        {Stance::GARRISON, &Team::Garrison, Stance::GARRISON, false},
        {Stance::GARRISON, &Team::Defend, Stance::DEFEND, true},
    };
    for (const Case& c : cases)
    {
        // Packs both stances into one label, so values 1 and 2 read as 12 in a failure message.
        SCOPED_TRACE(static_cast<int>(c.from) * 10 + static_cast<int>(c.to));
        Team& team = Friendly();
        // The stance is written directly, bypassing the commands, so each row starts clean. The
        // stamps are set to -1, a time the game clock does not produce, so any value from 0 up
        // proves that the command wrote them.
        team.stance = c.from;
        team.timeOfStanceChange = -1.f;
        team.lastFormationUpdate = -1.f;
        EXPECT_EQ((team.*c.command)(), c.isChange);
        EXPECT_EQ(team.stance, c.to);
        // a change stamps the time and re-forms the army at once; a repeat touches neither
        EXPECT_EQ(team.timeOfStanceChange >= 0.f, c.isChange);
        EXPECT_EQ(team.lastFormationUpdate >= 0.f, c.isChange);
    }
}

// Follows the enemy's average position through the loss of its last soldier, and the attacker's
// response to it.
TEST_F(TeamStep, ATeamWithoutMilitaryUnitsReportsItsWallAndTheAttackerMarchesOnIt)
{
    MakeTeams();
    Unit* enemySwordsman = Enemy().BuildUnit(Type::RURIDUZUZE, true);
    Enemy().BuildUnit(Type::MINER, true); // miners are not military
    // Were the miner near the castle included, the average would lie far from 6. The tolerance of
    // 0.5 covers movement during the short run.
    enemySwordsman->SetPosition({6.f, MIDDLE_Y, 0.f});
    Unit* friendlySwordsman = Friendly().BuildUnit(Type::RURIDUZUZE, true);
    Friendly().Attack();
    RunGameSeconds(0.05f);
    EXPECT_NEAR(Enemy().AverageMilitaryPositionX(), enemySwordsman->Position().x, 0.5f);

    // The miner is still alive, so it is the lack of soldiers and not of units that makes the team
    // report its wall. The reported position jumps from about 6 to 15.
    enemySwordsman->Kill(false, 1, false);
    RunGameSeconds(0.05f);
    EXPECT_FLOAT_EQ(Enemy().AverageMilitaryPositionX(), ENEMY_WALL_X);
    // the goal jumped by more than 2, so the attacker re-formed on the enemy wall at once
    EXPECT_NEAR(Friendly().lastAttackX, ENEMY_WALL_X, 1e-4f);
    // The soldier's own waypoint lies half a unit beyond the goal, 15 + 0.5 = 15.5.
    EXPECT_NEAR(friendlySwordsman->ai->waypoint.x, ENEMY_WALL_X + 0.5f, 1e-4f);
}

TEST_F(TeamStep, GoldRushHoldsTenBehindMidFieldBetweenTheStatues)
{
    services.isGoldRush = true;
    MakeTeams();
    // statues at -18 and 18: mid-field 0
    EXPECT_FLOAT_EQ(Friendly().GetDefendPositionX(), -10.f);
    EXPECT_FLOAT_EQ(Enemy().GetDefendPositionX(), 10.f);
    // The mode is consulted on each call, so the same teams switch at once to holding 15 in from
    // their own edge: -20 + 15 = -5 and 20 - 15 = 5.
    services.isGoldRush = false;
    EXPECT_FLOAT_EQ(Friendly().GetDefendPositionX(), LEFT_EDGE_X + 15.f);
    EXPECT_FLOAT_EQ(Enemy().GetDefendPositionX(), RIGHT_EDGE_X - 15.f);
}

TEST_F(TeamStep, ControllersDecideForEveryUnitButThePlayersAndThoseTheLevelHolds)
{
    MakeTeams();
    Unit* driven = Friendly().BuildUnit(Type::ARCHER, true);
    Unit* player = Friendly().BuildUnit(Type::ARCHER, true);
    Unit* cheering = Friendly().BuildUnit(Type::ARCHER, true);
    Unit* still = Friendly().BuildUnit(Type::ARCHER, true);
    services.playerUnit = player;
    services.cheeringUnit = cheering;
    services.standingStillUnit = still;
    RunGameSeconds(0.2f);
    // The freely driven archer serves as the reference: its count shows that steps did run, so the
    // zeros of the other three mean they were skipped.
    const int steps = DecisionsOf(driven);
    EXPECT_GT(steps, 5);
    EXPECT_EQ(DecisionsOf(player), 0);
    EXPECT_EQ(DecisionsOf(cheering), 0);
    EXPECT_EQ(DecisionsOf(still), 0);

    // Once there is a winner nobody is driven any more, so the count must stay where it was, and
    // the front unit is cleared.
    services.hasWinner = true;
    RunGameSeconds(0.2f);
    EXPECT_EQ(DecisionsOf(driven), steps);
    EXPECT_EQ(Friendly().mostForwardUnit, nullptr);
}

TEST_F(TeamStep, TheMostForwardUnitIsTheOneFarthestTowardTheEnemy)
{
    MakeTeams();
    Unit* back = Friendly().BuildUnit(Type::ARCHER, true);
    Unit* front = Friendly().BuildUnit(Type::ARCHER, true);
    Unit* enemyFront = Enemy().BuildUnit(Type::ARCHER, true);
    back->SetPosition({-10.f, MIDDLE_Y, 0.f});
    front->SetPosition({0.f, MIDDLE_Y, 0.f});
    enemyFront->SetPosition({1.f, MIDDLE_Y, 0.f});
    // One direct update per team, without running the clock, compares the units at the positions
    // just set. Forward means larger x for the friendly team and smaller x for the enemy.
    Friendly().Update();
    Enemy().Update();
    EXPECT_EQ(Friendly().mostForwardUnit, front);
    EXPECT_EQ(Enemy().mostForwardUnit, enemyFront); // x 1 beats the enemy statue at 18
}

TEST_F(TeamStep, TheArmyReformsPeriodicallyWithinOneToSixSeconds)
{
    MakeTeams();
    Friendly().BuildUnit(Type::ARCHER, true);
    const float firstPass = Friendly().lastFormationUpdate;
    RunGameSeconds(1.5f);
    const float secondPass = Friendly().lastFormationUpdate;
    EXPECT_GT(secondPass, firstPass);
    EXPECT_GE(Friendly().nextFormationUpdateDelay, 1.f);
    EXPECT_LE(Friendly().nextFormationUpdateDelay, 6.f);
    // The delay is at most 6 seconds, so 6.1 is enough for another pass whichever delay was drawn.
    RunGameSeconds(6.1f);
    EXPECT_GT(Friendly().lastFormationUpdate, secondPass);
}

TEST_F(TeamStep, TheStepAndTheFormationUpkeepAllocateNothingWithFortyUnits)
{
    MakeTeams();
    const Type mix[] = {Type::RURIDUZUZE, Type::ZOVUVAZI, Type::ARCHER,
                        Type::MINER,      Type::GIANT,    Type::RURIDUZUZE_GENERAL};
    for (int i = 0; i < 40; ++i)
        Friendly().BuildUnit(mix[i % 6], true);
    for (int i = 0; i < 20; ++i)
        Enemy().BuildUnit(mix[i % 6], true);
    Friendly().gold = 100000;
    Friendly().QueueUnit(Type::MINER);
    RunGameSeconds(0.5f); // warm
    // Recording is paused during the count so that the fixture's own bookkeeping does not add to
    // it.
    services.isRecording = false;

    alloc_counter::Start();
    for (int i = 0; i < 200; ++i)
    {
        Friendly().Update();
        Enemy().Update();
        if (i % 50 == 0)
        {
            // Each of the three commands is a real change, since the round starts and ends in
            // DEFEND. They run at steps 0, 50, 100 and 150, so re-forming the army is counted
            // twelve times.
            Friendly().Attack();
            Friendly().Garrison();
            Friendly().Defend();
        }
    }
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    services.isRecording = true;
    EXPECT_TRUE(Friendly().buildQueue.empty()) << "the queued miner was built during the count";
}

TEST_F(TeamStep, ConstructionHidesTheGoldDropOffMarkerAndPutsTheWallsPicturesOnTheStage)
{
    MakeTeams();
    // A separate wall with a picture and a marker below it, given to a third team built directly
    // in this test.
    engine::GameObject* wall = engine::GameObject::Create("Wall");
    wall->GetTransform().SetPosition({-10.f, -3.f, 0.f});
    engine::GameObject* stones = engine::GameObject::Create("Stones", wall);
    stones->GetTransform().SetPosition({-10.f, -3.5f, 0.f});
    auto* picture = stones->AddComponent<engine::ShapeRenderer>();
    picture->sortingLayer = engine::SortingLayers::BACKGROUND;
    engine::GameObject* marker = engine::GameObject::Create("DropOffGoldCanvas", wall);
    marker->AddComponent<engine::UiCanvas>();

    // Facing 1 with no statue: construction has to cope with a null one.
    Team team(gameUI->screenEdgeLeft, wall, 1, nullptr, TeamVariables{});
    EXPECT_EQ(team.dropOffGoldCanvas, marker);
    EXPECT_FALSE(marker->IsActiveSelf());
    EXPECT_EQ(picture->sortingLayer, engine::SortingLayers::STAGE);
    // The picture's depth is taken from its height, so z goes from 0 to -3.5.
    EXPECT_FLOAT_EQ(stones->GetTransform().Position().z, -3.5f);
    // The team has no soldiers, so it reports the x of its wall.
    EXPECT_FLOAT_EQ(team.AverageMilitaryPositionX(), -10.f);
    team.castleArchers->Remove(); // the team goes before the scene does
}

TEST_F(TeamStep, UnitsBuiltInTheMiddleOfABattleAllocateNothingOnceTheirPoolsAreWarm)
{
    MakeTeams();
    const Type mix[] = {Type::RURIDUZUZE, Type::ZOVUVAZI, Type::ARCHER, Type::MINER, Type::GIANT};
    // Ten units from five kinds leave two of each in the pools. The second batch asks for the same
    // mix, so no pool has to grow during the count. This list grows before the count starts.
    std::vector<Unit*> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(Friendly().BuildUnit(mix[i % 5], true));
    RunGameSeconds(0.5f);
    for (Unit* unit : first)
        unit->RemoveWithoutKilling(); // back to their pools, controllers and all
    RunGameSeconds(0.1f);
    services.isRecording = false;

    // The next lives reuse the pooled objects, and their controllers the memory of the last ones.
    alloc_counter::Start();
    for (int i = 0; i < 10; ++i)
        ASSERT_NE(Friendly().BuildUnit(mix[i % 5], true), nullptr);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    services.isRecording = true;
}
