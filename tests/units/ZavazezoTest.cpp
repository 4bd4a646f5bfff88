/*
 * Tests the wizard's two spells, the stun blast and the summoning of minions, and how upgrades,
 * difficulty and the tournament avatar change them. Both spells work in two steps: the cast starts
 * an animation and stamps the time, and the animation's "Hit" brings the effect a little later, so
 * the tests run the clock past that point before they look. Most tests clear or backdate a
 * cooldown stamp to cast at a chosen moment. The fixture replaces the battle services with its
 * own, through which a test sets the upgrade level and the avatar.
 */
#include "units/Zavazezo.h"

#include "AllocationCounter.h"
#include "campaign/CampaignData.h"
#include "KindsTestSupport.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"
#include "platform/core/Time.h"
#include "units/Healer.h"
#include "units/Minion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
/// The recording services, with the tournament's avatar perk a test can switch on.
class AvatarServices final : public RecordingServices
{
public:
    // Off unless a test switches it on, so the other tests see wizards without the perk.
    bool isZavazezoAvatar = false;
    bool IsTournamentAvatar(UnitType kind) const override
    {
        return isZavazezoAvatar && kind == UnitType::ZAVAZEZO;
    }
};

// Sets up wizards that either may summon or just blast, victims that do not act, and shortcuts
// that cast a spell and wait for its effect.
class ZavazezoTest : public KindsTest
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        // This comes after the base set-up, so that these services are the ones in force when the
        // units are spawned.
        SetBattleServices(&avatarServices);
        // The difficulty is a static value that outlives the test, so it is kept here and put back
        // in TearDown.
        savedDifficulty = CampaignData::difficulty;
    }
    void TearDown() override
    {
        CampaignData::difficulty = savedDifficulty;
        KindsTest::TearDown();
    }

    Zavazezo* SpawnMage(Team& team, float x, float y = MIDDLE_Y)
    {
        return Spawn<Zavazezo>(UnitType::ZAVAZEZO, team, x, y);
    }
    /// A swordsman of `team` at (x, y) that stands still, strikes nobody (its blows would knock the
    /// wizard away) and raises no guard (a guard would soften the blast).
    Unit* SpawnVictim(Team& team, float x, float y = MIDDLE_Y)
    {
        Unit* victim = Spawn(UnitType::RURIDUZUZE, team, x, y);
        victim->blockAnimations.clear();
        victim->ai = nullptr; // no decisions: it only takes what comes
        return victim;
    }
    /// A wizard of `team` at (x, y) that summons nothing by itself (a summon would delay a blast).
    Zavazezo* SpawnBlaster(Team& team, float x, float y = MIDDLE_Y)
    {
        Zavazezo* mage = SpawnMage(team, x, y);
        // Init sets the cap from upgrades and difficulty, so it can be zeroed only once the wizard
        // has been spawned.
        mage->maxMinions = 0;
        return mage;
    }
    static float Now() { return static_cast<float>(engine::Time::GameTime()); }
    static bool Plays(const Unit& unit, std::string_view animation)
    {
        // A unit with nothing on track 0 has no entry there and counts as not playing the
        // animation.
        const engine::TrackEntry* entry = unit.GetAnimationState()->GetCurrent(0);
        return entry && entry->GetAnimation().Name() == animation;
    }
    /// Casts the blast now and lets its "Hit" go off.
    void Blast(Zavazezo& mage)
    {
        // With a stamp infinitely long ago any cooldown is over, whatever its length.
        mage.lastStunCast = -std::numeric_limits<float>::infinity();
        mage.CastStun();
        ASSERT_TRUE(Plays(mage, mage.stunAnimation));
        // The blast's "Hit" comes 0.55 s into the animation, so 0.7 s are enough to see its
        // effect. The stun is still running then.
        RunSeconds(0.7f);
    }
    /// Casts the summon now (cooldown cleared) and lets its "Hit" bring the minion.
    void Summon(Zavazezo& mage)
    {
        mage.lastSummonCast = -std::numeric_limits<float>::infinity();
        mage.CastSummon();
        RunSeconds(1.3f);
    }
    static std::string ShownAttachment(const Unit& unit, std::string_view slotName)
    {
        // A slot that does not exist and a slot that shows nothing (a negative index) both give an
        // empty string, which never matches the names the tests expect.
        const engine::Slot* slot = unit.GetSkeleton()->FindSlot(slotName);
        if (!slot || slot->AttachmentNameIndex() < 0)
            return "";
        return slot->Data().attachmentNames[static_cast<std::size_t>(slot->AttachmentNameIndex())];
    }

    AvatarServices avatarServices;
    int savedDifficulty = 0;
};
} // namespace

// ---- the stun blast

TEST_F(ZavazezoTest, TheBlastStunsAndDamagesOnlyTheFirstThreeEnemiesInFrontWithinReach)
{
    Zavazezo* mage = SpawnBlaster(Friendly(), 0.f);
    // Five in front and in reach, in the enemy list's order; one behind; one in front out of reach.
    std::vector<Unit*> inFront;
    // They stand at x = 1, 1.6, 2.2, 2.8 and 3.4, each in a lane of its own, so the order in the
    // list is also the order of distance and lanes must not matter.
    for (int i = 0; i < 5; ++i)
    {
        const float y = GameUI::BATTLEFIELD_BOTTOM + 0.3f + 0.5f * static_cast<float>(i);
        inFront.push_back(SpawnVictim(Enemy(), 1.f + 0.6f * static_cast<float>(i), y));
    }
    // At 1.5 it is nearer than four of the five in front, so it is spared because of its side and
    // not its distance.
    Unit* behind = SpawnVictim(Enemy(), -1.5f);
    Unit* far = SpawnVictim(Enemy(), mage->attackRange + 0.5f);
    Blast(*mage);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        // The first three, 0 to 2, are stunned and lose exactly one blast's damage. The last two
        // stay untouched although they are in reach.
        const bool isVictim = i < Zavazezo::MAX_STUN_VICTIMS;
        EXPECT_EQ(inFront[i]->IsStunned(), isVictim);
        EXPECT_FLOAT_EQ(inFront[i]->health,
                        isVictim ? inFront[i]->maxHealth - mage->stunDamage : inFront[i]->maxHealth);
    }
    for (Unit* spared : {behind, far})
    {
        EXPECT_FALSE(spared->IsStunned());
        EXPECT_FLOAT_EQ(spared->health, spared->maxHealth);
    }
    // One sound for the blast, not one for each victim.
    EXPECT_EQ(avatarServices.CountSound("Stun"), 1);
}

TEST_F(ZavazezoTest, VictimsArePushedAwayFallAndStayStunnedForTheStunDuration)
{
    // Both directions are played, so a push with a fixed sign would fail in one of them.
    for (const int facing : {1, -1})
    {
        SCOPED_TRACE(facing);
        Team& own = facing == 1 ? Friendly() : Enemy();
        Team& other = facing == 1 ? Enemy() : Friendly();
        Zavazezo* mage = SpawnBlaster(own, 0.f);
        Unit* victim = SpawnVictim(other, 2.f * static_cast<float>(facing));
        mage->lastStunCast = -std::numeric_limits<float>::infinity();
        mage->CastStun();
        // The stun begins with the "Hit" and not with the cast, so its end has to be counted from
        // here.
        const float stunStart = Now() + 0.55f; // the animation's "Hit"
        // This stops 0.05 s before the "Hit", so the position read next is the one from before the
        // push.
        RunSeconds(0.5f);
        const float startX = victim->Position().x;
        RunSeconds(0.2f);
        EXPECT_TRUE(victim->IsFalling());
        RunSeconds(1.5f);
        // Multiplied by the facing, a push away from the wizard is positive for both sides.
        const float pushed = (victim->Position().x - startX) * static_cast<float>(facing);
        EXPECT_GT(pushed, 0.3f) << "knocked away from the wizard";
        EXPECT_LT(pushed, 6.f) << "not flung across the field";
        // The clock stands 2.2 s after the cast here. The wait runs to 0.1 s before the stun's
        // end, and the 0.2 s that follow go to 0.1 s after it. It needs a stunDuration above 1.75
        // s, or the time to wait would be negative.
        RunSeconds(stunStart + mage->stunDuration - 0.1f - Now());
        EXPECT_TRUE(victim->IsStunned());
        RunSeconds(0.2f);
        EXPECT_FALSE(victim->IsStunned());
        mage->RemoveWithoutKilling();
        victim->RemoveWithoutKilling();
    }
}

TEST_F(ZavazezoTest, ABarricadeInFrontIsDamagedButNeitherStunnedNorCountedAmongTheThree)
{
    Zavazezo* mage = SpawnBlaster(Friendly(), 0.f);
    Unit* barricade = Unit::CreateUnit(UnitType::BARRICADE);
    barricade->SetPosition({2.f, MIDDLE_Y, 0.f});
    // A barricade belongs to no team, so it is put into the battlefield's own list, where the
    // blast has to find it.
    barricade->Init(nullptr);
    gameUI->barricades.push_back(barricade);
    std::vector<Unit*> enemies;
    // The barricade stands among exactly three enemies. If it took one of the three places, one of
    // them would not be stunned.
    for (int i = 0; i < 3; ++i)
        enemies.push_back(SpawnVictim(Enemy(), 1.f + 0.5f * static_cast<float>(i)));
    const float barricadeHealth = barricade->health;
    Blast(*mage);

    EXPECT_LT(barricade->health, barricadeHealth);
    EXPECT_FALSE(barricade->IsStunned());
    for (Unit* enemy : enemies)
        EXPECT_TRUE(enemy->IsStunned());
    // The list was filled by hand, so it is emptied by hand as well.
    gameUI->barricades.clear();
}

TEST_F(ZavazezoTest, TheBlastGrowsWithTheStunUpgradeForZavazezosOfEitherTeam)
{
    struct Case
    {
        bool isFriendly;
        int level;
        float factor; // of stunDamage
    };
    // Each level adds 0.2, so level 2 gives 1.4 and level 3 gives 1.6. The enemy's wizard reads
    // the same level, unlike the enemy's swordsman, who gets no upgrades.
    const Case cases[] = {{true, 0, 1.f}, {true, 2, 1.4f}, {false, 2, 1.4f}, {false, 3, 1.6f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.isFriendly ? "friendly" : "enemy") << " level " << c.level);
        avatarServices.upgradeLevel = c.level;
        Team& own = c.isFriendly ? Friendly() : Enemy();
        Team& other = c.isFriendly ? Enemy() : Friendly();
        const float dir = static_cast<float>(own.direction);
        Zavazezo* mage = SpawnBlaster(own, 0.f);
        Unit* victim = SpawnVictim(other, 1.5f * dir);
        Blast(*mage);
        EXPECT_NEAR(victim->health, victim->maxHealth - mage->stunDamage * c.factor, 0.01f);
        // Both units leave, so the next case, which may swap the sides, has no other victim in
        // reach.
        mage->RemoveWithoutKilling();
        victim->RemoveWithoutKilling();
    }
}

TEST_F(ZavazezoTest, TheControlledWizardsBlastCarriesItsOwnDamageFactor)
{
    // The blast's own rule; the damage pipeline then applies the controlled unit's factor as it does
    // to every blow of a controlled unit.
    avatarServices.upgradeLevel = 1;
    Zavazezo* mage = SpawnBlaster(Friendly(), 0.f);
    const float plain = mage->stunDamage * (1.f + mage->stunUpgradePercentagePerLevel);
    EXPECT_FLOAT_EQ(mage->StunDamageNow(), plain);
    // A wizard counts as controlled when it is its team's selected unit. Nothing else changes
    // between the two readings, so the factor alone makes the difference.
    Friendly().unitSelected = mage;
    EXPECT_FLOAT_EQ(mage->StunDamageNow(), plain * mage->userControlledDamageMultiplier);
    Friendly().unitSelected = nullptr;
}

TEST_F(ZavazezoTest, TheBlastGaugeReadsHalfThreeSecondsAfterABlastAndTheNextWaitsForIt)
{
    Zavazezo* mage = SpawnBlaster(Friendly(), 0.f);
    EXPECT_FLOAT_EQ(mage->StunCooldown(), 1.f) << "a new wizard has its blast ready";
    mage->CastStun();
    const float castAt = Now();
    EXPECT_FLOAT_EQ(mage->StunCooldown(), 0.f);
    // The time since the cast is taken off, so the gauge is read 3 s after it: 3 of 6 s is the
    // half expected below.
    RunSeconds(3.f - (Now() - castAt));
    EXPECT_NEAR(mage->StunCooldown(), 0.5f, 0.01f);
    // Attack picks the blast by itself once it is ready. Here it must not, and after the next wait
    // it must.
    mage->Attack();
    EXPECT_FALSE(Plays(*mage, mage->stunAnimation)) << "no second blast within the cooldown";
    // This makes 6.1 s since the blast. The gauge has to stop at 1 and not read 6.1 / 6.
    RunSeconds(3.1f);
    EXPECT_FLOAT_EQ(mage->StunCooldown(), 1.f);
    mage->Attack();
    EXPECT_TRUE(Plays(*mage, mage->stunAnimation));
}

TEST_F(ZavazezoTest, AComputerWizardBlastsAnEnemyInAnyLaneOnceItIsWithinEightTenthsOfItsReach)
{
    struct Case
    {
        float gapFraction; // of attackRange, in x
        bool shouldBlast;
    };
    // The two gaps lie on either side of the limit of 0.8 of the reach.
    for (const Case& c : {Case{0.7f, true}, Case{0.9f, false}})
    {
        SCOPED_TRACE(c.gapFraction);
        // The wizard stands at the lower edge and its enemy at the upper one, so a rule that asked
        // for the same lane would never let it blast.
        Zavazezo* mage = SpawnBlaster(Friendly(), 0.f, GameUI::BATTLEFIELD_BOTTOM + 0.1f);
        mage->lastStunCast = -std::numeric_limits<float>::infinity(); // a pooled life keeps its last stamp
        Unit* foe = SpawnVictim(Enemy(), c.gapFraction * mage->attackRange, GameUI::BATTLEFIELD_TOP - 0.1f);
        mage->ai->SetTarget(foe);
        RunSeconds(0.2f);
        // The stamp tells whether the blast was cast. Without one it is still minus infinity and
        // the comparison is false. The 0.2 s are too short for the "Hit", so the decision is all
        // that is tested.
        EXPECT_EQ(mage->lastStunCast > Now() - 1.f, c.shouldBlast);
        mage->RemoveWithoutKilling();
        foe->RemoveWithoutKilling();
    }
}

// ---- minions

TEST_F(ZavazezoTest, TheMinionCapFollowsTheSummonUpgradeForThePlayerAndTheDifficultyForTheEnemy)
{
    struct Case
    {
        bool isFriendly;
        int summonLevel;
        int difficulty;
        int cap;
    };
    // The player's cap is 2 plus the summon level. The enemy's ignores the level: 3 on difficulty
    // 0 even at level 3, and 4 on difficulties 1 and 2.
    const Case cases[] = {
        {true, 0, 0, 2}, {true, 2, 0, 4}, {false, 3, 0, 3}, {false, 0, 1, 4}, {false, 0, 2, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.isFriendly ? "friendly" : "enemy") << " summon level "
                                        << c.summonLevel << " difficulty " << c.difficulty);
        avatarServices.upgradeLevel = c.summonLevel;
        CampaignData::difficulty = c.difficulty;
        Team& own = c.isFriendly ? Friendly() : Enemy();
        Zavazezo* mage = SpawnMage(own, c.isFriendly ? -8.f : 8.f);
        EXPECT_EQ(mage->maxMinions, c.cap);
        const int populationBefore = own.GetPopulation();
        // Two summons more than the cap are tried with the cooldown cleared each time, so nothing
        // but the cap can stop them.
        for (int i = 0; i < c.cap + 2; ++i)
            Summon(*mage);
        EXPECT_EQ(mage->MinionCount(), c.cap);
        EXPECT_EQ(own.NumberOfUnitsOfType(UnitType::MINION), c.cap);
        const int minionPopulation = Unit::GetUnitData(UnitType::MINION)->population;
        // Minions take up population like other units: the growth is the cap times the population
        // of one minion.
        EXPECT_EQ(own.GetPopulation(), populationBefore + c.cap * minionPopulation);
        EXPECT_FALSE(mage->CanSummon());
        // The loop walks a copy, because removing a unit changes the team's own list.
        for (Unit* u : std::vector<Unit*>(own.units))
            u->RemoveWithoutKilling();
    }
}

TEST_F(ZavazezoTest, AMinionAppearsInFrontOfItsWizardAndFightsForItsTeam)
{
    Zavazezo* mage = SpawnMage(Enemy(), 4.f);
    mage->CastSummon();
    RunSeconds(0.75f); // just past the summon's "Hit", before the minion walks to its post
    ASSERT_EQ(Enemy().NumberOfUnitsOfType(UnitType::MINION), 1);
    Unit* minion = nullptr;
    for (Unit* u : Enemy().units)
        if (u->type == UnitType::MINION)
            minion = u;
    ASSERT_NE(minion, nullptr);
    EXPECT_NE(dynamic_cast<Minion*>(minion), nullptr);
    EXPECT_EQ(minion->team, &Enemy());
    // The enemy faces towards smaller x, so one step in front of a wizard at 4 is 3. The tolerance
    // leaves room for the first moments of walking.
    EXPECT_NEAR(minion->Position().x, 4.f - 1.f, 0.3f);
    EXPECT_GE(avatarServices.CountSound("SummonMinion"), 1);
    EXPECT_EQ(avatarServices.CountSound("SpawnMinion"), 1);
    // It strikes an enemy in its reach like any soldier.
    Unit* foe = Spawn(UnitType::RURIDUZUZE, Friendly(), minion->Position().x - 0.8f, minion->Position().y);
    foe->ai->SetWaypoint({-100.f, foe->Position().y});
    RunSeconds(2.f);
    EXPECT_LT(foe->health, foe->maxHealth);
}

TEST_F(ZavazezoTest, AMinionThatDiedOrCameBackFromThePoolNoLongerCountsAgainstTheCap)
{
    avatarServices.upgradeLevel = 0; // cap 2
    Zavazezo* mage = SpawnMage(Friendly(), -8.f);
    Summon(*mage);
    Summon(*mage);
    ASSERT_EQ(mage->MinionCount(), 2);
    ASSERT_FALSE(mage->CanSummon());
    std::vector<Unit*> minions;
    for (Unit* u : Friendly().units)
        if (u->type == UnitType::MINION)
            minions.push_back(u);
    ASSERT_EQ(minions.size(), 2u);

    // The damage is far above a minion's health, so it dies from this one hit.
    minions[0]->Damage(1.0e6f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    // One short run lets the wizard go through its list and drop the dead minion.
    RunSeconds(0.1f);
    EXPECT_EQ(mage->MinionCount(), 1);
    EXPECT_EQ(mage->minions.value.size(), 1u) << "the dead one was dropped from the list";

    // The other is put away and taken again for the enemy: a stranger now.
    minions[1]->RemoveWithoutKilling();
    Unit* again = Unit::CreateUnit(UnitType::MINION);
    ASSERT_EQ(again, minions[1]) << "the pool hands out the freed minion first";
    again->SetPosition({10.f, MIDDLE_Y, 0.f}); // out of the wizard's reach
    // The minion joins its new team before Init, the same order in which the fixture of the spell
    // tests places a statue.
    Enemy().AddUnit(again, true);
    again->Init(&Enemy());
    RunSeconds(0.1f);
    // The minion is alive again at the same address, so neither the pointer nor its health is
    // enough for the wizard to know its own. It has to notice that a new life has begun.
    EXPECT_EQ(mage->MinionCount(), 0);
    EXPECT_TRUE(mage->CanSummon());
}

TEST_F(ZavazezoTest, OnlyTheControlledWizardSummonsAgainAfterFourSecondsTheOthersAfterFive)
{
    struct Case
    {
        bool isControlled;
        float sinceLastSummonSeconds;
        bool shouldSummon;
    };
    // The controlled wizard is tested just before and just after 4 s. The other is refused at 4.1
    // s, where the controlled one may cast, and allowed at 5.1 s.
    const Case cases[] = {{true, 4.1f, true}, {true, 3.9f, false}, {false, 4.1f, false}, {false, 5.1f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.isControlled ? "controlled" : "computer") << " after "
                                        << c.sinceLastSummonSeconds << " s");
        Zavazezo* mage = SpawnMage(Friendly(), -8.f);
        Friendly().unitSelected = c.isControlled ? mage : nullptr;
        // The stamp is set back in time and no clock is run, so the wizard cannot do anything by
        // itself in the meantime.
        mage->lastSummonCast = Now() - c.sinceLastSummonSeconds;
        EXPECT_EQ(mage->SummonCooldown() >= 1.f, c.shouldSummon);
        // CastSummon is called directly, since the Summon helper would clear the very cooldown
        // under test.
        mage->CastSummon();
        EXPECT_EQ(Plays(*mage, mage->summonAnimation), c.shouldSummon);
        Friendly().unitSelected = nullptr;
        mage->RemoveWithoutKilling();
    }
}

TEST_F(ZavazezoTest, AStunnedWizardSummonsNothingUntilItIsUpAgain)
{
    Zavazezo* mage = SpawnMage(Friendly(), -8.f);
    mage->Stun(1.f, true);
    mage->CastSummon();
    EXPECT_FALSE(Plays(*mage, mage->summonAnimation));
    // The second call comes just 1.5 s after the first, well within the summon's cooldown, so a
    // refused cast must not have used that cooldown up.
    RunSeconds(1.5f);
    mage->CastSummon();
    EXPECT_TRUE(Plays(*mage, mage->summonAnimation));
}

TEST_F(ZavazezoTest, TheTournamentAvatarDoublesThePlayersWizardAndItsSummons)
{
    avatarServices.isZavazezoAvatar = true;
    avatarServices.upgradeLevel = 2; // cap 4
    Zavazezo* mage = SpawnMage(Friendly(), -8.f);
    EXPECT_FLOAT_EQ(mage->maxHealth, 2.f * Unit::GetUnitData(UnitType::ZAVAZEZO)->maxHealth);
    EXPECT_FLOAT_EQ(mage->health, mage->maxHealth);
    // A single cast brings two minions, and both count against the cap.
    Summon(*mage);
    EXPECT_EQ(mage->MinionCount(), 2);
    // The perk is still switched on here, yet the enemy's wizard of the same kind keeps its plain
    // health and summons one minion.
    Zavazezo* foe = SpawnMage(Enemy(), 8.f);
    EXPECT_FLOAT_EQ(foe->maxHealth, Unit::GetUnitData(UnitType::ZAVAZEZO)->maxHealth);
    Summon(*foe);
    EXPECT_EQ(foe->MinionCount(), 1);
    // The next life starts from the authored health again.
    mage->RemoveWithoutKilling();
    // The perk has to be off before the spawn, since the health is set while the unit is
    // initialised. A doubled value left from the last life would show here.
    avatarServices.isZavazezoAvatar = false;
    mage = SpawnMage(Friendly(), -8.f);
    EXPECT_FLOAT_EQ(mage->maxHealth, Unit::GetUnitData(UnitType::ZAVAZEZO)->maxHealth);
}

// ---- looks

TEST_F(ZavazezoTest, ThePlayersHatFollowsTheSummonLevelAndTheStaffTheStunLevel)
{
    struct Case
    {
        int level;
        const char* hat;
        const char* staff;
    };
    // The services give one level for every upgrade, so hat and staff change together. The hat's
    // number is the level and the staff's is one more, both up to 3: level 7 still shows
    // "magehat3" and "staff3".
    const Case cases[] = {{0, "magehat0", "staff1"}, {2, "magehat2", "staff3"}, {7, "magehat3", "staff3"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        avatarServices.upgradeLevel = c.level;
        Zavazezo* mage = SpawnMage(Friendly(), -8.f);
        EXPECT_EQ(ShownAttachment(*mage, Unit::SLOT_HELMET), c.hat);
        EXPECT_EQ(ShownAttachment(*mage, Unit::SLOT_WEAPON), c.staff);
        // In the skin selection the number passed in decides the hat and not the upgrade level, so
        // it is hat 1 in all three cases.
        mage->SetSlotsForSkinSelect(*mage->GetSkeleton(), Torvane::Skin::NONE, 1);
        EXPECT_EQ(ShownAttachment(*mage, Unit::SLOT_HELMET), "magehat1");
        mage->RemoveWithoutKilling();
    }
    // At this level the player's wizard would wear "magehat3", so the template's hat shows that
    // the enemy's look ignores the upgrades.
    avatarServices.upgradeLevel = 3;
    Zavazezo* foe = SpawnMage(Enemy(), 8.f);
    EXPECT_EQ(ShownAttachment(*foe, Unit::SLOT_HELMET), "magehat0") << "the enemy wears the template's hat";
}

// ---- a crowd fight

TEST_F(ZavazezoTest, WizardsHealersAndMinionsFightingAllocateNothingPerStepOnceWarm)
{
    // Recorded calls would add allocations of the test's own to the count.
    avatarServices.isRecording = false;
    // The highest caps in these tests: five minions for each wizard of the player at level 3 and
    // four for each of the enemy on difficulty 1.
    avatarServices.upgradeLevel = 3;
    CampaignData::difficulty = 1;
    for (int i = 0; i < 3; ++i)
    {
        const float y = GameUI::BATTLEFIELD_BOTTOM + 0.4f + 0.8f * static_cast<float>(i);
        SpawnMage(Friendly(), -4.f, y);
        SpawnMage(Enemy(), 4.f, y);
        Spawn(UnitType::ZEZAZ, Friendly(), -3.f, y);
        Spawn(UnitType::ZEZAZ, Enemy(), 3.f, y);
    }
    for (int i = 0; i < 8; ++i)
    {
        const float y = GameUI::BATTLEFIELD_BOTTOM + 0.2f + 0.3f * static_cast<float>(i);
        for (Team* team : {&Friendly(), &Enemy()})
        {
            // The swordsmen start one step on their own side of the middle, so the lines meet at
            // once.
            Unit* u = Spawn(UnitType::RURIDUZUZE, *team, static_cast<float>(team->direction) * -1.f, y);
            u->maxHealth = u->health = 1.0e6f; // a long fight
        }
    }
    // Every unit that has a controller is put in the front of the formation, so nobody hangs back
    // from the fight.
    for (Team* team : {&Friendly(), &Enemy()})
        for (Unit* u : team->units)
            if (u->ai)
                u->ai->isAtFrontOfFormation = true;
    // Pools of minions and effects, the animation entries, the scratch lists and the memory of the
    // minions' controllers reach their peak: dead minions wait 25 s before they go back to the pool.
    RunSeconds(90.f);
    // The list is built before counting starts, because growing a vector allocates.
    std::vector<Zavazezo*> mages;
    for (Team* team : {&Friendly(), &Enemy()})
        for (Unit* u : team->units)
            if (auto* mage = dynamic_cast<Zavazezo*>(u))
                mages.push_back(mage);
    const float measuredFrom = static_cast<float>(engine::Time::GameTime());
    alloc_counter::Start();
    RunSeconds(6.f);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    bool hasBlasted = false;
    bool hasSummoned = false;
    // A window without spells would also allocate nothing, so at least one blast and one summon
    // must carry a stamp from inside the measured 6 s.
    for (const Zavazezo* mage : mages)
    {
        hasBlasted = hasBlasted || mage->lastStunCast > measuredFrom;
        hasSummoned = hasSummoned || mage->lastSummonCast > measuredFrom;
    }
    EXPECT_TRUE(hasBlasted) << "the wizards kept fighting";
    EXPECT_TRUE(hasSummoned) << "minions died and were summoned again";
}
