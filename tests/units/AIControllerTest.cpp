/*
 * Puts units of both teams on a battlefield and checks what their controllers decide: whom to
 * target, where to stand, when to run home or raise the guard, and when to strike. Some tests call
 * a controller method directly to see a single decision; others let the battle run and judge by
 * positions and health. Distances run along x and are multiplied by the team's direction, so one
 * comparison serves both sides. The battle, its unit pool and the service settings last through a
 * whole test, so looping tests remove their units and put orders and settings back before the next
 * case.
 */
#include "AllocationCounter.h"
#include "battle/Team.h"
#include "KindsTestSupport.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics2D.h"
#include "units/Archer.h"
#include "units/BaseAIController.h"
#include "units/Miner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Type = UnitType;

class AIControllerTest : public KindsTest
{
protected:
    // Game time as a float, so that it compares directly with the float time stamps kept by units,
    // teams and controllers.
    static float Now() { return static_cast<float>(engine::Time::GameTime()); }
    static float CastleX(const Team& team) { return team.castle->GetTransform().Position().x; }
    static float WallX(const Team& team) { return team.wall->GetTransform().Position().x; }

    /// Living units of the team other than its statue.
    static int Soldiers(const Team& team)
    {
        int count = 0;
        // Empty slots in the team's list are skipped. Every living kind except the statue counts,
        // miners included.
        for (const Unit* u : team.units)
            if (u && !u->IsDead() && u->type != Type::STATUE)
                ++count;
        return count;
    }

    /// Samples targets as the step does until the choice has settled.
    static void SettleTarget(BaseAIController& ai)
    {
        // A single UpdateTarget call need not reach the final choice, so it is repeated many
        // times. No game time passes and nobody moves meanwhile, so the distances a test has set
        // up stay as they are.
        for (int i = 0; i < 400; ++i)
            ai.UpdateTarget();
    }
};

// ---- a whole fight

TEST_F(AIControllerTest, TwoSmallArmiesOfSwordsmenFightUntilTheLargerOneWins)
{
    struct Case
    {
        int friendlyCount;
        int enemyCount;
    };
    // The same fight is run both ways round, so a built-in advantage for one side cannot pass as
    // the effect of numbers.
    for (const Case& c : {Case{5, 2}, Case{2, 5}})
    {
        SCOPED_TRACE(testing::Message() << c.friendlyCount << " against " << c.enemyCount);
        std::vector<Unit*> built;
        for (int i = 0; i < c.friendlyCount; ++i)
            built.push_back(Friendly().BuildUnit(Type::RURIDUZUZE, true));
        for (int i = 0; i < c.enemyCount; ++i)
            built.push_back(Enemy().BuildUnit(Type::RURIDUZUZE, true));
        // Both armies get their orders before any time runs. The fight is then stepped in half
        // seconds and stops as soon as one side has no soldiers, or after 600 steps, which is 300
        // seconds of game time.
        Friendly().Attack();
        Enemy().Attack();
        // Blows knock the losers back behind their wall now and then, so a fight takes a while.
        for (int i = 0; i < 600 && Soldiers(Friendly()) > 0 && Soldiers(Enemy()) > 0; ++i)
            RunSeconds(0.5f);
        const bool friendlyShouldWin = c.friendlyCount > c.enemyCount;
        EXPECT_EQ(Soldiers(friendlyShouldWin ? Enemy() : Friendly()), 0) << "the smaller army is wiped out";
        EXPECT_GT(Soldiers(friendlyShouldWin ? Friendly() : Enemy()), 0);
        // The survivors are killed too, so that the next case does not start with extra soldiers
        // on the field. The dead are skipped, as they are already on their way back to the pool.
        for (Unit* u : built)
            if (!u->IsDead())
                u->Kill(false, 1, false);
        RunSeconds(26.f); // the fallen go back to the pool
        Friendly().Defend();
        Enemy().Defend();
    }
}

// ---- choosing a target

TEST_F(AIControllerTest, AUnitSettlesOnTheNearestEnemyByItsWeightedDistanceAndSwitchesWhenItDies)
{
    Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), -6.f);
    BaseAIController& ai = *unit->ai;
    ai.formationY = MIDDLE_Y;
    // Distances from the chooser at -6: this one is 8 away and the one at -2 is 4 away. The miner
    // is 5 away but counts as 15, and the soldier at -3 is only 3 away but 0.6 off the lane, which
    // weighs as 6.
    Unit* far = Spawn(Type::RURIDUZUZE, Enemy(), 2.f);
    Unit* nearest = Spawn(Type::RURIDUZUZE, Enemy(), -2.f);
    // A miner 1 farther away in x counts three times its distance, and a unit off the lane ten times
    // its offset: neither beats a soldier in the lane.
    Spawn(Type::MINER, Enemy(), -1.f);
    Spawn(Type::RURIDUZUZE, Enemy(), -3.f, MIDDLE_Y + 0.6f);
    Unit* sheltering = Spawn(Type::RURIDUZUZE, Enemy(), ENEMY_WALL_X - 25.f + 0.5f); // nearest of all in x
    sheltering->SetPosition({-5.5f, MIDDLE_Y, 0.f});
    // The order is given while it stands half a unit from the chooser, nearer than anyone else. It
    // is then moved behind its wall, where a unit under this order must not be chosen.
    sheltering->Garrison();
    sheltering->SetPosition({ENEMY_WALL_X + 2.f, MIDDLE_Y, 0.f}); // behind its wall: out of the fight

    SettleTarget(ai);
    EXPECT_EQ(ai.GetTarget(), nearest);

    nearest->Kill(false, 1, false);
    // One call is enough to let go of a dead target, while finding the best replacement may take
    // the repeated calls that follow.
    ai.UpdateTarget();
    EXPECT_NE(ai.GetTarget(), nearest) << "a fallen target is dropped at once";
    SettleTarget(ai);
    ASSERT_NE(ai.GetTarget(), nullptr);
    // With the nearest dead, the sheltering unit, the far one and, by its type, the miner are
    // ruled out in turn. That leaves the soldier off the lane as the only possible choice.
    EXPECT_NE(ai.GetTarget(), sheltering);
    EXPECT_NE(ai.GetTarget(), far) << "the nearer ones are taken first";
    EXPECT_EQ(ai.GetTarget()->type, Type::RURIDUZUZE);
}

TEST_F(AIControllerTest, WithoutEnemiesAUnitHoldsItsPlaceAndHasNoTarget)
{
    Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), -6.f);
    RunSeconds(2.f);
    EXPECT_EQ(unit->ai->GetTarget(), nullptr);
    EXPECT_NEAR(unit->Position().x, -6.f, 0.2f);
    EXPECT_TRUE(unit->ai->IsInTheFormation());
}

TEST_F(AIControllerTest, AKeptTargetInAgroRangeIsOnlyReplacedByOneMoreThanATenthNearer)
{
    struct Case
    {
        float otherX;
        bool shouldSwitch;
    };
    // The unit stands at 0 and keeps a target 2 ahead of it; a candidate must be 1.2 times nearer.
    for (const Case& c : {Case{1.8f, false}, Case{1.6f, true}})
    {
        SCOPED_TRACE(testing::Message() << "other at " << c.otherX);
        Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), 0.f);
        unit->ai->formationY = MIDDLE_Y;
        Unit* kept = Spawn(Type::RURIDUZUZE, Enemy(), 2.f);
        Unit* other = Spawn(Type::RURIDUZUZE, Enemy(), c.otherX);
        // Giving the target by hand is what makes it the kept one. With 2 to the kept target, a
        // rival at 1.8 gives 1.8 x 1.2 = 2.16 and is ignored, while one at 1.6 gives 1.92 and
        // wins.
        unit->ai->SetTarget(kept);
        SettleTarget(*unit->ai);
        EXPECT_EQ(unit->ai->GetTarget(), c.shouldSwitch ? other : kept);
        for (Unit* u : {unit, kept, other})
            u->RemoveWithoutKilling();
    }
}

TEST_F(AIControllerTest, AKeptTargetThatSheltersBehindItsWallIsDroppedAtTheNextChoice)
{
    Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), 8.f);
    Unit* target = Spawn(Type::RURIDUZUZE, Enemy(), ENEMY_WALL_X + 1.f);
    unit->ai->SetTarget(target);
    // Checks the opposite case first: the place behind the wall alone does not drop the target.
    // Only the garrison order given next does, and a single call has to notice it.
    unit->ai->UpdateTarget();
    ASSERT_EQ(unit->ai->GetTarget(), target) << "behind its wall without an order it is still in the fight";
    target->Garrison();
    unit->ai->UpdateTarget();
    EXPECT_EQ(unit->ai->GetTarget(), nullptr);
}

TEST_F(AIControllerTest, ATargetThatDiesAndComesBackFromThePoolIsNotChased)
{
    Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), -6.f);
    Unit* target = Spawn(Type::RURIDUZUZE, Enemy(), 8.f);
    unit->ai->SetTarget(target);
    target->Kill(false, 1, false);
    // Kill ends the life and Remove hands the object back, so that the next Spawn can reuse it.
    target->Remove();
    // The same object starts a new life on the unit's own side, right ahead of it.
    Unit* newcomer = Spawn(Type::RURIDUZUZE, Friendly(), -3.f);
    // The test means something only if the pool really returns the same object. Its address is
    // then valid again and holds a living unit, but one on the chooser's own side.
    ASSERT_EQ(newcomer, target);
    // Asked before any step has run, so the stored target itself must know that the life it
    // referred to is over. Comparing addresses or testing for death would not tell.
    EXPECT_EQ(unit->ai->GetTarget(), nullptr);
    RunSeconds(1.f);
    EXPECT_EQ(unit->ai->GetTarget(), nullptr);
    EXPECT_NEAR(unit->Position().x, -6.f, 0.2f) << "nothing to chase";
    EXPECT_FLOAT_EQ(newcomer->health, newcomer->maxHealth);
}

TEST_F(AIControllerTest, InAttackANearerBarricadeOnTheTargetsSideIsTakenInstead)
{
    struct Case
    {
        bool isAttacking;
        float targetX; // the enemy soldier; the barricade stands at mid-field
        bool shouldTakeBarricade;
    };
    const Case cases[] = {
        {true, 6.f, true},   // beyond the barricade
        {true, -3.f, false}, // nearer than the barricade
        {false, 6.f, false}, // barricades are for the attack only
    };
    // One barricade serves all three cases. The unit stands 6 short of it, so an enemy at +6 is 12
    // away and lies beyond the barricade, while an enemy at -3 is only 3 away and comes first.
    Unit* barricade = gameUI->InitBarricade(&Enemy());
    ASSERT_NE(barricade, nullptr);
    const float barricadeX = barricade->Position().x;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.isAttacking ? "attack, " : "defend, ") << "enemy at " << c.targetX);
        if (c.isAttacking)
            Friendly().Attack();
        Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), barricadeX - 6.f);
        unit->ai->formationY = MIDDLE_Y;
        Unit* enemy = Spawn(Type::RURIDUZUZE, Enemy(), barricadeX + c.targetX);
        unit->ai->SetTarget(enemy);
        unit->ai->UpdateTarget();
        EXPECT_EQ(unit->ai->GetTarget(), c.shouldTakeBarricade ? barricade : enemy);
        unit->RemoveWithoutKilling();
        enemy->RemoveWithoutKilling();
        // The order outlives the units. The last case gives none and counts on the team being back
        // in defence.
        Friendly().Defend();
    }
}

// ---- stances

TEST_F(AIControllerTest, StancesSendTheArmyBehindTheWallBeforeTheCastleOrAtTheEnemyMirroredForBothTeams)
{
    enum class Order
    {
        GARRISON,
        DEFEND,
        ATTACK
    };
    struct Case
    {
        bool isFriendly;
        Order order;
    };
    const Case cases[] = {
        {true, Order::GARRISON},  {true, Order::DEFEND},  {true, Order::ATTACK},
        {false, Order::GARRISON}, {false, Order::DEFEND}, {false, Order::ATTACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.isFriendly ? "friendly " : "enemy ") << static_cast<int>(c.order));
        Team& team = c.isFriendly ? Friendly() : Enemy();
        // Multiplying x by the direction turns the field round for the enemy team, so a larger
        // value means farther forward for both sides.
        const float dir = static_cast<float>(team.direction);
        std::vector<Unit*> army;
        for (int i = 0; i < 4; ++i)
            army.push_back(team.BuildUnit(Type::RURIDUZUZE, true));
        RunSeconds(6.f); // out of the castle to the defence line
        // DEFEND needs no call, because it is the stance each pass ends by restoring. The army has
        // already walked out to the defence line, so a garrison order has to bring it back in.
        if (c.order == Order::GARRISON)
            team.Garrison();
        else if (c.order == Order::ATTACK)
            team.Attack();
        RunSeconds(10.f);
        for (const Unit* u : army)
        {
            const float x = u->Position().x * dir;
            if (c.order == Order::GARRISON)
                EXPECT_LT(x, WallX(team) * dir) << "sheltering behind the wall";
            else if (c.order == Order::DEFEND)
                EXPECT_NEAR(u->Position().x, team.GetDefendPositionX(), 2.5f);
            else
                EXPECT_GT(x, 5.f) << "far into the enemy's half";
        }
        for (Unit* u : army)
            u->RemoveWithoutKilling();
        team.Defend();
        RunSeconds(0.1f);
    }
}

TEST_F(AIControllerTest, TheSecondColumnKeepsOneRowGapBehindTheUnitsAheadMirroredForBothTeams)
{
    for (bool isFriendly : {true, false})
    {
        SCOPED_TRACE(isFriendly ? "friendly" : "enemy");
        Team& team = isFriendly ? Friendly() : Enemy();
        const float dir = static_cast<float>(team.direction);
        std::vector<Unit*> army;
        for (int i = 0; i < 8; ++i)
            army.push_back(team.BuildUnit(Type::RURIDUZUZE, true));
        RunSeconds(12.f);
        int followers = 0;
        for (const Unit* u : army)
        {
            // Units in the front column follow nobody and are passed over. Eight units make two
            // columns of four, so four followers are expected.
            const Unit* leader = u->ai->unitToFollowInFormation.Get();
            if (!leader)
                continue;
            ++followers;
            // Positive when the leader is farther forward. A friendly pair at -4 and -5 gives 1,
            // and an enemy pair at 4 and 5 gives (4 - 5) x -1 = 1 as well.
            const float gap = (leader->Position().x - u->Position().x) * dir;
            EXPECT_GT(gap, 0.3f) << "behind the unit ahead";
            EXPECT_LT(gap, 2.f) << "and close to it";
            EXPECT_NEAR(u->Position().y, u->ai->formationY, 0.25f) << "in its own lane";
        }
        // Without this count the test would also pass if no unit followed another, since the loop
        // would then check nothing.
        EXPECT_EQ(followers, 4);
        for (Unit* u : army)
            u->RemoveWithoutKilling();
        RunSeconds(0.1f);
    }
}

TEST_F(AIControllerTest, AProControlledUnitStrikesOnlyFromItsSpotAndDriftsAcrossTheLanes)
{
    // A local set of services that differs from the usual one only in saying that the opponent
    // plays like a pro. It lives on this test's stack, so the fixture's own services are put back
    // before the test ends.
    struct ProServices : RecordingServices
    {
        bool IsOpponentControlPro() const override { return true; }
    } pro;
    pro.isRecording = false;
    SetBattleServices(&pro);
    Unit* unit = Spawn(Type::RURIDUZUZE, Enemy(), 6.f);
    Unit* other = Spawn(Type::RURIDUZUZE, Enemy(), 6.f, MIDDLE_Y + 0.5f);
    // Pro control goes to the one selected unit, not to the team, so the second unit serves as the
    // counterexample.
    Enemy().SetUnitSelected(unit);
    EXPECT_TRUE(unit->ai->IsBeingUserControlledByPro());
    EXPECT_FALSE(other->ai->IsBeingUserControlledByPro());

    // In reach but not on its spot (0.7 of the reach from the target): no blow yet.
    Unit* target = Spawn(Type::RURIDUZUZE, Friendly(), 5.6f);
    EXPECT_FALSE(unit->ai->CanAttack(target, *unit));
    // The spot is asked from the controller and not worked out here, so the test holds for any
    // reach. Moving the unit there is the only change between the refused blow and the allowed
    // one.
    const engine::Vec2 spot = unit->ai->GetTargetAttackSpot(*target, *unit);
    unit->SetPosition({spot.x, spot.y, 0.f});
    EXPECT_TRUE(unit->ai->CanAttack(target, *unit));
    target->RemoveWithoutKilling();

    // Away from its waypoint it drifts to a lane drawn now and then.
    unit->SetPosition({6.f, MIDDLE_Y, 0.f});
    unit->ai->SetWaypoint({2.f, MIDDLE_Y});
    const float now = Now();
    // Called directly, so no game time passes and the drawn moment can be compared with the time
    // read just before. The next change of lane must fall within 7 seconds, and the lane within
    // the edges of the battlefield.
    unit->ai->Update();
    EXPECT_GE(unit->ai->personalityNextYControlShift, now);
    EXPECT_LE(unit->ai->personalityNextYControlShift, now + 7.f);
    EXPECT_GE(unit->ai->personalityControlledY, GameUI::BATTLEFIELD_BOTTOM);
    EXPECT_LE(unit->ai->personalityControlledY, GameUI::BATTLEFIELD_TOP);
    Enemy().SetUnitSelected(nullptr);
    SetBattleServices(&services);
}

// ---- running home and the guard

TEST_F(AIControllerTest, InDefendAUnitTooFarFromItsCastleRunsHomeUntilItIsBackWithinSeventeen)
{
    struct Case
    {
        float aheadOfCastle;
        bool wasRunningHome;
        bool shouldRunHome;
    };
    const Case cases[] = {
        {21.5f, false, true},
        {20.5f, false, false}, // the limit is 21
        {18.f, true, true},
        {16.5f, true, false}, // 17 once running home
    };
    for (bool isFriendly : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << (isFriendly ? "friendly " : "enemy ") << c.aheadOfCastle);
            Team& team = isFriendly ? Friendly() : Enemy();
            const float dir = static_cast<float>(team.direction);
            Unit* unit = Spawn(Type::RURIDUZUZE, team, CastleX(team) + c.aheadOfCastle * dir);
            // The previous answer decides which limit applies. Running starts beyond 21 and stops
            // only within 17, so at 18 a unit already running goes on while one that is not stays.
            // The gap keeps a unit near the limit from turning back and forth.
            unit->ai->neededToRunAway = c.wasRunningHome;
            EXPECT_EQ(unit->ai->NeedsToRunAway(), c.shouldRunHome);
            // NeedsToRunAway also stores its answer in this flag for the next call. The two checks
            // depend on their order: the call above writes what is read here.
            EXPECT_EQ(unit->ai->neededToRunAway, c.shouldRunHome);
            unit->RemoveWithoutKilling();
        }
}

TEST_F(AIControllerTest, AUnitRunningHomeHeadsForItsCastleAndNeitherEngagesNorStrikes)
{
    for (bool isFriendly : {true, false})
    {
        SCOPED_TRACE(isFriendly ? "friendly" : "enemy");
        Team& team = isFriendly ? Friendly() : Enemy();
        Team& other = isFriendly ? Enemy() : Friendly();
        const float dir = static_cast<float>(team.direction);
        // 22 ahead of the castle is past the limit of 21, so the unit is running home from the
        // first step on.
        const float start = CastleX(team) + 22.f * dir;
        Unit* unit = Spawn(Type::RURIDUZUZE, team, start);
        unit->ai->SetWaypoint({CastleX(team) + 15.f * dir, MIDDLE_Y});
        // Units in the front line may engage soldiers, so placing it there leaves running home as
        // the reason for the two refusals below.
        unit->ai->isAtFrontOfFormation = true;
        Unit* enemy = Spawn(Type::RURIDUZUZE, other, start + 1.f * dir);
        EXPECT_FALSE(unit->ai->CanAttack(enemy, *unit));
        EXPECT_FALSE(unit->ai->InAgroRange(enemy, *unit));
        enemy->RemoveWithoutKilling();
        RunSeconds(3.f);
        // It started 22 ahead and has to be less than 17.5 ahead after three seconds, for either
        // team, although an enemy stood right beside it at the start.
        EXPECT_LT(unit->Position().x * dir, (CastleX(team) + 17.5f * dir) * dir) << "on its way home";
        unit->RemoveWithoutKilling();
    }
}

TEST_F(AIControllerTest, InGarrisonEveryUnitButGiantsAndThePlayersUnitMustRunHome)
{
    Unit* soldier = Spawn(Type::RURIDUZUZE, Friendly(), -6.f);
    Unit* giantLike = Spawn(Type::RURIDUZUZE, Friendly(), -7.f);
    // Only the formation group is changed and the unit stays a swordsman, which shows that the
    // exemption goes by group and not by type.
    giantLike->formationGroup = FormationGroup::GIANTS;
    Unit* player = Spawn(Type::RURIDUZUZE, Friendly(), -8.f);
    services.playerUnit = player;
    Friendly().Garrison();
    EXPECT_TRUE(soldier->ai->NeedsToRunAway());
    EXPECT_FALSE(giantLike->ai->NeedsToRunAway());
    EXPECT_FALSE(player->ai->NeedsToRunAway());
    services.playerUnit = nullptr;
}

TEST_F(AIControllerTest, AStandingUnitRaisesItsGuardOnlyWhenTheEnemyComesNearOrShootsWhileDefending)
{
    struct Case
    {
        float enemyX;      // the enemy's only unit
        bool hasEnemyShot; // an enemy arrow flew a moment ago
        bool shouldBlock;
    };
    const Case cases[] = {
        {14.f, false, false}, // 20 away: beyond 13 + the margin (at most 3)
        {4.f, false, true},   // 10 away
        {14.f, true, true},   // far, but arrows fly in DEFEND
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "enemy at " << c.enemyX << (c.hasEnemyShot ? ", shooting" : ""));
        Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), -6.f);
        Unit* enemy = Spawn(Type::RURIDUZUZE, Enemy(), c.enemyX);
        Enemy().lastProjectileLaunchTime = c.hasEnemyShot ? Now() : -100.f;
        // The guard depends on the enemy team's most forward unit, which is only found when that
        // team steps. Time passes in doing so, which is why the shot is stamped again afterwards
        // to count as recent.
        RunSeconds(0.2f); // the enemy team's step finds its most forward unit
        if (c.hasEnemyShot)
            Enemy().lastProjectileLaunchTime = Now();
        unit->ai->UpdateBlock();
        // A guard that is up counts, and so does one raised within the last hundredth of a second,
        // in case the blocking state itself does not show yet.
        EXPECT_EQ(unit->IsBlocking() || Now() - unit->blockTime < 0.01f, c.shouldBlock);
        unit->RemoveWithoutKilling();
        enemy->RemoveWithoutKilling();
        RunSeconds(1.f);
    }
}

// ---- closing in

TEST_F(AIControllerTest, ASpotBehindTheOwnWallIsTakenJustInFrontOfIt)
{
    for (bool isFriendly : {true, false})
    {
        SCOPED_TRACE(isFriendly ? "friendly" : "enemy");
        Team& team = isFriendly ? Friendly() : Enemy();
        Team& other = isFriendly ? Enemy() : Friendly();
        const float dir = static_cast<float>(team.direction);
        // Coming out of the castle toward an enemy at the wall, with a long reach: the spot 0.7 of
        // the reach short of the enemy lies behind the wall.
        Unit* unit = Spawn(Type::RURIDUZUZE, team, WallX(team) - 3.f * dir);
        unit->ai->isAtFrontOfFormation = true;
        // The longer reach pushes the attack spot, 0.7 of the reach short of the raider, back
        // behind the wall. The check before the fight confirms this, as the test would otherwise
        // show nothing.
        unit->attackRangeMultiplier = 3.f;
        Unit* raider = Spawn(Type::RURIDUZUZE, other, WallX(team) + 1.5f * dir);
        // Enough health to outlast the first blow, so that any drop below the maximum means that
        // the unit has struck.
        raider->maxHealth = raider->health = 1.0e5f;
        unit->ai->SetTarget(raider);
        EXPECT_LT(unit->ai->GetTargetAttackSpot(*raider, *unit).x * dir, WallX(team) * dir);
        services.cheeringUnit = raider; // it stands where it is
        // Runs frame by frame and stops at the first hit, so the position read below is the one
        // the blow was struck from. Without a hit it gives up after 240 frames.
        for (int k = 0; k < 4 * 60 && raider->health == raider->maxHealth; ++k)
            RunSeconds(FRAME_SECONDS);
        EXPECT_LT(raider->health, raider->maxHealth) << "it strikes";
        EXPECT_GE(unit->Position().x * dir, WallX(team) * dir - 0.05f) << "out in front of the wall";
        EXPECT_LT(unit->Position().x * dir, WallX(team) * dir + 0.7f) << "no farther than its momentum";
        services.cheeringUnit = nullptr;
        // Put back before removal, because the pool may hand out the same object again and the
        // next unit would start with the long reach.
        unit->attackRangeMultiplier = 1.f;
        unit->RemoveWithoutKilling();
        raider->RemoveWithoutKilling();
    }
}

TEST_F(AIControllerTest, ASecondLineUnitEngagesAStatueOrAGiantButNotASoldier)
{
    struct Case
    {
        Type kind;
        int column;
        bool shouldEngage;
    };
    const Case cases[] = {
        {Type::RURIDUZUZE, 1, false},
        {Type::GIANT, 1, true},
        {Type::GIANT, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "column " << c.column << (c.kind == Type::GIANT ? " giant" : " soldier"));
        Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), -6.f);
        // Column and front flag are set by hand to place the unit behind the first line without
        // building a whole formation. In column 1 it may step out for a giant, but in column 2 it
        // may not.
        unit->ai->colInFormation = c.column;
        unit->ai->isAtFrontOfFormation = false;
        Unit* enemy = Spawn(Type::RURIDUZUZE, Enemy(), -3.f);
        enemy->type = c.kind; // the kind is all the rule reads
        unit->ai->SetTarget(enemy);
        services.cheeringUnit = enemy;
        RunSeconds(1.f);
        // The unit starts at -6 with its enemy 3 ahead, so passing -5 within the second means that
        // it left its place to engage.
        EXPECT_EQ(unit->Position().x > -5.f, c.shouldEngage);
        services.cheeringUnit = nullptr;
        // The true kind goes back before the unit is removed, so that no swordsman returns to the
        // pool marked as a giant.
        enemy->type = Type::RURIDUZUZE;
        unit->RemoveWithoutKilling();
        enemy->RemoveWithoutKilling();
    }
}

TEST_F(AIControllerTest, ASecondTurnWithinASecondOnlySlidesAcrossTheField)
{
    Unit* unit = Spawn(Type::RURIDUZUZE, Friendly(), -6.f);
    BaseAIController& ai = *unit->ai;
    services.hasWinner = true;          // only the orders below move it
    // Stamped as if it had just turned, which starts the one-second ban. The order that follows
    // points behind the unit and half a unit across the lane, so only its sideways part may be
    // carried out.
    ai.lastDirectionChangeTime = Now(); // it has just turned
    ai.RunToTarget(*unit, {-12.f, MIDDLE_Y + 0.5f}, false);
    EXPECT_FLOAT_EQ(unit->lastRunCommand, Now()) << "it slides toward the lane";
    EXPECT_EQ(unit->intendedRunDirection, 1) << "no turn yet";
    RunSeconds(0.02f);
    EXPECT_NEAR(unit->Body()->Velocity().x, 0.f, 1e-3f);
    // Takes the time since the stamp past one second. An order to the same x, refused before, must
    // now turn the unit and write a new stamp.
    RunSeconds(1.1f);
    ai.RunToTarget(*unit, {-12.f, MIDDLE_Y}, false);
    RunSeconds(0.02f);
    EXPECT_LT(unit->Body()->Velocity().x, 0.f) << "a second later the turn is allowed";
    EXPECT_GT(ai.lastDirectionChangeTime, Now() - 0.1f) << "and stamped";
    services.hasWinner = false;
}

// ---- the kinds' use of the base

TEST_F(AIControllerTest, AnArcherWeighsNoKindAndMeasuresLanesFromItsFormationRow)
{
    struct Case
    {
        Type nearKind; // the nearer enemy, 4 away in the lane
        bool isArcher; // the chooser
        bool shouldTakeNear;
    };
    // The far enemy is a soldier 7 away in the lane. A miner 4 away weighs 12 for a swordsman.
    const Case cases[] = {
        {Type::MINER, true, true},
        {Type::MINER, false, false},
        {Type::RURIDUZUZE, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.isArcher ? "archer" : "swordsman") << " near "
                                        << (c.nearKind == Type::MINER ? "miner" : "soldier"));
        Unit* unit = Spawn(c.isArcher ? Type::ARCHER : Type::RURIDUZUZE, Friendly(), -6.f);
        // Row, column size and lane are set together so that they name the same lane, the one both
        // enemies stand in. The lane offset then drops out for archer and swordsman alike, and
        // only the distance along x and the weight of the kind decide.
        unit->ai->rowInFormation = 1;
        unit->ai->unitsInColumn = 2;
        unit->ai->formationY = Team::GetYPositionFromRow(1, 2);
        const float laneY = Team::GetYPositionFromRow(1, 2);
        Unit* nearUnit = Spawn(c.nearKind, Enemy(), -2.f, laneY);
        Unit* farUnit = Spawn(Type::RURIDUZUZE, Enemy(), 1.f, laneY);
        // The near enemy is 4 away and the far one 7. The archer compares 4 with 7 and takes the
        // miner; the swordsman compares 12 with 7 and passes it over. With a soldier in the near
        // place the swordsman takes that one.
        SettleTarget(*unit->ai);
        EXPECT_EQ(unit->ai->GetTarget(), c.shouldTakeNear ? nearUnit : farUnit);
        for (Unit* u : {unit, nearUnit, farUnit})
            u->RemoveWithoutKilling();
    }
}

TEST_F(AIControllerTest, AnArcherFindsItsOwnTargetAndShootsIt)
{
    auto* archer = Spawn<Archer>(Type::ARCHER, Friendly(), -10.f);
    Unit* target = Spawn(Type::RURIDUZUZE, Enemy(), -2.f);
    // Gravity is turned off and the unit set to cheering, so that it stays where it was put. The
    // archer is given no target and has to find this one by itself.
    target->Body()->SetGravityScale(0.f);
    services.cheeringUnit = target; // it stands where it is
    for (int i = 0; i < 8 * 60 && target->health == target->maxHealth; ++i)
        RunSeconds(FRAME_SECONDS);
    EXPECT_EQ(archer->ai->GetTarget(), target);
    EXPECT_LT(target->health, target->maxHealth);
    services.cheeringUnit = nullptr;
}

TEST_F(AIControllerTest, AMinerWithNoMineToWorkFightsWithoutKeepingFormation)
{
    for (bool isFriendly : {true, false})
    {
        SCOPED_TRACE(isFriendly ? "friendly" : "enemy");
        Team& team = isFriendly ? Friendly() : Enemy();
        Team& other = isFriendly ? Enemy() : Friendly();
        const float dir = static_cast<float>(team.direction);
        auto* miner = Spawn<Miner>(Type::MINER, team, -6.f * dir);
        Unit* enemy = Spawn(Type::RURIDUZUZE, other, -3.f * dir);
        // High health lets the enemy survive being struck, so the loop ends on the first loss of
        // health or after 300 frames.
        enemy->maxHealth = enemy->health = 1.0e5f;
        services.cheeringUnit = enemy; // it stands where it is
        for (int i = 0; i < 5 * 60 && enemy->health == enemy->maxHealth; ++i)
            RunSeconds(FRAME_SECONDS);
        EXPECT_EQ(miner->ai->GetTarget(), enemy);
        EXPECT_LT(enemy->health, enemy->maxHealth) << "it walked up and struck";
        services.cheeringUnit = nullptr;
        miner->RemoveWithoutKilling();
        enemy->RemoveWithoutKilling();
        // Alone again, it walks to a new waypoint and marks it reached.
        auto* idle = Spawn<Miner>(Type::MINER, team, -6.f * dir);
        // The enemy has been removed and the waypoint lies 2 behind the miner, so only an order to
        // walk can bring it there.
        idle->ai->SetWaypoint({-8.f * dir, MIDDLE_Y});
        RunSeconds(4.f);
        EXPECT_TRUE(idle->ai->reachedWaypoint);
        EXPECT_NEAR(idle->Position().x, -8.f * dir, 0.5f); // orders stop once there; it coasts a little
        idle->RemoveWithoutKilling();
    }
}

// ---- cost

TEST_F(AIControllerTest, FortyFightingUnitsAllocateNothingOncePerStepOnceWarm)
{
    // Recording is switched off so that the test's own notes on the fight do not add to the
    // allocations counted.
    services.isRecording = false;
    for (int i = 0; i < 20; ++i)
    {
        Friendly().BuildUnit(Type::RURIDUZUZE, true);
        Enemy().BuildUnit(Type::RURIDUZUZE, true);
    }
    // With this much health nobody falls during the 25 seconds, so the same forty units fight
    // while the allocations are counted.
    for (Unit* u : Friendly().units)
        u->maxHealth = u->health = 1.0e6f; // a long fight
    for (Unit* u : Enemy().units)
        u->maxHealth = u->health = 1.0e6f;
    Friendly().Attack();
    Enemy().Attack();
    // Lets the armies meet and gives storage that grows on first use time to reach its size. Only
    // what is allocated after this warm-up counts.
    RunSeconds(20.f);
    // Checked before counting begins, because a zero from a field with fewer fighters would prove
    // less.
    ASSERT_EQ(Soldiers(Friendly()) + Soldiers(Enemy()), 40);
    alloc_counter::Start();
    RunSeconds(5.f);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    EXPECT_LT(Friendly().units.front()->health, 1.0e6f + 1.f);
}
} // namespace
