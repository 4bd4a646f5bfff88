/*
 * Checks whom a healer picks, how much it heals and how often, and what its death and reuse do to
 * its figure. Most tests place a healer near friends left at a chosen share of their health, let
 * simulated time run, then compare health before and after. The choice of target belongs to the
 * healer's controller, which also chooses for a healer the player steers, whereas the swing must
 * then be started by hand. The timing checks depend on run lengths set closely around the swing
 * and the cooldown.
 */
#include "units/Healer.h"

#include "KindsTestSupport.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/core/Time.h"
#include "platform/draw/Drawable.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class HealerTest : public KindsTest
{
protected:
    Healer* SpawnHealer(Team& team, float x, float y = MIDDLE_Y)
    {
        return Spawn<Healer>(UnitType::ZEZAZ, team, x, y);
    }
    /// A swordsman at (x, y) left at `ratio` of its health, holding where it stands and raising no guard.
    Unit* SpawnHurt(Team& team, float x, float ratio, float y = MIDDLE_Y)
    {
        Unit* u = Spawn(UnitType::RURIDUZUZE, team, x, y);
        u->health = u->maxHealth * ratio;
        u->blockAnimations.clear();
        return u;
    }
    /// Lets the healer's controller sample its team `times` times without anything else moving.
    static void Choose(Healer& healer, int times = 200)
    {
        for (int i = 0; i < times; ++i)
            healer.ai->UpdateTarget();
    }
    static float Now() { return static_cast<float>(engine::Time::GameTime()); }
};
} // namespace

TEST_F(HealerTest, AHealerWhoseFriendsAreUnhurtHasNoTargetAndHealsNobody)
{
    Healer* healer = SpawnHealer(Friendly(), -5.f);
    Unit* friendA = Spawn(UnitType::RURIDUZUZE, Friendly(), -4.f);
    Unit* friendB = Spawn(UnitType::ARCHER, Friendly(), -6.f);
    RunSeconds(3.f);
    EXPECT_EQ(healer->ai->GetTarget(), nullptr);
    EXPECT_FALSE(healer->IsAttacking(false));
    EXPECT_FLOAT_EQ(friendA->health, friendA->maxHealth);
    EXPECT_FLOAT_EQ(friendB->health, friendB->maxHealth);
}

TEST_F(HealerTest, TheMostInjuredFriendInReachIsChosenNeverOneOutOfReachAStatueOrAnEnemy)
{
    Healer* healer = SpawnHealer(Friendly(), -5.f);
    Unit* at50 = SpawnHurt(Friendly(), -4.f, 0.5f);
    Unit* at30 = SpawnHurt(Friendly(), -6.f, 0.3f, GameUI::BATTLEFIELD_TOP - 0.1f); // any lane
    // This friend at 10 %, the statue at 5 % and the enemy at 5 % are all worse off than the 30 %
    // friend. Each would win on injury alone, so each is kept out by its own rule: reach, kind or
    // team.
    Unit* outOfReach = SpawnHurt(Friendly(), -5.f + healer->attackRange + 0.5f, 0.1f);
    Unit* statue = Spawn(UnitType::STATUE, Friendly(), -5.5f);
    statue->health = statue->maxHealth * 0.05f;
    Unit* enemy = SpawnHurt(Enemy(), -4.5f, 0.05f);
    Choose(*healer);
    EXPECT_EQ(healer->ai->GetTarget(), at30);

    // With the 30 % friend healed, the 50 % one is next; the others never are.
    at30->health = at30->maxHealth;
    // The target held from the first round is now at full health, so the controller has to let go
    // of it and not just keep what it had.
    Choose(*healer);
    EXPECT_EQ(healer->ai->GetTarget(), at50);
    for (const Unit* never : {outOfReach, statue, enemy})
        EXPECT_NE(healer->ai->GetTarget(), never);
}

TEST_F(HealerTest, AHealLandsOnTheChosenFriendAndCuresItsPoison)
{
    Healer* healer = SpawnHealer(Friendly(), -5.f);
    Unit* hurt = SpawnHurt(Friendly(), -4.f, 0.3f);
    hurt->Poison(3);
    // Read after the poisoning, so the allowance of 3 in the lower bound covers a poison tick that
    // takes health before the heal lands.
    const float before = hurt->health;
    RunSeconds(0.9f); // one swing: chosen, struck, "Hit" 0.45 s into it
    EXPECT_FALSE(hurt->IsPoisoned());
    EXPECT_GE(hurt->health,
              before + static_cast<float>(healer->HealAmountNow()) - 3.f); // a poison tick may land first
    EXPECT_LE(hurt->health, hurt->maxHealth);
}

TEST_F(HealerTest, AnEnemyIsNeverHealedEvenWhenItIsMadeTheTarget)
{
    Healer* healer = SpawnHealer(Friendly(), -5.f);
    Unit* enemy = SpawnHurt(Enemy(), -4.f, 0.3f);
    // The waypoint is the enemy's own spot, which keeps it standing within the healer's reach
    // while time runs.
    enemy->ai->SetWaypoint({enemy->Position().x, MIDDLE_Y});
    const float before = enemy->health;
    // Forces the target past the controller's choice. The refusal is then checked twice: in the
    // controller's own test, and in a swing that goes ahead and must still restore nothing.
    healer->ai->SetTarget(enemy);
    EXPECT_FALSE(healer->ai->CanAttack(enemy, *healer));
    healer->Attack();
    RunSeconds(1.f);
    EXPECT_LE(enemy->health, before);
    EXPECT_NE(healer->ai->GetTarget(), enemy) << "the next choice drops it";
}

TEST_F(HealerTest, ThePlayersHealerHealsHalfAsMuchAgainAndStillChoosesByItsController)
{
    struct Case
    {
        bool isPlayer;
        int expectedHeal;
    };
    // The player's healer gives half as much again, 40 x 1.5 = 60, and the computer's gives the
    // plain 40.
    for (const Case& c : {Case{true, 60}, Case{false, 40}})
    {
        SCOPED_TRACE(c.isPlayer ? "player" : "computer");
        Healer* healer = SpawnHealer(Friendly(), -5.f);
        healer->healAmount = 40.f;
        Unit* hurt = SpawnHurt(Friendly(), -4.f, 0.3f);
        services.playerUnit = c.isPlayer ? healer : nullptr;
        EXPECT_EQ(healer->HealAmountNow(), c.expectedHeal);
        // The player's unit is not driven by its controller, but its frame update still chooses.
        RunSeconds(0.3f);
        ASSERT_EQ(healer->ai->GetTarget(), hurt);
        const float before = hurt->health;
        if (c.isPlayer)
            healer->Attack();
        // The window holds exactly one heal. The player's swing starts at 0.3 s and hits 0.45 s
        // later, at 0.75 s, before the run ends at 0.8 s. The computer's healer started by itself,
        // but its hit also falls after `before` was read.
        RunSeconds(0.5f);
        EXPECT_FLOAT_EQ(hurt->health, before + static_cast<float>(c.expectedHeal));
        services.playerUnit = nullptr;
        healer->RemoveWithoutKilling();
        hurt->RemoveWithoutKilling();
    }
}

TEST_F(HealerTest, TheHealSparkleShowsAtMostOnceASecondWhileHealingGoesOn)
{
    Healer* healer = SpawnHealer(Friendly(), -5.f);
    Unit* hurt = SpawnHurt(Friendly(), -4.f, 0.01f);
    // Overrides the share given to SpawnHurt: with room for 100000 and only 10 left, no heal is
    // cut short at the maximum, so the health gained can be turned into a number of heals.
    hurt->maxHealth = hurt->health = 1.0e5f; // never healed up
    hurt->health = 10.f;
    RunSeconds(1.1f); // the sparkle clock starts at Init
    services.sounds.clear();
    const float before = hurt->health;
    RunSeconds(4.f);
    // Adding 0.5 before the cast rounds to the nearest whole heal; with heals of 40, a gain of 160
    // gives 4.5 and counts as 4.
    const int healed =
        static_cast<int>((hurt->health - before) / static_cast<float>(healer->HealAmountNow()) + 0.5f);
    EXPECT_GE(healed, 4) << "the healer kept healing";
    // The sparkle is counted through the sound that goes with it; the earlier sounds were cleared
    // so that the count covers the same 4 s as the heals.
    const int sparkles = services.CountSound(healer->strikeSound);
    EXPECT_GE(sparkles, 2);
    EXPECT_LE(sparkles, 4) << "one sparkle a second at most";
    EXPECT_LT(sparkles, healed);
}

TEST_F(HealerTest, TheHealingCastWaitsForItsCooldownAndCountsAsAttacking)
{
    Healer* healer = SpawnHealer(Friendly(), -5.f);
    healer->healCooldown = 1.f;
    ASSERT_TRUE(healer->CanCastHeal());
    healer->CastHeal();
    EXPECT_TRUE(healer->IsCastingHeal());
    EXPECT_TRUE(healer->IsAttacking(false));
    RunSeconds(0.95f); // the cast is over, the cooldown is not
    EXPECT_FALSE(healer->IsCastingHeal());
    EXPECT_FALSE(healer->CanCastHeal());
    // Brings the time since the cast began to 1.05 s, just past the 1 s cooldown, which therefore
    // runs from the start of the cast.
    RunSeconds(0.1f);
    EXPECT_TRUE(healer->CanCastHeal());
}

TEST_F(HealerTest, AKilledHealerHidesItsFigureAndItsNextLifeShowsItAgain)
{
    Healer* healer = SpawnHealer(Friendly(), -5.f);
    healer->Damage(1.0e6f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    ASSERT_TRUE(healer->IsDead());
    ASSERT_NE(healer->GetRenderer(), nullptr);
    EXPECT_FALSE(healer->GetRenderer()->IsEnabled());
    // Returns the dead healer to the pool with its figure still hidden, so the next spawn gets
    // that same object and must switch the renderer back on and start without a target.
    healer->RemoveWithoutKilling();
    Healer* again = SpawnHealer(Friendly(), -5.f);
    ASSERT_EQ(again, healer) << "the pool hands out the freed healer first";
    EXPECT_TRUE(again->GetRenderer()->IsEnabled());
    EXPECT_EQ(again->ai->GetTarget(), nullptr);
}
