/*
 * Checks the spearman from its upgrades and gear to its shield, its single spear throw, the return
 * of the spear, the Madness item and its controller. A throw is a timed sequence: the spear leaves
 * the hand at 0.42 s and the sword is drawn 0.37 s later, so many checks are placed just before or
 * after one of those moments. Tests that need exact numbers make the player control the thrower or
 * keep the foe from blocking. The last test runs a long fight to show that it stops allocating
 * memory once warm.
 */
#include "units/Spearman.h"

#include "AllocationCounter.h"
#include "KindsTestSupport.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Time.h"
#include "units/Arrow.h"
#include "units/SpearUpgradePicker.h"
#include "UpgradeServices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
class SpearmanTest : public KindsTest
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        // This must follow the base SetUp, which installs its own recorder and creates the teams.
        // From here on sounds and achievements go to upgrades, so tests in this fixture must read
        // that and not services.
        SetBattleServices(&upgrades);
        Friendly().stance = Team::Stance::ATTACK;
        Enemy().stance = Team::Stance::ATTACK;
    }

    /// The name of the weapon slot's attachment, or empty.
    static std::string Weapon(const Unit& unit)
    {
        // Neither the skeleton nor the slot is tested for null, so this is only for units that
        // have a weapon slot. A negative index means that the slot holds nothing.
        const engine::Skeleton* skeleton = unit.GetSkeleton();
        const engine::Slot* slot = skeleton->FindSlot("weapon");
        const int index = slot->AttachmentNameIndex();
        return index < 0 ? std::string() : slot->Data().attachmentNames[static_cast<std::size_t>(index)];
    }
    static std::string TrackZero(const Unit& unit)
    {
        const engine::TrackEntry* entry = unit.GetAnimationState()->GetCurrent(0);
        // An empty string means that no animation is playing on track 0.
        return entry ? entry->GetAnimation().Name() : std::string();
    }
    /// The spears now flying or stuck.
    static std::vector<engine::GameObject*> ActiveSpears()
    {
        std::vector<engine::GameObject*> spears = ActiveArrows();
        // Spears carry the same tag as arrows; the picker component is what tells them apart.
        std::erase_if(spears, [](engine::GameObject* o) { return !o->GetComponent<SpearUpgradePicker>(); });
        return spears;
    }
    /// Throws, and runs until the spear has left the hand.
    static void Throw(Spearman& spearman)
    {
        // A fatal check inside a helper returns only from the helper, so after a failed throw the
        // calling test still goes on.
        ASSERT_TRUE(spearman.ThrowSpear());
        RunSeconds(0.45f);
        ASSERT_TRUE(spearman.hasThrownSpear);
    }
    /// An enemy swordsman `gap` ahead of x = 0 that cannot raise its guard (a raised guard takes 70 %
    /// off a blow) and has health to spare.
    Unit* Victim(float gap)
    {
        // The gap is used directly as the x position, so it equals the distance only if the
        // thrower stands at x = 0.
        Unit* foe = Spawn(UnitType::RURIDUZUZE, Enemy(), gap);
        foe->blockAnimations.clear();
        // The health is raised after spawning, because Init sets it.
        foe->maxHealth = foe->health = 10000.f;
        return foe;
    }
    /// Runs frames until a spear sticks in `unit` (true), for at most `seconds`.
    static bool RunUntilASpearSticksIn(const Unit& unit, float seconds)
    {
        for (float t = 0.f; t < seconds; t += FRAME_SECONDS)
        {
            // Stepping one frame at a time returns control on the first frame in which a spear is
            // seen stuck, so the caller reads the health right after the hit.
            RunSeconds(FRAME_SECONDS);
            for (engine::GameObject* spear : ActiveSpears())
                if (spear->Parent() == &unit.Object())
                    return true;
        }
        return false;
    }

    UpgradeServices upgrades;
};
} // namespace

// ---- upgrades

TEST_F(SpearmanTest, UpgradesApplyToTheAuthoredValuesOnEveryLifeOfThePlayersSideOnly)
{
    struct Case
    {
        float authoredChance;
        int spear, shield, helmet;
        float expectedChance;
        float healthFactor;
        float damageFactor;
    };
    // 0.5 + 0.1 x 2 = 0.7; health x (1 + 0.2 x shield + 0.2 x helmet); damage floor(x (1 + 0.2 x spear))
    const Case cases[] = {
        {0.5f, 0, 2, 0, 0.7f, 1.4f, 1.f},
        {0.3f, 3, 1, 2, 0.4f, 1.6f, 1.6f},
        {0.2f, 0, 0, 0, 0.2f, 1.f, 1.f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "spear " << c.spear << " shield " << c.shield << " helmet " << c.helmet);
        upgrades.levels = {
            {"zovuvazi_spear", c.spear}, {"zovuvazi_shield", c.shield}, {"zovuvazi_helmet", c.helmet}};
        // The unit is created without Init, unlike in Spawn, so that an authored chance can be
        // written in before the first Init takes it as the base value. The units are not given
        // back between cases, which is why each case gets a fresh one.
        auto* unit = static_cast<Spearman*>(Unit::CreateUnit(UnitType::ZOVUVAZI));
        ASSERT_FALSE(unit->hasInited) << "each case needs a fresh pooled spearman";
        unit->zovuvaziBlockChance = c.authoredChance;
        const float authoredHealth = unit->maxHealth;
        const float authoredDamage = unit->attackDamage;
        for (int life = 0; life < 2; ++life)
        {
            // The second pass shows that nothing adds up over lives: in the first row the chance
            // must stay 0.5 + 0.2 = 0.7 and not become 0.9.
            unit->Init(&Friendly());
            EXPECT_FLOAT_EQ(unit->zovuvaziBlockChance, c.expectedChance) << "life " << life;
            EXPECT_FLOAT_EQ(unit->maxHealth, authoredHealth * c.healthFactor);
            // Init must also fill the unit up to the raised maximum, not leave it at the authored
            // health.
            EXPECT_FLOAT_EQ(unit->health, unit->maxHealth);
            EXPECT_FLOAT_EQ(unit->attackDamage, std::floor(authoredDamage * c.damageFactor));
        }
        unit->Init(&Enemy()); // the enemy gets no campaign upgrades
        EXPECT_FLOAT_EQ(unit->zovuvaziBlockChance, c.authoredChance);
        EXPECT_FLOAT_EQ(unit->maxHealth, authoredHealth);
        EXPECT_FLOAT_EQ(unit->attackDamage, authoredDamage);
    }
}

TEST_F(SpearmanTest, ThePlayersPlainZovuvaziWearsItsGearByUpgradeLevelAndTheVariantsKeepTheirOwn)
{
    // The names do not all count alike: spear level 2 shows "spear3", as an unimproved spear is
    // "spear1", while shield level 3 shows "shield3" and helmet level 1 "spearhelm1".
    upgrades.levels = {{"zovuvazi_spear", 2}, {"zovuvazi_shield", 3}, {"zovuvazi_helmet", 1}};
    Unit* plain = Spawn(UnitType::ZOVUVAZI, Friendly(), -5.f);
    EXPECT_EQ(Weapon(*plain), "spear3");
    // The slot's current attachment is compared with the one looked up by name, so this checks the
    // very object worn. The shield hangs in the slot named "Arrow1".
    EXPECT_EQ(plain->GetSkeleton()->FindSlot("helm")->GetAttachment(),
              plain->GetSkeleton()->GetAttachment("helm", "spearhelm1"));
    EXPECT_EQ(plain->GetSkeleton()->FindSlot("Arrow1")->GetAttachment(),
              plain->GetSkeleton()->GetAttachment("Arrow1", "shield3"));
    Unit* enemy = Spawn(UnitType::ZOVUVAZI, Enemy(), 5.f);
    EXPECT_EQ(Weapon(*enemy), "spear1") << "the enemy's gear is the template's";
    Unit* golden = Spawn(UnitType::ZOVUVAZI_GOLD, Friendly(), -6.f);
    // The golden spear uses the same attachment name as the upgraded plain one, so only the tint
    // checked below tells them apart.
    EXPECT_EQ(Weapon(*golden), "spear3");
    const engine::Color weaponTint = golden->GetSkeleton()->FindSlot("weapon")->GetColor();
    EXPECT_NE(weaponTint.b, 1.f) << "the golden spear is tinted";
}

// ---- the shield

TEST_F(SpearmanTest, TheShieldStopsOnlyBlockableHitsAndOnlyByItsChance)
{
    struct Case
    {
        float chance;
        bool isBlockable;
        bool shouldBlock;
    };
    // Chances of 0 and 1 take the luck out of the roll, so each row has one certain outcome.
    const Case cases[] = {
        {1.f, true, true},
        {1.f, false, false}, // an unblockable hit is never stopped by the roll
        {0.f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "chance " << c.chance << " blockable " << c.isBlockable);
        auto* unit = Spawn<Spearman>(UnitType::ZOVUVAZI, Enemy(), 5.f);
        unit->zovuvaziBlockChance = c.chance;
        // Cleared in each case, so the count below includes only this blow.
        upgrades.sounds.clear();
        unit->Damage(40.f, -1.f, nullptr, false, c.isBlockable, Unit::DAMAGE_TYPE::NORMAL);
        // A blocked blow costs no health at all, so full health afterwards means that the shield
        // stopped it.
        EXPECT_EQ(unit->health == unit->maxHealth, c.shouldBlock);
        EXPECT_EQ(upgrades.CountSound("ImpactShield"), c.shouldBlock ? 1 : 0);
        unit->RemoveWithoutKilling();
    }
}

TEST_F(SpearmanTest, AHalfChanceShieldStopsAboutHalfOfTheBlows)
{
    auto* unit = Spawn<Spearman>(UnitType::ZOVUVAZI, Enemy(), 5.f);
    unit->zovuvaziBlockChance = 0.5f;
    int blocked = 0;
    for (int i = 0; i < 400; ++i)
    {
        // Health is refilled before each blow; without that, the first hit to get through would
        // make all later blocks look like hits.
        unit->health = unit->maxHealth;
        unit->Damage(1.f, -1.f, nullptr, false, true, Unit::DAMAGE_TYPE::NORMAL);
        blocked += unit->health == unit->maxHealth ? 1 : 0;
    }
    // With 400 blows at one half, 200 blocks are expected with a standard deviation of 10, so
    // these limits lie five deviations out and chance alone will hardly ever break them.
    EXPECT_GT(blocked, 150);
    EXPECT_LT(blocked, 250);
}

// ---- the spear throw

TEST_F(SpearmanTest, ASpearIsThrownOnceThenTheSwordIsUsedUntilReArmed)
{
    auto* spearman = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), 0.f);
    // Making the spearman the player's unit keeps its controller out of the way, so it does only
    // what the test tells it.
    upgrades.playerUnit = spearman;
    ASSERT_EQ(Weapon(*spearman), "spear1");
    ASSERT_TRUE(spearman->ThrowSpear());
    EXPECT_TRUE(spearman->IsThrowingSpear());
    EXPECT_TRUE(spearman->IsAttacking(false));
    EXPECT_TRUE(upgrades.HasAchievement("THROW_A_SPEAR"));
    // A second order during the throw must be refused and must not start the throw again.
    EXPECT_FALSE(spearman->ThrowSpear()) << "mid-throw";

    RunSeconds(0.45f); // past the release at 0.42 s
    ASSERT_TRUE(spearman->hasThrownSpear);
    EXPECT_EQ(Weapon(*spearman), "") << "the hand is empty while the spear flies";
    EXPECT_EQ(ActiveSpears().size(), 1u);
    // The shorter reach applies from the moment the spear is gone, before the sword is in the
    // hand.
    EXPECT_FLOAT_EQ(spearman->attackRangeMultiplier, Spearman::SWORD_REACH_MULTIPLIER);
    EXPECT_GT(Friendly().lastProjectileLaunchTime, 0.f);
    // Brings the time to about 0.85 s, just past the drawing of the sword at 0.42 + 0.37 = 0.79 s.
    RunSeconds(0.4f);
    EXPECT_EQ(Weapon(*spearman), "spearsword");

    RunSeconds(0.5f);
    ASSERT_FALSE(spearman->IsThrowingSpear());
    // The throw has ended by now, so this refusal comes from the missing spear and not from the
    // animation.
    EXPECT_FALSE(spearman->ThrowSpear()) << "a second throw before re-arming";
    EXPECT_NE(TrackZero(*spearman), spearman->spearThrowAnimation) << "and it plays nothing";

    // The sword fights on at the shorter reach.
    Unit* foe = Spawn(UnitType::RURIDUZUZE, Enemy(), 1.2f);
    spearman->Attack();
    ASSERT_TRUE(spearman->IsAttacking(false));
    RunSeconds(0.8f);
    EXPECT_LT(foe->health, foe->maxHealth);
    EXPECT_EQ(Weapon(*spearman), "spearsword");
}

TEST_F(SpearmanTest, TheThrownSpearFliesAtTheFacingEnemyDealsItsDamageAndSticks)
{
    auto* spearman = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), 0.f);
    upgrades.playerUnit = spearman; // no controller steps in
    Unit* foe = Victim(6.f);        // out of reach of the swordsman's charge
    ASSERT_TRUE(spearman->ThrowSpear());
    // The limit is 1.5 s, about 90 frames; a spear that misses makes this return false and ends
    // the test.
    ASSERT_TRUE(RunUntilASpearSticksIn(*foe, 1.5f)) << "the spear sticks where it hit";
    const float lost = foe->maxHealth - foe->health;
    // A body hit deals the spear's damage, a head shot the shooter's bonus on top of it.
    EXPECT_TRUE(lost == spearman->spearDamage ||
                lost == spearman->spearDamage + spearman->headShotBonusDamage)
        << "lost " << lost;
    const std::vector<engine::GameObject*> spears = ActiveSpears();
    // Exactly one spear may be left, the one stuck in the foe, which shows that a throw does not
    // launch two.
    ASSERT_EQ(spears.size(), 1u);
    const auto* picker = spears.front()->GetComponent<SpearUpgradePicker>();
    // Without upgrades the picker shows spear 1, and the child objects must agree with it.
    EXPECT_EQ(picker->ShownSpear(), 1);
    EXPECT_TRUE(picker->Object().FindChild("Spear1")->IsActiveSelf());
    EXPECT_FALSE(picker->Object().FindChild("Spear3")->IsActiveSelf());
}

TEST_F(SpearmanTest, TheControlledZovuvazisSpearHitsHarder)
{
    auto* spearman = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), 0.f);
    // The selection on the team and the player's unit are two separate settings, and a unit under
    // the player's control has both.
    Friendly().unitSelected = spearman;
    upgrades.playerUnit = spearman;
    Unit* foe = Victim(6.f);
    ASSERT_TRUE(spearman->ThrowSpear());
    ASSERT_TRUE(RunUntilASpearSticksIn(*foe, 1.5f));
    const float lost = foe->maxHealth - foe->health;
    // x 2 for the arrow's damage, and the damage pipeline's own x 2 for the controlled inflictor
    const float body = spearman->spearDamage * spearman->userControlledDamageMultiplier *
                       spearman->userControlledDamageMultiplier;
    // The head shot bonus is added after the first doubling but before the second. With a spear
    // damage of 10 and a bonus of 5, a body hit would cost 40 and a head shot (20 + 5) x 2 = 50.
    const float head =
        (spearman->spearDamage * spearman->userControlledDamageMultiplier + spearman->headShotBonusDamage) *
        spearman->userControlledDamageMultiplier;
    EXPECT_TRUE(lost == body || lost == head) << "lost " << lost;
}

TEST_F(SpearmanTest, ASpearInTheHeadAtCloseRangeKillsWithASpearDeath)
{
    auto* spearman = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), 0.f);
    upgrades.playerUnit = spearman;
    Unit* foe = Victim(3.f); // close: the spear is still at head height when it arrives
    // One point of health makes any hit deadly, so the test turns on which death is played, not on
    // how much damage was dealt.
    foe->health = 1.f;
    ASSERT_TRUE(spearman->ThrowSpear());
    // Stops on the frame in which the foe dies, at most 90 frames or 1.5 s on, so the death
    // animation is still the one on track 0.
    for (int frame = 0; frame < 90 && !foe->IsDead(); ++frame)
        RunSeconds(FRAME_SECONDS);
    ASSERT_TRUE(foe->IsDead());
    const std::string death = TrackZero(*foe);
    // Either the single frontal spear death or one from the list will do; any other death means
    // that the hit was not treated as a spear to the head.
    const bool isSpearDeath = death == foe->headShotSpearFrontDeathAnimation ||
                              std::ranges::find(foe->headShotSpearDeathAnimations, death) !=
                                  foe->headShotSpearDeathAnimations.end();
    EXPECT_TRUE(isSpearDeath) << death;
}

TEST_F(SpearmanTest, TheSpearComesBackByItsRules)
{
    struct Case
    {
        const char* label;
        UnitType kind;
        bool isFriendly;
        bool hasZovuvaziAvatar;
        float x; // where it throws from
        float secondsAfterThrow;
        bool shouldHaveSpear;
    };
    // The two golden rows far from home bracket the wait: the spear is still away in the 8 s row
    // and back in the 10.5 s row. The last row needs no wait, as standing behind its own wall is
    // enough.
    const Case cases[] = {
        {"plain, far from home", UnitType::ZOVUVAZI, true, false, 0.f, 10.5f, false},
        {"golden, far from home, 10.5 s", UnitType::ZOVUVAZI_GOLD, true, false, 0.f, 10.5f, true},
        {"golden, far from home, 8 s", UnitType::ZOVUVAZI_GOLD, true, false, 0.f, 8.f, false},
        {"enemy golden", UnitType::ZOVUVAZI_GOLD, false, false, 0.f, 10.5f, true},
        {"player's under the Zovuvazi avatar", UnitType::ZOVUVAZI, true, true, 0.f, 10.5f, true},
        {"enemy under the player's avatar", UnitType::ZOVUVAZI, false, true, 0.f, 10.5f, false},
        {"behind its own wall", UnitType::ZOVUVAZI, true, false, FRIENDLY_WALL_X - 4.f, 0.f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        upgrades.hasAvatar = c.hasZovuvaziAvatar;
        upgrades.avatar = UnitType::ZOVUVAZI;
        Team& own = c.isFriendly ? Friendly() : Enemy();
        // Cases are written for the friendly side; for the enemy the position is mirrored.
        const float x = c.isFriendly ? c.x : -c.x;
        auto* unit = Spawn<Spearman>(c.kind, own, x);
        // The name is noted before the throw, because what must come back is the spear that this
        // kind carried, not a fixed one.
        const std::string spear = Weapon(*unit);
        Throw(*unit);
        // Throw has already used 0.45 s, so the check comes 1 s plus the row's time after the
        // throw began, for example 11.5 s for a row of 10.5.
        RunSeconds(0.55f + c.secondsAfterThrow); // the sword is drawn 0.37 s after the release
        EXPECT_EQ(!unit->hasThrownSpear, c.shouldHaveSpear);
        EXPECT_EQ(Weapon(*unit), c.shouldHaveSpear ? spear : std::string("spearsword"));
        EXPECT_FLOAT_EQ(unit->attackRangeMultiplier,
                        c.shouldHaveSpear ? 1.f : Spearman::SWORD_REACH_MULTIPLIER);
        unit->RemoveWithoutKilling();
        // Spears left flying or stuck are switched off, so that they cannot hit or be counted in
        // the next case.
        for (engine::GameObject* s : ActiveSpears())
            s->SetActive(false);
    }
}

TEST_F(SpearmanTest, ANewLifeStartsWithTheSpearInHand)
{
    auto* unit = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), 0.f);
    ASSERT_TRUE(unit->ThrowSpear());
    RunSeconds(0.45f); // thrown; the sword is still to come
    // The unit is put back about 0.03 s after the release, with the sword due some 0.34 s later.
    // The half second run in the new life passes that moment, so a leftover timer would show
    // itself.
    unit->RemoveWithoutKilling();
    Unit* again = Spawn(UnitType::ZOVUVAZI, Friendly(), 0.f);
    // The test proves something only if the same object comes back, so it stops here if the pool
    // returns another one.
    ASSERT_EQ(again, unit) << "the pool hands out the object put back last";
    RunSeconds(0.5f);
    EXPECT_FALSE(unit->hasThrownSpear);
    EXPECT_EQ(Weapon(*unit), "spear1") << "no sword from the last life's throw";
    EXPECT_FLOAT_EQ(unit->attackRangeMultiplier, 1.f);
}

// ---- Zovuvazi Madness

TEST_F(SpearmanTest, MadnessSpeedsBothSidesSwingsButOnlyThePlayersSideHitsHarder)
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
        own.activeItems.isZovuvaziMadnessActive = true;
        const float x = c.isFriendly ? -5.f : 5.f;
        auto* unit = Spawn<Spearman>(UnitType::ZOVUVAZI, own, x);
        // The victim stands 1.2 in front of the attacker in its team's direction: at -3.8 for the
        // friendly case and at 3.8 for the enemy one.
        Unit* victim = Spawn(UnitType::RURIDUZUZE, other, x + 1.2f * static_cast<float>(own.direction));
        victim->blockAnimations.clear(); // the blow lands in full
        unit->Attack();
        ASSERT_TRUE(unit->IsAttacking(false));
        // The faster swing is the part that both sides get; the damage factor below is not.
        EXPECT_FLOAT_EQ(unit->GetAnimationState()->GetCurrent(0)->TimeScale(), 1.5f);
        RunSeconds(0.5f);
        // The damage is rounded down before the Madness factor is applied, so 10.5 would give 10 x
        // 1.2 = 12.
        EXPECT_FLOAT_EQ(victim->health, victim->maxHealth - std::floor(unit->attackDamage) * c.damageFactor);
        ASSERT_NE(unit->madnessEffect, nullptr) << "the template has its Madness glow";
        EXPECT_TRUE(unit->madnessEffect->IsActiveSelf());
        // The item is switched off while the unit still lives, as the glow has to follow the item
        // and not the end of the unit.
        own.activeItems.isZovuvaziMadnessActive = false;
        RunSeconds(0.1f);
        EXPECT_FALSE(unit->madnessEffect->IsActiveSelf()) << "the glow goes out with the Madness";
        unit->RemoveWithoutKilling();
        victim->RemoveWithoutKilling();
    }
}

// ---- the controller

TEST_F(SpearmanTest, TheComputerThrowsOnlyWhenAllowedAndOnlyAtATargetThreeToEightAheadInItsLane)
{
    struct Case
    {
        bool isAllowed;
        float gap;
        float laneOffset;
        bool shouldThrow;
    };
    // The gaps of 2 and 9 lie on either side of the allowed three to eight, and the last row has a
    // good distance but a target 0.8 off the thrower's lane.
    const Case cases[] = {
        {true, 5.f, 0.f, true},  {false, 5.f, 0.f, false}, {true, 2.f, 0.f, false},
        {true, 9.f, 0.f, false}, {true, 5.f, 0.8f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "allowed " << c.isAllowed << " gap " << c.gap << " lane " << c.laneOffset);
        auto* unit = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), -8.f);
        Unit* target = Spawn(UnitType::RURIDUZUZE, Enemy(), -8.f + c.gap, MIDDLE_Y + c.laneOffset);
        auto& ai = static_cast<SpearmanAIController&>(*unit->ai);
        if (c.isAllowed)
            ai.EnableASingleSpearThrow();
        ai.SetTarget(target);
        unit->FaceDirection(1);
        // One direct call makes one decision, with no frame run since spawning, so the gap and the
        // lane are exactly those of the row.
        ai.Update();
        EXPECT_EQ(unit->IsThrowingSpear(), c.shouldThrow);
        // Permission is spent by a throw only: a row that was allowed but had a bad target still
        // holds it afterwards.
        EXPECT_EQ(ai.canThrowASpear, c.isAllowed && !c.shouldThrow) << "a throw uses up the permission";
        unit->RemoveWithoutKilling();
        target->RemoveWithoutKilling();
    }
}

TEST_F(SpearmanTest, ARunningZovuvaziKeepsItsGuardUpExceptAgainstArchersAndGiants)
{
    struct Case
    {
        UnitType targetKind;
        bool shouldGuard;
    };
    for (const Case& c :
         {Case{UnitType::RURIDUZUZE, true}, Case{UnitType::ARCHER, false}, Case{UnitType::GIANT, false}})
    {
        SCOPED_TRACE(UnitTypeName(c.targetKind));
        auto* unit = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), -8.f);
        Unit* target = Spawn(c.targetKind, Enemy(), 4.f);
        // Running builds up over frames, so the order is repeated before each one until the unit
        // counts as running, for at most 30 frames.
        for (int i = 0; i < 30 && !unit->IsRunning(); ++i)
        {
            unit->Run(unit->runPower, 0.f, true);
            RunSeconds(FRAME_SECONDS);
        }
        ASSERT_TRUE(unit->IsRunning());
        // Puts the last guard far in the past, so that its timing cannot keep the new one down.
        unit->blockTime = -100.f;
        unit->ai->SetTarget(target);
        // Confirms the threat first, so a guard that stays down can be put down to the kind of
        // target and not to a lack of danger.
        ASSERT_TRUE(unit->ai->IsUnderThreat());
        unit->ai->UpdateBlock();
        EXPECT_EQ(unit->IsBlocking(), c.shouldGuard);
        unit->RemoveWithoutKilling();
        target->RemoveWithoutKilling();
    }
}

TEST_F(SpearmanTest, AStandingZovuvaziRaisesItsGuardWhenThreatenedWhateverItFaces)
{
    auto* unit = Spawn<Spearman>(UnitType::ZOVUVAZI, Friendly(), -8.f);
    Unit* archer = Spawn(UnitType::ARCHER, Enemy(), 2.f);
    RunSeconds(0.2f);
    ASSERT_FALSE(unit->IsRunning());
    unit->blockTime = -100.f;
    // An archer is the target against which a running spearman keeps its guard down, so a raised
    // guard here comes from standing still.
    unit->ai->SetTarget(archer);
    unit->ai->UpdateBlock();
    EXPECT_TRUE(unit->IsBlocking());
}

// ---- cost

namespace
{
/// Every second, each spearman that can throws its spear (given back first if it is gone), so the
/// throw, the spear's flight and stick, and the sword are all exercised on top of the fighting.
class SpearVolleys final : public engine::BehaviourOf<SpearVolleys>
{
public:
    std::vector<Spearman*> spearmen;
    void FixedUpdate() override
    {
        // Physics steps last 0.02 s, so 50 of them make one second between volleys.
        if (++step % 50 != 0)
            return;
        for (Spearman* spearman : spearmen)
        {
            // A spearman in the middle of an attack misses this volley and gets its next chance a
            // second later.
            if (spearman->IsDead() || spearman->IsAttacking(false))
                continue;
            // ThrowSpear refuses a unit whose spear is gone, so the spear has to be given back
            // first.
            if (spearman->hasThrownSpear)
                spearman->ReattachSpear();
            spearman->ThrowSpear();
        }
    }

private:
    int step = 0;
};
} // namespace

TEST_F(SpearmanTest, SpearmenAndGiantsFightingAllocateNothingOnceWarm)
{
    // Recording is turned off so that the recorder's own growing lists are not counted as
    // allocations of the fight.
    upgrades.isRecording = false;
    SpearVolleys* volleys = engine::GameObject::Create("SpearVolleys")->AddComponent<SpearVolleys>();
    for (Team* team : {&Friendly(), &Enemy()})
    {
        const float dir = static_cast<float>(team->direction);
        for (int i = 0; i < 8; ++i)
        {
            // Eight rows 0.3 apart, from 0.2 to 2.3 above the lower edge of the battlefield.
            const float y = GameUI::BATTLEFIELD_BOTTOM + 0.2f + 0.3f * static_cast<float>(i);
            // Even numbers are golden and odd ones plain, four of each on a side. They stand 3,
            // 3.5 or 4 from the middle, so the two lines meet soon.
            auto* spearman = Spawn<Spearman>(i % 2 ? UnitType::ZOVUVAZI : UnitType::ZOVUVAZI_GOLD, *team,
                                             -3.f * dir - 0.5f * static_cast<float>(i % 3) * dir, y);
            spearman->maxHealth = spearman->health = 1e7f; // nobody dies: the fight goes on
            volleys->spearmen.push_back(spearman);
        }
        for (int i = 0; i < 2; ++i)
        {
            // The giants start behind their spearmen, at 5 from the middle.
            Unit* giant = Spawn(UnitType::GIANT, *team, -5.f * dir, MIDDLE_Y + 0.5f * static_cast<float>(i));
            giant->maxHealth = giant->health = 1e7f;
        }
        // Madness is on for both teams, so its glow and faster swings are part of what is
        // measured.
        team->activeItems.isZovuvaziMadnessActive = true;
    }
    RunSeconds(20.f); // warm: every pooled effect used, animation entries and buffers at their peak
    alloc_counter::Start();
    // Five seconds hold about five volleys, so throws, flights and sword fighting all fall within
    // the count.
    RunSeconds(5.f);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    const float now = static_cast<float>(engine::Time::GameTime());
    // Guards against an empty success: a field where nobody threw would also allocate nothing.
    // With a volley every second, the last launch should be less than 2 s old on each side.
    EXPECT_GT(Friendly().lastProjectileLaunchTime, now - 2.f) << "spears flew while it was counted";
    EXPECT_GT(Enemy().lastProjectileLaunchTime, now - 2.f);
}
