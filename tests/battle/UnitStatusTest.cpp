/*
 * Checks the states that act on a unit over time: burn, stun, slow, freeze, poison, regeneration
 * and healing behind the wall. Each test puts a unit into a state by a command or by writing its
 * fields, runs game time to just before or just after a deadline, and reads health, flags or
 * animation speed. Periodic effects count from times stored on the unit, so some tests set those
 * times to fix when the first tick falls. Unless a test sets it, health starts at 100.
 */
#include "BattleTestSupport.h"

#include "battle/AssetCache.h"
#include "battle/HealthTick.h"
#include "platform/animation/AnimationState.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/PreferenceStore.h"
#include "platform/physics/Physics2D.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using UnitStatusTest = BattleTest;

// Returns a skin with one perk switched on, chosen by pointer to member; the rest keeps its
// defaults. A unit holds just a pointer to its skin, so the callers store the result in a static
// object that outlives the unit.
Torvane::Skin SkinWith(bool Torvane::Skin::*perk)
{
    Torvane::Skin skin;
    skin.*perk = true;
    return skin;
}
} // namespace

TEST_F(UnitStatusTest, ABurnDealsThreeTicksOfThirtyTwo)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->maxHealth = unit->health = 1000.f;
    unit->Burn();
    RunGameSeconds(0.1f);
    EXPECT_NEAR(unit->health, 968.f, 1e-3f); // a fresh burn ticks at once
    EXPECT_TRUE(unit->IsBurnt());
    // Long enough for the two remaining ticks and the end of the burn: 1000 - 96 = 904.
    RunGameSeconds(12.f);
    EXPECT_NEAR(unit->health, 1000.f - 3 * 32.f, 1e-3f);
    EXPECT_FALSE(unit->IsBurnt());
}

TEST_F(UnitStatusTest, AStunLastsItsTimeOrAFifthWithAStunReducingSkin)
{
    static const Torvane::Skin STUN_REDUCTION = SkinWith(&Torvane::Skin::hasStunReduction);
    struct Row
    {
        const Torvane::Skin* skin;
        float stillStunnedAt;
        float freeAt;
    };
    // Each pair of times brackets the expected end: 2 s for a plain skin, and a fifth of it, 0.4
    // s, between 0.35 and 0.45.
    for (const Row& row : {Row{&Torvane::Skin::NONE, 1.9f, 2.1f}, Row{&STUN_REDUCTION, 0.35f, 0.45f}})
    {
        Unit* unit = Spawn(Enemy(), 0.f);
        unit->currentSkin = row.skin;
        const double start = engine::Time::GameTime();
        unit->Stun(2.f, false);
        // Had this call replaced the first, the unit would still be stunned at the second check in
        // both rows: 10 s is past 2.1, and its fifth, 2 s, is past 0.45.
        unit->Stun(10.f, false); // ignored: already stunned
        while (engine::Time::GameTime() - start < row.stillStunnedAt)
            engine::FrameLoop::RunFrames(1);
        EXPECT_TRUE(unit->IsStunned());
        EXPECT_FALSE(unit->CanRun());
        // Measured from the same start as the first wait, so this one carries on from it and does
        // not begin a new span.
        while (engine::Time::GameTime() - start < row.freeAt)
            engine::FrameLoop::RunFrames(1);
        EXPECT_FALSE(unit->IsStunned());
        unit->RemoveWithoutKilling();
    }
}

TEST_F(UnitStatusTest, AStunWithAFallPlaysAFallAnimation)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    // The second argument asks for the fall; the stuns in the test above pass false.
    unit->Stun(1.f, true);
    EXPECT_TRUE(unit->IsFalling());
    EXPECT_TRUE(unit->MustRunAtFullTimeScale());
}

TEST_F(UnitStatusTest, SlowRunsTheAnimationAtThreeQuartersForASecond)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->Slow();
    EXPECT_TRUE(unit->IsSlowed());
    RunGameSeconds(0.5f);
    EXPECT_FLOAT_EQ(unit->GetAnimationState()->TimeScale(), 0.75f);
    // the body's drag follows the animation speed, so a slowed unit slides less
    EXPECT_NEAR(unit->Body()->LinearDrag(), unit->stoppingDrag / 0.75f, 1e-3f);
    // 1.2 s in total, past the one second that a slow lasts.
    RunGameSeconds(0.7f);
    EXPECT_FALSE(unit->IsSlowed());
    EXPECT_FLOAT_EQ(unit->GetAnimationState()->TimeScale(), 1.f);
}

TEST_F(UnitStatusTest, FreezeStopsTheUnitThenLetsGoAfterOnePointThreeSeconds)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->Freeze();
    RunGameSeconds(1.f);
    EXPECT_TRUE(unit->IsFrozen());
    EXPECT_EQ(unit->GetAnimationState()->TimeScale(), 0.f);
    const float x = unit->Position().x;
    // Tried at 1 s, while the freeze still has 0.3 s to go. The position is then compared exactly,
    // so even a slight slide would fail.
    unit->Run(-50.f, 0.f, true);
    RunGameSeconds(0.2f);
    EXPECT_EQ(unit->Position().x, x); // a frozen unit cannot run
    // 1.4 s in total, just past the 1.3 s of the freeze.
    RunGameSeconds(0.2f);
    EXPECT_FALSE(unit->IsFrozen());
    EXPECT_FLOAT_EQ(unit->GetAnimationState()->TimeScale(), 1.f);
}

TEST_F(UnitStatusTest, PoisonTicksEveryPeriodUntilCured)
{
    Unit* unit = Spawn(Enemy(), 0.f);
    // Starts the period now, so the first tick comes a full 2 s later and does not depend on an
    // earlier value.
    unit->lastPoisonTime = static_cast<float>(engine::Time::GameTime());
    unit->Poison(5);
    ASSERT_TRUE(unit->IsPoisoned());
    RunGameSeconds(6.1f); // ticks just after 2, 4 and 6 s
    // Three ticks of 5 from 100 health.
    EXPECT_NEAR(unit->health, 85.f, 1e-3f);
    // With true as second argument the heal also cures. It changes the health too, which is why
    // the value is read again afterwards.
    unit->Heal(1, true);
    EXPECT_FALSE(unit->IsPoisoned());
    const float cured = unit->health;
    // More than two poison periods, so a poison still running would show.
    RunGameSeconds(5.f);
    EXPECT_EQ(unit->health, cured);
}

TEST_F(UnitStatusTest, PoisonOnAResistantSkinShowsResistAndDoesNotTake)
{
    static const Torvane::Skin RESISTANT = SkinWith(&Torvane::Skin::isResistantToPoison);
    Unit* unit = Spawn(Friendly(), 0.f);
    unit->currentSkin = &RESISTANT;
    unit->Poison(5);
    EXPECT_EQ(unit->poisonPerPeriod, 0);
    int resists = 0;
    // Objects waiting in the pool may still carry an old text, so only the active ones are
    // counted.
    for (engine::GameObject* o : AssetCache::GetEffectPool("BlockTick")->Objects())
        if (o->IsActiveSelf() && o->GetComponent<HealthTick>()->text.View() == "Resist")
            ++resists;
    EXPECT_EQ(resists, 1);
}

TEST_F(UnitStatusTest, TheFirstPoisonEverShowsTheTipOnce)
{
    const test_support::ScratchFolder folder("unit-status");
    const std::filesystem::path file = folder / "prefs.db";
    engine::PreferenceStore store(file.string());
    // The instance is a plain global pointer to a local object. It has to be reset before the test
    // returns, or it would point at a destroyed store.
    engine::PreferenceStore::instance = &store;
    Unit* unit = Spawn(Enemy(), 0.f);
    unit->Poison(1);
    unit->Poison(2);
    // Two poisonings but a single tip: the first one also stores the flag that is read back below.
    EXPECT_EQ(services.tips, std::vector<std::string>{"tip_poison"});
    EXPECT_EQ(store.GetInt("hasSeenPoison", 0), 1);
    EXPECT_EQ(unit->poisonPerPeriod, 2); // a new poison replaces the running one
    engine::PreferenceStore::instance = nullptr;
}

TEST_F(UnitStatusTest, OnlyOneControlledUnitRegeneratesPerFiveSecondWindow)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* friendlyHero = Spawn(Friendly(), 0.f);
    Unit* enemyHero = Spawn(Enemy(), 5.f);
    Friendly().unitSelected = friendlyHero;
    Enemy().unitSelected = enemyHero;
    friendlyHero->health = 50.f;
    enemyHero->health = 50.f;
    RunGameSeconds(5.5f); // the first window opens once 5 s have passed since the last tick at 0
    // The sum is checked because either hero may take the window. One gain of 10 on 50 + 50 gives
    // 110; had both regenerated, it would be 120 already.
    EXPECT_EQ(friendlyHero->health + enemyHero->health, 110.f);
    RunGameSeconds(5.f);
    EXPECT_EQ(friendlyHero->health + enemyHero->health, 120.f);
}

TEST_F(UnitStatusTest, AGarrisonedUnitBehindItsWallHealsEightEveryTwoSecondsAndIsCured)
{
    services.hasWinner = true; // units driven by hand: a decided battle keeps their controllers idle
    Unit* unit = Spawn(Friendly(), FRIENDLY_WALL_X - 2.f);
    unit->Garrison();
    unit->health = 50.f;
    // Set directly so that the cure can be seen: the first heal must bring it back to 0.
    unit->poisonPerPeriod = 1;
    unit->lastPoisonTime = 1e9f; // no poison tick in the way
    // Starts the healing period now: nothing at 1.9 s, 58 at 2.1 s and 66 at 4.2 s.
    unit->lastGarrisonHealthTime = static_cast<float>(engine::Time::GameTime());
    RunGameSeconds(1.9f);
    EXPECT_EQ(unit->health, 50.f);
    RunGameSeconds(0.2f);
    EXPECT_TRUE(unit->IsGarrisoned());
    EXPECT_EQ(unit->health, 58.f);
    EXPECT_EQ(unit->poisonPerPeriod, 0);
    RunGameSeconds(2.1f);
    EXPECT_EQ(unit->health, 66.f);
    EXPECT_LT(unit->Position().x, FRIENDLY_WALL_X); // it stays behind its wall
    // Naming the unit as the player's changes the answer at once, with no frame run in between.
    services.playerUnit = unit;
    EXPECT_FALSE(unit->IsGarrisoned()); // never the player's unit
    services.playerUnit = nullptr;
}
