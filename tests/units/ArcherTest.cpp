/*
 * Checks how archers draw, aim and shoot, and how arrows fly, hit, stick and vanish, by advancing
 * a simulated battle in time steps and reading the state afterwards. Some tests leave the shooting
 * to an archer's own controller, while others put an arrow in the air with Launch so that its
 * height, lane and shooter are exact. The services object holds state the tests share with the
 * game code, such as the player's unit, the upgrade level and the recorded sounds. Spawned units
 * can be reused objects, so loops over cases remove their units before the next case, and tests
 * that switch off an arrow's gravity put it back.
 */
#include "KindsTestSupport.h"

#include "AllocationCounter.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Random.h"
#include "units/Archer.h"
#include "units/Arrow.h"
#include "units/Mine.h"
#include "units/Miner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float DEG_TO_RAD = 0.01745329252f;

class ArcherTest : public KindsTest
{
protected:
    // The y coordinate picks the lane; without it the archer stands in the middle one.
    Archer* SpawnArcher(Team& team, float x, float y = MIDDLE_Y) { return Spawn<Archer>(UnitType::ARCHER, team, x, y); }

    /// An arrow of the friendly team launched from `from` along `degrees` at full draw, landing below
    /// `launchY`, shot by `shooter` (may be null).
    Arrow* Launch(engine::Vec3 from, float degrees, float launchY, Unit* shooter, float damage = 10.f,
                  float drawPower = 1.f)
    {
        engine::GameObject* object = AssetCache::GetEffect("Arrow");
        Arrow* arrow = object->GetComponent<Arrow>();
        arrow->damage = damage;
        arrow->team = &Friendly();
        arrow->launchY = launchY;
        object->GetTransform().SetPosition(from);
        // The transform takes all three coordinates, but the body only x and y. Both are set so
        // that the physics starts from the point where the arrow is shown.
        object->GetComponent<engine::Rigidbody2D>()->MovePosition(from.XY());
        // The direction has length 1, so the draw power alone scales the speed. An angle of 20
        // degrees gives about (0.94, 0.34), which points forward and up.
        arrow->Init({std::cos(degrees * DEG_TO_RAD), std::sin(degrees * DEG_TO_RAD)}, drawPower, shooter);
        return arrow;
    }

    /// The attachment name a slot asks for, or "" when empty.
    static std::string ShownAttachment(const Unit& unit, std::string_view slotName)
    {
        // A missing slot and a slot with a negative attachment index both count as empty. Any
        // other index selects from the names listed in the slot's data.
        const engine::Slot* slot = unit.GetSkeleton()->FindSlot(slotName);
        if (!slot || slot->AttachmentNameIndex() < 0)
            return "";
        return slot->Data().attachmentNames[static_cast<std::size_t>(slot->AttachmentNameIndex())];
    }

    /// Draws fully and releases, then lets the bow's "Hit" event shoot.
    void Shoot(Archer& archer)
    {
        for (int i = 0; i < 200 && !archer.IsBowDrawn(); ++i)
        {
            archer.DrawBow(1.f);
            RunSeconds(FRAME_SECONDS);
        }
        archer.ReleaseAttack();
    }
};
} // namespace

TEST_F(ArcherTest, TheBallisticAngleCarriesAnArrowToTheTargetDistance)
{
    for (float distance : {4.f, 8.f, 12.f, 16.f, 20.f})
    {
        SCOPED_TRACE(testing::Message() << distance << " away");
        // Starts as false so that the assertion below can pass only if AimAngle sets it.
        bool isAble = false;
        // AimAngle counts upward angles as negative, while Launch counts them as positive, hence
        // the minus sign. The 15 is the arrow's speed at full draw.
        const float angle = -ArcherAIController::AimAngle(distance, isAble, 15.f);
        ASSERT_TRUE(isAble);
        const engine::Vec3 from{-10.f, MIDDLE_Y + 1.f, MIDDLE_Y};
        // The landing height equals the launch height, so the distance flown is the flat range
        // that the angle was computed for. A lower landing height would carry the arrow farther
        // than the target distance.
        Arrow* arrow = Launch(from, angle, from.y, nullptr);
        // The frame limit ends the loop if the arrow never lands, and the assertion after it then
        // reports the failure instead of the test hanging.
        for (int i = 0; i < 600 && !arrow->HasStopped(); ++i)
            RunSeconds(FRAME_SECONDS);
        ASSERT_TRUE(arrow->HasStopped());
        // It lands at its launch height within a frame's flight (15 / 60) of the distance aimed at.
        EXPECT_NEAR(arrow->ObjectTransform().Position().x - from.x, distance, 0.3f);
    }
}

TEST_F(ArcherTest, ATargetOutOfReachHasNoBallisticSolutionAndTheComputerLowersItsBow)
{
    // Starts as true, the opposite of the expected result, so the check below proves that AimAngle
    // cleared it.
    bool isAble = true;
    EXPECT_FLOAT_EQ(ArcherAIController::AimAngle(30.f, isAble, 15.f), 0.f);
    EXPECT_FALSE(isAble);

    Archer* archer = SpawnArcher(Friendly(), -10.f);
    archer->range = 40.f; // in range, but out of the bow's reach
    // The target stands at 19.5 and the archer at -10, so they are 29.5 apart. That is inside the
    // range of 40 set above, so range alone does not explain why the bow stays down.
    Unit* target = Spawn(UnitType::RURIDUZUZE, Enemy(), 20.f - 0.5f);
    archer->ai->SetTarget(target);
    RunSeconds(1.f);
    EXPECT_FALSE(archer->IsDrawingBowBack());
}

TEST_F(ArcherTest, TheComputerArcherHitsATargetAtSeveralDistances)
{
    struct Case
    {
        bool isFriendly;
        float distance;
    };
    const Case cases[] = {{true, 5.f}, {true, 9.f}, {true, 13.f}, {false, 7.f}, {false, 12.f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.isFriendly ? "friendly " : "enemy ") << c.distance << " away");
        Team& own = c.isFriendly ? Friendly() : Enemy();
        Team& other = c.isFriendly ? Enemy() : Friendly();
        // Mirrors the scene for the enemy team. With a direction of -1 and a distance of 7, the
        // archer stands at 10 and the target at 3.
        const float dir = static_cast<float>(own.direction);
        Archer* archer = SpawnArcher(own, -10.f * dir);
        Unit* target = Spawn(UnitType::RURIDUZUZE, other, (-10.f + c.distance) * dir);
        target->Body()->SetGravityScale(0.f);
        archer->ai->SetTarget(target);
        // Stops at the first loss of health, so the sound count below covers only the shots needed
        // for the first hit. A controller that never hits runs into the limit of 480 frames.
        for (int i = 0; i < 8 * 60 && target->health == target->maxHealth; ++i)
            RunSeconds(FRAME_SECONDS);
        EXPECT_LT(target->health, target->maxHealth);
        EXPECT_EQ(services.CountSound("ShootBow"), 1) << "the first arrow hits";
        // The count of one shot is checked per case, so sounds left over from this case would make
        // the next one fail.
        services.sounds.clear();
        archer->RemoveWithoutKilling();
        target->RemoveWithoutKilling();
        // Half a second is longer than the 0.3 s an arrow stays in a unit, so an arrow from this
        // case does not linger into the next.
        RunSeconds(0.5f);
    }
}

TEST_F(ArcherTest, AWeakDrawIsCancelledAndNoArrowLeaves)
{
    Archer* archer = SpawnArcher(Friendly(), 0.f);
    archer->Attack();
    ASSERT_TRUE(archer->IsDrawingBowBack());
    // Overwrites the power that Attack started with, so the release is tested at an exact value
    // that is too weak to shoot.
    archer->drawPower = 0.25f;
    archer->ReleaseAttack();
    EXPECT_TRUE(archer->hasReleased);
    // The cancelled release sets hasShot although no arrow leaves. The wait that follows gives a
    // late shot time to appear before the arrows and sounds are checked.
    EXPECT_TRUE(archer->hasShot);
    EXPECT_FLOAT_EQ(archer->drawPower, 0.f);
    RunSeconds(1.5f);
    EXPECT_TRUE(ActiveArrows().empty());
    EXPECT_EQ(services.CountSound("ShootBow"), 0);
}

TEST_F(ArcherTest, AnArrowReleasedAtHalfDrawFliesAtHalfTheProjectileSpeed)
{
    Archer* archer = SpawnArcher(Friendly(), 0.f);
    services.playerUnit = archer; // under direct control: no controller lowers the bow
    archer->Attack();
    archer->drawPower = 0.5f;
    archer->ReleaseAttack();
    std::vector<engine::GameObject*> arrows;
    // The arrow does not leave inside ReleaseAttack but some frames later, so the loop polls for
    // it. Stopping at the first frame that has an arrow keeps its velocity close to the launch
    // velocity.
    for (int i = 0; i < 60 && arrows.empty(); ++i)
    {
        RunSeconds(FRAME_SECONDS);
        arrows = ActiveArrows();
    }
    ASSERT_EQ(arrows.size(), 1u);
    const engine::Vec2 v = arrows.front()->GetComponent<engine::Rigidbody2D>()->Velocity();
    // Full draw flies at 15, so half draw gives 0.5 * 15 = 7.5.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), 7.5f, 0.4f); // one step of gravity at most
    EXPECT_GT(v.x, 0.f);
}

TEST_F(ArcherTest, TheDrawGrowsSlowlyThroughTheFirstHalfOfThePull)
{
    Archer* gradual = SpawnArcher(Friendly(), 0.f);
    Archer* quick = SpawnArcher(Friendly(), -2.f);
    gradual->DrawBowGradually(1.f); // starts the draw and pulls once
    quick->DrawBow(1.f);
    EXPECT_FLOAT_EQ(quick->drawPower, 0.2f);
    EXPECT_FLOAT_EQ(gradual->drawPower, 0.06f);
    // From 0.5 a single call adds 0.1 and reaches 0.6, while the first call from rest reached only
    // 0.06.
    gradual->drawPower = 0.5f; // past half the pull goes at the quick rate
    gradual->DrawBowGradually(1.f);
    EXPECT_FLOAT_EQ(gradual->drawPower, 0.6f);
}

TEST_F(ArcherTest, AnArcherThatDiedMidDrawDrawsAgainInItsNextLife)
{
    Archer* archer = SpawnArcher(Friendly(), 0.f);
    archer->DrawBow(1.f);
    ASSERT_TRUE(archer->IsDrawingBowBack());
    archer->RemoveWithoutKilling();
    Archer* again = SpawnArcher(Friendly(), 0.f);
    // The second spawn must return the same object, or the test would prove nothing about state
    // left over from the earlier life.
    ASSERT_EQ(again, archer);
    EXPECT_FALSE(again->IsAttacking(false));
    again->DrawBow(1.f);
    EXPECT_TRUE(again->IsDrawingBowBack());
}

TEST_F(ArcherTest, AnArrowPassesThroughItsOwnTeamAndSticksInTheFirstEnemy)
{
    Unit* friendInTheWay = Spawn(UnitType::RURIDUZUZE, Friendly(), -6.f);
    Unit* enemy = Spawn(UnitType::RURIDUZUZE, Enemy(), -2.f);
    // Flies level, 1 above the ground line at MIDDLE_Y, from -9 past the friend at -6 to the enemy
    // at -2. Without gravity it cannot land before it reaches them.
    Arrow* arrow = Launch({-9.f, MIDDLE_Y + 1.f, MIDDLE_Y}, 0.f, MIDDLE_Y, nullptr, 10.f);
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(0.f);
    for (int i = 0; i < 120 && !arrow->HasStopped(); ++i)
        RunSeconds(FRAME_SECONDS);
    ASSERT_TRUE(arrow->HasStopped());
    EXPECT_FLOAT_EQ(friendInTheWay->health, friendInTheWay->maxHealth);
    EXPECT_FLOAT_EQ(enemy->health, enemy->maxHealth - 10.f);
    EXPECT_EQ(arrow->Object().Parent(), &enemy->Object()) << "it sticks in what it hit";
    EXPECT_TRUE(arrow->Object().IsActiveSelf());
    RunSeconds(0.5f);
    EXPECT_FALSE(arrow->Object().IsActiveSelf()) << "a unit keeps an arrow 0.3 s";
    EXPECT_EQ(arrow->Object().Parent(), nullptr);
    // The arrow object comes from the asset cache, so its gravity is restored before a later
    // launch can be given the same object.
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(1.f);
}

TEST_F(ArcherTest, AnArrowHitsOutsideItsLaneOnlyTheShootersOwnTarget)
{
    services.hasWinner = true; // arrows launched by hand: the controllers choose no targets of their own
    struct Case
    {
        float laneOffset;
        bool isShootersTarget;
        bool shouldHit;
    };
    // An enemy that is not the shooter's target is hit at 0.3 off the lane but not at 0.5. The
    // shooter's own target is still hit at 0.5 but not at 1.1, so its tolerance is wider but not
    // unlimited.
    const Case cases[] = {
        {0.3f, false, true},
        {0.5f, false, false},
        {0.5f, true, true},
        {1.1f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.laneOffset << " off the lane, target " << c.isShootersTarget);
        Archer* shooter = SpawnArcher(Friendly(), -12.f);
        Unit* enemy = Spawn(UnitType::RURIDUZUZE, Enemy(), -4.f, MIDDLE_Y + c.laneOffset);
        if (c.isShootersTarget)
            shooter->ai->SetTarget(enemy);
        // The launch height moves with the enemy's lane, so the arrow passes 1 above its feet in
        // every case. The z and launchY stay at MIDDLE_Y, which leaves the lane offset as the only
        // thing that differs between arrow and enemy.
        Arrow* arrow = Launch({-8.f, MIDDLE_Y + c.laneOffset + 1.f, MIDDLE_Y}, 0.f, MIDDLE_Y, shooter);
        arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(0.f);
        RunSeconds(1.f);
        EXPECT_EQ(enemy->health < enemy->maxHealth, c.shouldHit);
        arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(1.f);
        // An arrow that missed has no gravity to bring it down during the case, so it is switched
        // off by hand before the next one.
        arrow->SetInActive();
        shooter->RemoveWithoutKilling();
        enemy->RemoveWithoutKilling();
    }
}

TEST_F(ArcherTest, AUnitBehindItsOwnWallIsNeverHit)
{
    Unit* sheltering = Spawn(UnitType::RURIDUZUZE, Enemy(), ENEMY_WALL_X + 1.f);
    sheltering->Garrison();
    Arrow* arrow = Launch({ENEMY_WALL_X - 3.f, MIDDLE_Y + 1.f, MIDDLE_Y}, 0.f, MIDDLE_Y, nullptr);
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(0.f);
    // The arrow starts 4 units from the sheltering unit. At 15 units per second it could cover 9
    // units in this time, so it is not merely too slow to arrive.
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(sheltering->health, sheltering->maxHealth);
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(1.f);
}

TEST_F(ArcherTest, AHitHighOnTheBodyIsAHeadShotWithTheShootersBonus)
{
    struct Case
    {
        float heightAboveFeet;
        bool isHeadShot;
    };
    // Both arrows fly level at the same enemy and differ only in height. At 1.7 above the feet the
    // hit costs 10 plus the shooter's bonus, at 0.6 just 10.
    for (const Case& c : {Case{1.7f, true}, Case{0.6f, false}})
    {
        SCOPED_TRACE(testing::Message() << "at " << c.heightAboveFeet);
        Archer* shooter = SpawnArcher(Friendly(), -12.f);
        Unit* enemy = Spawn(UnitType::RURIDUZUZE, Enemy(), -4.f);
        Arrow* arrow = Launch({-8.f, MIDDLE_Y + c.heightAboveFeet, MIDDLE_Y}, 0.f, MIDDLE_Y, shooter, 10.f);
        arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(0.f);
        RunSeconds(1.f);
        const float expected = 10.f + (c.isHeadShot ? shooter->headShotBonusDamage : 0.f);
        EXPECT_FLOAT_EQ(enemy->health, enemy->maxHealth - expected);
        arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(1.f);
        arrow->SetInActive();
        shooter->RemoveWithoutKilling();
        enemy->RemoveWithoutKilling();
    }
}

TEST_F(ArcherTest, ATargetThatDiedAndCameBackFromThePoolIsNoLongerTheShootersTarget)
{
    services.hasWinner = true; // arrows launched by hand: the controllers choose no targets of their own
    Archer* shooter = SpawnArcher(Friendly(), -12.f);
    // At 0.7 off the lane an enemy that is not the shooter's target is out of reach, as 0.5 is
    // already too far for one. A hit here would mean the arrow still treated the unit as the
    // target.
    Unit* enemy = Spawn(UnitType::RURIDUZUZE, Enemy(), -4.f, MIDDLE_Y + 0.7f);
    shooter->ai->SetTarget(enemy);
    Arrow* arrow = Launch({-10.f, MIDDLE_Y + 1.7f, MIDDLE_Y}, 0.f, MIDDLE_Y, shooter);
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(0.f);
    // While the arrow flies the target dies and its object starts a new life at the same place.
    enemy->Kill(false, 1, false);
    enemy->Remove();
    Unit* newcomer = Spawn(UnitType::RURIDUZUZE, Enemy(), -4.f, MIDDLE_Y + 0.7f);
    // The newcomer has the same address as the dead target, so comparing pointers alone could not
    // tell the two lives apart.
    ASSERT_EQ(newcomer, enemy);
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(newcomer->health, newcomer->maxHealth) << "0.7 off the lane, and not the shooter's target";
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(1.f);
}

TEST_F(ArcherTest, AnArrowThatLandsStaysInTheGroundForSixSeconds)
{
    Arrow* arrow = Launch({0.f, MIDDLE_Y + 1.f, MIDDLE_Y}, 20.f, MIDDLE_Y, nullptr);
    for (int i = 0; i < 300 && !arrow->HasStopped(); ++i)
        RunSeconds(FRAME_SECONDS);
    ASSERT_TRUE(arrow->HasStopped());
    EXPECT_EQ(services.CountSound("ArrowImpact"), 1);
    RunSeconds(5.f);
    EXPECT_TRUE(arrow->Object().IsActiveSelf());
    // Together with the 5 s above this makes 6.5 s since the landing, so the two checks bracket
    // the six seconds.
    RunSeconds(1.5f);
    EXPECT_FALSE(arrow->Object().IsActiveSelf());
}

TEST_F(ArcherTest, ArrowDamageGrowsWithThePlayersUpgrade)
{
    Archer* archer = SpawnArcher(Friendly(), 0.f);
    services.upgradeLevel = 2;
    // Each upgrade level adds 0.3 to the factor, so level 2 gives 1 + 2 * 0.3 = 1.6, and the
    // product is rounded down.
    EXPECT_EQ(archer->GetAttackDamage(), static_cast<int>(std::floor(archer->attackDamage * 1.6f)));
    // Moves the same archer to the enemy team while the level stays at 2. Its damage falls back to
    // the base value, so the player's upgrade does not count for the enemy.
    archer->Init(&Enemy());
    EXPECT_EQ(archer->GetAttackDamage(), static_cast<int>(archer->attackDamage));
}

TEST_F(ArcherTest, ArchersShootingAndMinersMiningAllocateNothingPerStepOnceWarm)
{
    services.isRecording = false;
    for (int i = 0; i < 3; ++i)
        PlaceMine(-8.f + 6.f * static_cast<float>(i), MIDDLE_Y);
    std::vector<Unit*> targets;
    for (int i = 0; i < 20; ++i)
    {
        // Each archer shares a lane with its own target, and the 20 lanes lie 0.11 apart. The
        // pairs stand roughly 13 to 16 units from each other, which is within the bow's reach.
        const float y = GameUI::BATTLEFIELD_BOTTOM + 0.2f + 0.11f * static_cast<float>(i);
        Archer* archer = SpawnArcher(Friendly(), -12.f + 0.1f * static_cast<float>(i % 5), y);
        Unit* target = Spawn(UnitType::RURIDUZUZE, Enemy(), 2.f + 0.3f * static_cast<float>(i % 7), y);
        // The huge health keeps the targets alive through the warm-up and the measured time, so
        // the archers never run out of something to shoot at.
        target->maxHealth = target->health = 1.0e9f;
        target->Body()->SetGravityScale(0.f);
        archer->ai->SetTarget(target);
    }
    for (int i = 0; i < 10; ++i)
        Spawn(UnitType::MINER, Friendly(), -13.f + 0.2f * static_cast<float>(i), MIDDLE_Y);
    // Pools, and the child lists of the units arrows stick in, grow to what the fight needs.
    RunSeconds(30.f);
    // Counting starts only after the 30 s warm-up, because containers may still grow before that.
    alloc_counter::Start();
    RunSeconds(5.f);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    EXPECT_GT(Friendly().gold, 500) << "the miners were working";
}

TEST_F(ArcherTest, ADrawingArcherWalksBackwardsOnItsLegsAndRunsWithTheBowDown)
{
    struct Case
    {
        bool isDrawing;
        float runX;
        const char* legs;
    };
    const Case cases[] = {
        {false, -1.f, "Dudidari-Run"},
        {true, 1.f, "Dudidari-Walk"},
        {true, -1.f, "Dudidari-Walk2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.legs);
        Archer* archer = SpawnArcher(Friendly(), 0.f);
        // As the player's unit the archer follows the Run and DrawBow calls made here, not a
        // controller.
        services.playerUnit = archer;
        for (int i = 0; i < 30; ++i)
        {
            if (c.isDrawing)
                archer->DrawBow(1.f);
            archer->Run(c.runX * archer->runPower, 0.f, true);
            RunSeconds(FRAME_SECONDS);
        }
        // Track 0 carries the legs. The held bow plays on track 1, so drawing can change the leg
        // animation without replacing it.
        const engine::TrackEntry* legs = archer->GetAnimationState()->GetCurrent(0);
        ASSERT_NE(legs, nullptr);
        EXPECT_EQ(legs->GetAnimation().Name(), c.legs);
        EXPECT_EQ(archer->directionFacing, c.isDrawing ? 1 : -1) << "a drawing archer keeps facing forward";
        services.playerUnit = nullptr;
        archer->RemoveWithoutKilling();
    }
}

TEST_F(ArcherTest, TheAimTurnsTheShoulderBoneTowardTheTargetAngle)
{
    Archer* archer = SpawnArcher(Friendly(), 0.f);
    services.playerUnit = archer;
    archer->Aim(20.f);
    RunSeconds(1.f);
    EXPECT_TRUE(archer->IsAimed());
    const engine::Bone* shoulder = archer->GetSkeleton()->FindBone("bone3");
    ASSERT_NE(shoulder, nullptr);
    EXPECT_NEAR(shoulder->RotationDegrees(), 20.f, 3.f);
    // IsAimed accepts a small remaining error, so the bone is only near 20 degrees. It must still
    // match currentAim, the angle the archer has actually reached.
    EXPECT_FLOAT_EQ(shoulder->RotationDegrees(), archer->currentAim);
}

TEST_F(ArcherTest, AHeadShotThatKillsDoesNotStick)
{
    Archer* shooter = SpawnArcher(Friendly(), -12.f);
    Unit* enemy = Spawn(UnitType::RURIDUZUZE, Enemy(), -4.f);
    // A plain hit of 10 would leave 10 health. The enemy dies only if the head shot bonus adds at
    // least another 10.
    enemy->health = 20.f;
    Arrow* arrow = Launch({-8.f, MIDDLE_Y + 1.7f, MIDDLE_Y}, 0.f, MIDDLE_Y, shooter, 10.f);
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(0.f);
    // The flight of 4 units takes about 0.27 s. An arrow that stuck would stay 0.3 s more and
    // still be active at this point, so the short wait tells the two outcomes apart.
    RunSeconds(0.5f);
    EXPECT_TRUE(enemy->IsDead());
    EXPECT_TRUE(arrow->HasStopped());
    EXPECT_FALSE(arrow->Object().IsActiveSelf()) << "the body flies; the arrow goes at once";
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(1.f);
}

TEST_F(ArcherTest, AnArrowsAuthoredPoisonAndStatueReductionApplyOnHit)
{
    Unit* enemy = Spawn(UnitType::RURIDUZUZE, Enemy(), -4.f);
    Arrow* arrow = Launch({-8.f, MIDDLE_Y + 0.6f, MIDDLE_Y}, 0.f, MIDDLE_Y, nullptr, 10.f);
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(0.f);
    // Both fields are set after the launch but before any time runs, so they are in place when the
    // arrow hits. They are cleared at the end because the arrow object can be used again.
    arrow->poisonAmount = 3;
    arrow->hasReducedDamageToStatue = true;
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(enemy->health, enemy->maxHealth - 10.f * Arrow::DAMAGE_REDUCTION_TO_STATUE);
    EXPECT_TRUE(enemy->IsPoisoned());
    arrow->poisonAmount = 0;
    arrow->hasReducedDamageToStatue = false;
    arrow->Object().GetComponent<engine::Rigidbody2D>()->SetGravityScale(1.f);
}

TEST_F(ArcherTest, AFlameArrowThatLandsLeavesItsFlameBurningOutOnItsOwnTimer)
{
    engine::GameObject* flame = engine::GameObject::Create("ArrowFlame");
    auto* timer = flame->AddComponent<engine::SetInActiveAfterTimeOnDemand>();
    // One second is much shorter than the arrow's 6 s in the ground, so the flame must go out
    // while the arrow is still there.
    timer->secondsToWait = 1.f;
    Arrow* arrow = Launch({0.f, MIDDLE_Y + 1.f, MIDDLE_Y}, 20.f, MIDDLE_Y, nullptr);
    flame->SetParent(&arrow->Object(), false); // as a castle archer's shot carries it
    arrow->hasEffect = true;
    arrow->ArrowEffect = flame;
    for (int i = 0; i < 300 && !arrow->HasStopped(); ++i)
        RunSeconds(FRAME_SECONDS);
    ASSERT_TRUE(arrow->HasStopped());
    EXPECT_EQ(flame->Parent(), nullptr) << "the flame stays where the arrow fell";
    EXPECT_FALSE(arrow->hasEffect);
    EXPECT_TRUE(flame->IsActiveSelf());
    RunSeconds(1.5f);
    EXPECT_FALSE(flame->IsActiveSelf());
    EXPECT_TRUE(arrow->Object().IsActiveSelf()) << "the arrow itself stays 6 s in the ground";
}

TEST_F(ArcherTest, ACastleArchersLooksAndDamageFollowTheCastleArcherLevel)
{
    struct Case
    {
        int level;
        const char* helm;
        const char* quiver;
    };
    // The helmet number follows the level up to 3, and the quiver number is the level plus one,
    // also up to 3. Damage has no such cap here: level 9 gives a factor of 1 + 0.3 * 9 = 3.7.
    const Case cases[] = {{0, "helm0", "quiver1"}, {2, "helm2", "quiver3"}, {9, "helm3", "quiver3"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        services.upgradeLevel = c.level;
        Archer* archer = SpawnArcher(Friendly(), FRIENDLY_WALL_X - 1.f);
        archer->isCastleArcher = true;
        // The archer was spawned before it became a castle archer, so its slots are filled again
        // to show the castle looks.
        archer->SetSlotsFromCampaignData(*archer->GetSkeleton());
        EXPECT_EQ(ShownAttachment(*archer, Unit::SLOT_HELMET), c.helm);
        EXPECT_EQ(ShownAttachment(*archer, Unit::SLOT_QUIVER), c.quiver);
        const float damage = std::floor(static_cast<float>(archer->castleArcherAttackDamage) *
                                        (1.f + 0.3f * static_cast<float>(c.level)));
        EXPECT_EQ(archer->GetAttackDamage(), static_cast<int>(damage));
        EXPECT_FALSE(archer->CanReceiveReflectDamage());
        archer->RemoveWithoutKilling();
    }
}

TEST_F(ArcherTest, AnArcherRunningHomeAtTheEndOfTheBattleLowersItsBow)
{
    Archer* archer = SpawnArcher(Friendly(), 0.f);
    RunSeconds(0.2f);
    ASSERT_NE(archer->GetAnimationState()->GetCurrent(1), nullptr) << "the bow is held";
    services.runHomeUnit = archer;
    RunSeconds(0.2f);
    EXPECT_EQ(archer->GetAnimationState()->GetCurrent(1), nullptr);
    // A negative x velocity means the friendly archer is heading back toward its own side.
    EXPECT_LT(archer->Body()->Velocity().x, 0.f);
}

TEST_F(ArcherTest, AnArcherGoesAllTheWayToItsWaypointAndChangesLaneThere)
{
    struct Case
    {
        const char* name;
        engine::Vec2 offset; // waypoint minus the archer's starting point
    };
    const Case cases[] = {
        {"a little ahead in x", {0.3f, 0.f}},
        {"another lane at the same x", {0.f, -0.8f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Archer* archer = SpawnArcher(Friendly(), -5.f);
        const engine::Vec2 start = archer->Position().XY();
        const engine::Vec2 goal = start + c.offset;
        archer->ai->SetWaypoint(goal);
        RunSeconds(3.f);
        const engine::Vec2 at = archer->Position().XY();
        // The tolerance is half of the shorter offset, 0.3, so an archer that never left its
        // starting point would fail in both cases.
        EXPECT_LT((at - goal).Length(), 0.15f) << "at " << at.x << ", " << at.y;
        archer->RemoveWithoutKilling();
    }
}
