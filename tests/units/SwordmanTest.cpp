/*
 * Checks the swordsman's leap, upgrades, rage and blows by placing one or two units, giving a
 * single order and reading the result after a set time. Times and distances are chosen so that one
 * attack at most can land before the check, which lets health be compared exactly. Units come from
 * a pool and keep some of their state between lives, so several tests reset a stamp or a flag by
 * hand, or check that Init does so.
 */
#include "units/Swordman.h"

#include "KindsTestSupport.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"

#include <gtest/gtest.h>

namespace
{
// Holds the pair of swordsmen that LineUp places. Tests that run through several cases spawn their
// own units and leave both pointers null.
class SwordmanTest : public KindsTest
{
protected:
    /// A friendly swordsman at x = 0 and an enemy one `gap` ahead of it.
    void LineUp(float gap)
    {
        sword = Spawn<Swordman>(UnitType::RURIDUZUZE, Friendly(), 0.f);
        foe = Spawn(UnitType::RURIDUZUZE, Enemy(), gap);
    }
    float TrackZeroTimeScale() const { return sword->GetAnimationState()->GetCurrent(0)->TimeScale(); }

    Swordman* sword = nullptr;
    Unit* foe = nullptr;
};
} // namespace

TEST_F(SwordmanTest, AJumpAttackLandsOnceWithItsOwnDamage)
{
    LineUp(1.3f);
    sword->JumpAttack();
    ASSERT_TRUE(sword->IsInJumpAttack());
    EXPECT_TRUE(sword->IsAttacking(false));
    EXPECT_TRUE(sword->IsAtEndOfAttackAnimationAndSoCanNotChangeDirections());
    // Two seconds cover the whole leap. The exact comparison below then proves a single hit: a
    // second one, or an ordinary swing, would take off more.
    RunSeconds(2.f);
    EXPECT_FALSE(sword->IsInJumpAttack());
    EXPECT_FLOAT_EQ(foe->health, foe->maxHealth - sword->jumpAttackDamage);
    EXPECT_NE(sword->jumpAttackDamage, sword->attackDamage); // the jump's own number, not a swing's
}

TEST_F(SwordmanTest, TheLeapCarriesTheSwordsmanForward)
{
    // The enemy stands 6 away, so the leap has open ground in front of it.
    LineUp(6.f);
    const float startX = sword->Position().x;
    sword->JumpAttack();
    RunSeconds(0.7f);
    EXPECT_GT(sword->Position().x, startX + 0.3f);
}

TEST_F(SwordmanTest, OnlyThePlayerMayLeapAgainBeforeTheCooldownEnds)
{
    struct Case
    {
        bool isPlayer;
        float waitSeconds;
        bool shouldLeap;
    };
    // The computer's cooldown must end somewhere between 2 and 10.5 s, while the player may leap
    // again after 2 s.
    const Case cases[] = {
        {false, 2.f, false},
        {false, 10.5f, true},
        {true, 2.f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "player " << c.isPlayer << " after " << c.waitSeconds << " s");
        Swordman* unit = Spawn<Swordman>(UnitType::RURIDUZUZE, Friendly(), -8.f);
        services.playerUnit = c.isPlayer ? unit : nullptr;
        // A stamp far in the past clears the cooldown, since a swordsman from the pool may still
        // carry the one from the case before.
        unit->lastJumpAttack = -1000.f;
        unit->JumpAttack();
        ASSERT_TRUE(unit->IsInJumpAttack());
        RunSeconds(c.waitSeconds);
        // The first leap must be over, or the check after the second order could not tell which
        // leap it sees.
        ASSERT_FALSE(unit->IsInJumpAttack());
        unit->JumpAttack();
        EXPECT_EQ(unit->IsInJumpAttack(), c.shouldLeap);
        EXPECT_EQ(services.HasAchievement("SWORD_JUMP"), c.isPlayer);
        // Both are shared by the cases, so they are reset here. An achievement left over from one
        // case would count for the next.
        services.playerUnit = nullptr;
        services.achievements.clear();
        unit->RemoveWithoutKilling();
    }
}

TEST_F(SwordmanTest, UpgradesApplyToTheAuthoredValuesOnEveryInit)
{
    struct Case
    {
        float authoredDamage;
        int level;
        float expectedDamage;
    };
    // floor(15 x 1.3) = 19; floor(30 x 1.6) = 48
    const Case cases[] = {{15.f, 1, 19.f}, {30.f, 2, 48.f}, {30.f, 0, 30.f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.authoredDamage << " at level " << c.level);
        services.upgradeLevel = c.level;
        // CreateUnit hands out the swordsman before Init, so the damage can be set as if it had
        // been authored that way.
        auto* unit = static_cast<Swordman*>(Unit::CreateUnit(UnitType::RURIDUZUZE));
        ASSERT_FALSE(unit->hasInited) << "each case needs a fresh pooled swordsman";
        unit->attackDamage = c.authoredDamage;
        const float authoredHealth = unit->maxHealth;
        const float authoredDrag = unit->runningDrag;
        // The second Init must give the same numbers as the first. For 15 at level 1 that is 19
        // again; working on the upgraded value would give floor(19 x 1.3) = 24.
        for (int life = 0; life < 2; ++life)
        {
            unit->Init(&Friendly());
            EXPECT_FLOAT_EQ(unit->attackDamage, c.expectedDamage) << "life " << life;
            // Health grows by 20 % and drag falls by 5 % for each level, so level 2 gives 1.4
            // times the health and 0.9 times the drag.
            EXPECT_FLOAT_EQ(unit->maxHealth, authoredHealth * (1.f + 0.2f * static_cast<float>(c.level)));
            EXPECT_FLOAT_EQ(unit->health, unit->maxHealth);
            EXPECT_FLOAT_EQ(unit->runningDrag, authoredDrag * (1.f - 0.05f * static_cast<float>(c.level)));
        }
        unit->Init(&Enemy()); // the enemy gets no campaign upgrades
        // After two upgraded lives the authored values must come back unchanged.
        EXPECT_FLOAT_EQ(unit->attackDamage, c.authoredDamage);
        EXPECT_FLOAT_EQ(unit->maxHealth, authoredHealth);
    }
}

TEST_F(SwordmanTest, RageSpeedsBothSidesSwingsButOnlyThePlayersSideHitsHarder)
{
    struct Case
    {
        bool isFriendly;
        float damageFactor;
    };
    for (const Case& c : {Case{true, 1.2f}, Case{false, 1.f}})
    {
        SCOPED_TRACE(c.isFriendly ? "friendly" : "enemy");
        Team& own = c.isFriendly ? Friendly() : Enemy();
        Team& other = c.isFriendly ? Enemy() : Friendly();
        // The flag is set directly, without a spell, so nothing would end it. It is cleared again
        // at the end of the case.
        own.activeItems.isRuriduzuzeRageActive = true;
        const float x = c.isFriendly ? -5.f : 5.f;
        auto* unit = Spawn<Swordman>(UnitType::RURIDUZUZE, own, x);
        Unit* victim = Spawn(UnitType::RURIDUZUZE, other, x + 1.f * static_cast<float>(own.direction));
        unit->Attack();
        ASSERT_TRUE(unit->IsAttacking(false));
        EXPECT_FLOAT_EQ(unit->GetAnimationState()->GetCurrent(0)->TimeScale(), 1.5f);
        // At a time scale of 1.5 these 0.6 s play 0.9 s of the animation, enough for one blow and
        // too short for a second.
        RunSeconds(0.6f);
        EXPECT_FLOAT_EQ(victim->health, victim->maxHealth - unit->attackDamage * c.damageFactor);
        own.activeItems.isRuriduzuzeRageActive = false;
        unit->RemoveWithoutKilling();
        victim->RemoveWithoutKilling();
    }
}

TEST_F(SwordmanTest, RageLowersTheRunningDrag)
{
    LineUp(8.f);
    sword->Run(sword->runPower, 0.f, true);
    sword->UpdateDrag();
    // The drag is read twice in the same running state with just the flag changed between, so the
    // difference comes from the rage alone.
    const float plain = sword->Body()->LinearDrag();
    Friendly().activeItems.isRuriduzuzeRageActive = true;
    sword->UpdateDrag();
    EXPECT_FLOAT_EQ(sword->Body()->LinearDrag(), plain - sword->rageRunningDragDecrease);
}

TEST_F(SwordmanTest, ASwordsmanFromThePoolStartsItsLifeStandingStill)
{
    LineUp(1.f);
    // The speed is given right before the unit goes back to the pool, so it is still set when the
    // next life begins.
    foe->Body()->SetVelocity({30.f, 0.f}); // knocked away as it died
    foe->RemoveWithoutKilling();
    Unit* again = Spawn(UnitType::RURIDUZUZE, Friendly(), 4.f);
    ASSERT_EQ(again, foe) << "the pool hands out the object put back last";
    EXPECT_FLOAT_EQ(again->Body()->Velocity().x, 0.f);
}

TEST_F(SwordmanTest, TheComputerLeapsOnlyFromTheFrontTwoColumnsWhenAboutToReachItsTarget)
{
    struct Case
    {
        int column;
        bool shouldLeap;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}})
    {
        SCOPED_TRACE(testing::Message() << "column " << c.column);
        auto* unit = Spawn<Swordman>(UnitType::RURIDUZUZE, Friendly(), -12.f);
        Unit* target = Spawn(UnitType::RURIDUZUZE, Enemy(), 0.f);
        // The target and the column are given by hand, so the case does not depend on how the
        // controller would pick a target or form up.
        unit->ai->SetTarget(target);
        unit->ai->colInFormation = c.column;
        unit->lastJumpAttack = -1000.f;
        bool hasLeapt = false;
        // The loop steps single frames and stops at the first one that shows the leap, so the gap
        // read below is the gap at take-off. Column 2 has to go through all 480 steps without
        // leaping.
        for (int i = 0; i < 8 * 60 && !hasLeapt; ++i)
        {
            if (!unit->IsAttacking(false))
                unit->Run(unit->runPower, 0.f, true);
            RunSeconds(FRAME_SECONDS);
            hasLeapt = unit->IsInJumpAttack();
        }
        EXPECT_EQ(hasLeapt, c.shouldLeap);
        if (hasLeapt)
        {
            const float gap = target->Position().x - unit->Position().x;
            EXPECT_GT(gap, 1.f) << "it leaps before it arrives";
            EXPECT_LT(gap, 5.f);
        }
        unit->RemoveWithoutKilling();
        target->RemoveWithoutKilling();
    }
}

TEST_F(SwordmanTest, ABlowPushesItsVictimBackAboutAStepNotAcrossTheField)
{
    LineUp(1.f);
    services.playerUnit = foe; // its controller stands aside, so only the blow moves it
    sword->FaceDirection(1);
    const float startX = foe->Position().x;
    // HitWithDamage returns the unit it struck, so this also makes sure that the push measured
    // below comes from this blow.
    ASSERT_EQ(sword->HitWithDamage(1.f), foe);
    RunSeconds(2.f); // the push and the slide have run their course
    const float pushed = foe->Position().x - startX;
    EXPECT_GT(pushed, 0.2f) << "a blow is felt";
    EXPECT_LT(pushed, 2.5f) << "a blow does not send its victim flying out of the fight";
}
