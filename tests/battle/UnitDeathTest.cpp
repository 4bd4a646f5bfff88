/*
 * Checks how a unit dies, how its object goes back to the pool and what a later spawn finds when
 * it gets the same object again. The tests spawn units onto a team, kill or remove them, run
 * frames or game time, and then read the unit, its team and the recorded sounds. Since a pooled
 * object serves more than one life, two tests keep the old pointer and require the next spawn to
 * return it. Animation lists and sound names that a test changes are put back before it ends.
 */
#include "BattleTestSupport.h"

#include "battle/AssetCache.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/ObjectPool.h"
#include "platform/physics/Physics2D.h"
#include "units/BaseAIController.h"

#include <gtest/gtest.h>

namespace
{
using UnitDeathTest = BattleTest;

// One row of the table: the arguments for Kill, the facing, which death lists stay filled, and the
// animation that must result.
struct DeathCase
{
    const char* name;
    bool isHeadShot;
    bool isSpearHeadShot;
    // Only its sign against the facing matters in the table: -1 with facing -1 gives the Forward
    // animation, -1 with facing 1 gives the plain head shot.
    int blowDirection;
    int facing;
    // False makes the loop empty the unit's list before the kill, which brings out the fallback.
    bool hasSpearHeadShots;
    bool hasHeadShots;
    const char* expected;
};

// The rows fix the order of fallback: spear head-shot deaths first, then head-shot deaths, then
// the ordinary "Death". The forward variant is kept when falling back from spear to head shot.
const DeathCase DEATH_CASES[] = {
    {"ordinary blow", false, false, 1, 1, true, true, "Death"},
    {"head shot along the facing falls forward", true, false, 1, 1, true, true, "Death-Headshot-Forward"},
    {"head shot against the facing", true, false, -1, 1, true, true, "Death-Headshot"},
    {"head shot on a mirrored unit along its facing", true, false, -1, -1, true, true, "Death-Headshot-Forward"},
    {"spear head shot along the facing", true, true, 1, 1, true, true, "Death-Headshot-Forward-Spear"},
    {"spear head shot against the facing", true, true, -1, 1, true, true, "Death-Headshot-Spear"},
    {"spear head shot without spear deaths falls back to the head shot", true, true, -1, 1, false, true,
     "Death-Headshot"},
    {"spear head shot without spear deaths, along the facing", true, true, 1, 1, false, true,
     "Death-Headshot-Forward"},
    {"head shot without head-shot deaths", true, false, 1, 1, true, false, "Death"},
};
} // namespace

TEST_F(UnitDeathTest, KillChoosesTheDeathAnimationByShotAndFacing)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    for (const DeathCase& c : DEATH_CASES)
    {
        SCOPED_TRACE(c.name);
        Unit* unit = Spawn(Enemy(), 0.f);
        // These must be copies, because the lists on the unit itself may be cleared below.
        const std::vector<std::string> spearDeaths = unit->headShotSpearDeathAnimations;
        const std::vector<std::string> headShotDeaths = unit->headShotDeathAnimations;
        if (!c.hasSpearHeadShots)
            unit->headShotSpearDeathAnimations.clear();
        if (!c.hasHeadShots)
            unit->headShotDeathAnimations.clear();
        unit->FaceDirection(c.facing);
        engine::FrameLoop::RunFrames(1); // the skeleton mirrors to the facing

        // The blow direction sits between the two flags here, unlike the order of the fields in
        // the row.
        unit->Kill(c.isHeadShot, c.blowDirection, c.isSpearHeadShot);

        const engine::TrackEntry* entry = unit->GetAnimationState()->GetCurrent(0);
        // A null entry ends the whole test here, before the entry is read, so later rows do not
        // run.
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetAnimation().Name(), c.expected);
        EXPECT_FALSE(entry->IsLooping());
        // The lists go back before the unit is removed, since a later row may be handed the same
        // object.
        unit->headShotSpearDeathAnimations = spearDeaths;
        unit->headShotDeathAnimations = headShotDeaths;
        unit->Remove();
    }
}

TEST_F(UnitDeathTest, KillTakesTheUnitOffTheFieldAndRemovesItTwentyFiveSecondsLater)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->PlayAnimation("Block", true, 1.f, 1, false);
    engine::Skeleton* skeleton = unit->GetSkeleton();
    const int swoosh = skeleton->Data().FindSlotIndex("Swoosh");
    // The slot has to be filled before the blow, or finding it empty later would prove nothing
    // about the death.
    ASSERT_NE(skeleton->GetSlot(swoosh).GetAttachment(), nullptr);

    // A new unit has 100 health, so one blow of 500 kills it. The checks that follow run without a
    // frame in between: these effects have to happen inside the call.
    unit->Damage(500.f, -1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);

    EXPECT_TRUE(unit->IsDead());
    EXPECT_TRUE(Enemy().units.empty());
    EXPECT_EQ(Enemy().unitsLost, 1);
    EXPECT_FALSE(unit->IsEnabled());
    EXPECT_FALSE(unit->BoxCollider()->IsEnabled());
    EXPECT_EQ(unit->GetAnimationState()->GetCurrent(1), nullptr);
    EXPECT_EQ(unit->Body()->LinearDrag(), unit->staticDrag);
    EXPECT_EQ(services.CountSound("Death"), 1);

    RunGameSeconds(0.6f);
    EXPECT_EQ(skeleton->GetSlot(swoosh).GetAttachment(), nullptr);
    EXPECT_TRUE(unit->Object().IsActiveSelf()); // the body lies on the field a while
    // 25.6 s in total since the blow, just past the 25 s removal.
    RunGameSeconds(25.f);
    EXPECT_FALSE(unit->Object().IsActiveSelf());
    EXPECT_EQ(AssetCache::GetUnitPool(UnitType::RURIDUZUZE)->ActiveCount(), 0u);
}

TEST_F(UnitDeathTest, AHeadShotPlaysTheHeadShotDeathSoundWhenTheKindHasOne)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->headShotDeathSound = "DeathHeadshot";
    // The head-shot sound takes the place of the ordinary one: one "DeathHeadshot" and no "Death".
    unit->Kill(true, 1, false);
    EXPECT_EQ(services.CountSound("DeathHeadshot"), 1);
    EXPECT_EQ(services.CountSound("Death"), 0);
    unit->headShotDeathSound.clear();
}

TEST_F(UnitDeathTest, ATargetThatDiesAndComesBackFromThePoolIsANewUnit)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* attacker = Spawn(Friendly(), 0.f);
    Unit* target = Spawn(Enemy(), 1.f);
    attacker->ai->SetTarget(target);
    // Stands for this life of the unit and not for its address: once the object is reused, the
    // pointer is equal but the reference yields null.
    UnitRef kept(target);
    ASSERT_EQ(kept.Get(), target);

    target->Damage(500.f, 1.f, attacker, false, true, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_EQ(attacker->ai->GetTarget(), nullptr); // dead
    // One second more than the 25 s removal, so the object is free again for the next spawn.
    RunGameSeconds(26.f);
    ASSERT_FALSE(target->Object().IsActiveSelf());

    // The freed object is the first inactive one: it comes back as a new enemy, right in front.
    Unit* newcomer = Spawn(Enemy(), 0.5f);
    // At 0.4 it is closer to the attacker at 0 than the newcomer at 0.5, so choosing the newcomer
    // would show that the old target still counts.
    Unit* nearer = Spawn(Enemy(), 0.4f);
    ASSERT_EQ(newcomer, target);
    EXPECT_EQ(newcomer->health, newcomer->maxHealth);
    EXPECT_NE(newcomer->LifeNumber(), 0u);
    EXPECT_EQ(kept.Get(), nullptr);
    EXPECT_EQ(kept.GetEvenIfDead(), nullptr);
    EXPECT_EQ(attacker->ai->GetTarget(), nullptr);
    // Puts the attacker back at x = 0, so that the distances of 0.4 and 0.5 hold after the 26 s
    // that have passed.
    attacker->Object().GetTransform().SetPosition({0.f, MIDDLE_Y, 0.f});
    // the stale target is not preferred: the nearest enemy in front is
    EXPECT_EQ(attacker->FindTargetHit(), nearer);
}

TEST_F(UnitDeathTest, AnEarlyRemovalCancelsTheTimersOfTheDeathBeforeIt)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->Kill(false, 1, false);
    // One second into the 25 s, the removal set off by the kill is still pending.
    RunGameSeconds(1.f);
    unit->RemoveWithoutKilling(); // e.g. the field is cleared before the body is put away
    EXPECT_EQ(Enemy().unitsLost, 1); // taken off its team once, not twice
    EXPECT_EQ(Enemy().population, 0);
    Unit* again = Spawn(Enemy(), 0.f);
    ASSERT_EQ(again, unit);
    // The old timer had 24 s left, so 30 s would let it strike the new life if it were still
    // running.
    RunGameSeconds(30.f);
    EXPECT_TRUE(again->Object().IsActiveSelf()); // the old 25 s removal did not end this life
    EXPECT_FALSE(again->IsDead());
}

TEST_F(UnitDeathTest, RemoveWithoutKillingGoesStraightBackToThePoolSilently)
{
    Unit* unit = Spawn(Friendly(), 0.f);
    // Forgets whatever was recorded up to the spawn, so that the final check hears the removal
    // alone.
    services.sounds.clear();
    unit->RemoveWithoutKilling();
    EXPECT_FALSE(unit->Object().IsActiveSelf());
    // The unit counts as dead although Kill was not called here, which matters to code still
    // holding the pointer.
    EXPECT_TRUE(unit->IsDead());
    EXPECT_TRUE(Friendly().units.empty());
    EXPECT_TRUE(services.sounds.empty());
}
