/*
 * Tests how the kinds of the dead behave on a running battlefield: rising, crawling after a first
 * death, pouncing, throwing, summoning, converting and choosing targets. A test spawns units on
 * the two teams, then either calls an ability directly or lets frames run until the AI uses it,
 * and reads the result from the units, the effect pools and the night's counters. The dead stand
 * on the right and face toward negative x, the defenders mostly to their left. Many abilities are
 * guarded by a protection time or a cooldown, so the order of blow, wait and check matters.
 */
#include "endless_deads/Zombie.h"

#include "../units/KindsTestSupport.h"
#include "endless_deads/ConversionChannel.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/core/FrameLoop.h"
#include "units/Arrow.h"
#include "units/KindSupport.h"

#include <gtest/gtest.h>

namespace
{
class ZombieTest : public KindsTest
{
protected:
    void SetUp() override
    {
        KindsTest::SetUp();
        // The kill counters are static and outlive a test; the crawler test expects them to start
        // at 0.
        EndlessDeadsData::ResetToProgramStart();
    }

    /// A zombie of `kind` on the enemy team at x, shown and past its first frames.
    Zombie* Dead(UnitType kind, float x, float y = MIDDLE_Y)
    {
        Zombie* zombie = Spawn<Zombie>(kind, Enemy(), x, y);
        return zombie;
    }
    /// A friendly soldier at x that stands still (it is "the player's unit", so no controller drives it).
    Unit* StillDefender(float x, UnitType kind = UnitType::RURIDUZUZE)
    {
        Unit* unit = Spawn(kind, Friendly(), x);
        // There is one such place, so a second call hands it to the newer unit.
        services.playerUnit = unit;
        return unit;
    }
    // The blow is always struck in direction -1. The head-shot test calls Damage itself because it
    // needs the other direction.
    static void Hit(Unit& unit, float amount, bool isHeadShot = false, Unit* inflictor = nullptr)
    {
        unit.Damage(amount, -1.f, inflictor, isHeadShot, false, Unit::DAMAGE_TYPE::NORMAL);
    }
    // Reads track 0 only. With nothing playing there the name is empty, so a comparison fails
    // instead of following a null pointer.
    static std::string Playing(const Unit& unit)
    {
        const engine::TrackEntry* entry = unit.GetAnimationState()->GetCurrent(0);
        return entry ? entry->GetAnimation().Name() : std::string();
    }
    // A missing pool counts as no channel, so this can also be asked when no conversion has begun.
    static int ActiveChannels()
    {
        engine::ObjectPool* pool = AssetCache::GetEffectPool("ConversionChannel");
        return pool ? pool->ActiveCount() : 0;
    }
};
} // namespace

TEST_F(ZombieTest, EveryKindLoadsAsAZombieWithTheRulesOfItsKind)
{
    struct Row
    {
        UnitType kind;
        bool canCrawl, isRanged, isSummoner, canConvert, isLeader, isRiser, isAlwaysCrawler;
    };
    // The riser crawler is not a riser by these rules: it starts in crawl mode and is never in the
    // rising state. The leader and the Zad count as ranged besides their own ability.
    const Row rows[] = {
        {UnitType::ZOMBIE, true, false, false, false, false, false, false},
        {UnitType::ZOMBIE_RISER, true, false, false, false, false, true, false},
        {UnitType::ZOMBIE_RISER_CRAWLER, true, false, false, false, false, false, true},
        {UnitType::ZOMBIE_THROWER, true, true, false, false, false, false, false},
        {UnitType::ZOMBIE_RUNNER, false, false, false, false, false, false, false},
        {UnitType::ZOMBIE_TANK, false, false, false, false, false, false, false},
        {UnitType::ZOMBIE_LEADER, false, true, true, false, true, false, false},
        {UnitType::ZOMBIE_TANK_LEADER, false, false, false, false, true, false, false},
        {UnitType::ZOMBIE_ZAD, false, true, false, true, false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(UnitTypeName(row.kind));
        Zombie* z = Dead(row.kind, 5.f);
        ASSERT_NE(z, nullptr);
        EXPECT_TRUE(z->IsZombie());
        EXPECT_EQ(z->isAbleToCrawl, row.canCrawl);
        EXPECT_EQ(z->isRangedZombie, row.isRanged);
        EXPECT_EQ(z->isSummoner, row.isSummoner);
        EXPECT_EQ(z->isAbleToConvert, row.canConvert);
        EXPECT_EQ(z->IsLeader(), row.isLeader);
        EXPECT_EQ(z->IsRising(), row.isRiser);
        EXPECT_EQ(z->isInCrawlMode, row.isAlwaysCrawler);
        EXPECT_NE(dynamic_cast<ZombieAIController*>(z->ai), nullptr);
        // The run power is drawn around the kind's mean.
        if (!row.isAlwaysCrawler)
        {
            EXPECT_GE(z->runPower, z->baseWalkPower - z->walkPowerVariation);
            EXPECT_LE(z->runPower, z->baseWalkPower + z->walkPowerVariation);
        }
        // The next kind is spawned on the same spot, so this one has to leave first.
        z->RemoveWithoutKilling();
    }
}

TEST_F(ZombieTest, ARiserClimbsOutOfTheGroundBeforeItFightsAndKnocksBackOnlyOneDefender)
{
    // The defenders stand 0.4 to either side of the riser, so both are equally near and the limit
    // of one comes from the rule, not from the distance.
    Unit* first = Spawn(UnitType::RURIDUZUZE, Friendly(), 4.6f);
    Unit* second = Spawn(UnitType::RURIDUZUZE, Friendly(), 5.4f);
    Zombie* riser = Dead(UnitType::ZOMBIE_RISER, 5.f);
    EXPECT_TRUE(riser->IsRising());
    EXPECT_FALSE(riser->CanBePushed()); // blows struck from the grave push nobody
    EXPECT_FALSE(riser->CanRun());
    EXPECT_FALSE(riser->CanAttack());

    // Called directly, so that the effect can be read before another frame moves anyone.
    riser->KnockBackAroundRise();
    const int hit = (first->health < first->maxHealth ? 1 : 0) + (second->health < second->maxHealth ? 1 : 0);
    EXPECT_EQ(hit, 1);
    // On two booleans the inequality means exactly one is stunned. Which of the two it is stays
    // open.
    EXPECT_TRUE(first->IsStunned() != second->IsStunned());

    RunSeconds(2.f);
    EXPECT_FALSE(riser->IsRising());
    EXPECT_TRUE(riser->CanBePushed());
}

TEST_F(ZombieTest, TheFirstDeathTurnsAZombieIntoACrawlerAndOnlyTheSecondCounts)
{
    Zombie* z = Dead(UnitType::ZOMBIE, 5.f);
    RunSeconds(0.2f);
    // The 50 beyond full health must not carry over: the zombie comes back as a crawler with its
    // whole health.
    Hit(*z, z->maxHealth + 50.f);
    EXPECT_FALSE(z->IsDead());
    EXPECT_TRUE(z->isInCrawlMode);
    EXPECT_FLOAT_EQ(z->health, z->maxHealth);
    EXPECT_FLOAT_EQ(z->runPower, z->crawlPower);
    EXPECT_EQ(Playing(*z), z->transitionToCrawlModeAnimation);
    EXPECT_EQ(z->StandAnimations(), z->crawlStandAnimations);
    // A fall into crawl mode is no kill, so one zombie can never be counted twice.
    EXPECT_EQ(EndlessDeadsData::nightZombiesKilled, 0);

    // While it falls it is not cut down again; on the ground it is.
    Hit(*z, 10.f);
    EXPECT_FLOAT_EQ(z->health, z->maxHealth);
    // The protection has to run out before the next blow, or that blow would be ignored like the
    // one above.
    RunSeconds(Zombie::CRAWL_PROTECTION_SECONDS + 0.1f);
    const std::string crawling = Playing(*z);
    // The AI may already have set the crawler moving, so either animation is right.
    EXPECT_TRUE(crawling == z->crawlStandAnimations.front() || crawling == z->crawlWalkAnimations.front())
        << crawling;
    Hit(*z, z->maxHealth + 50.f);
    EXPECT_TRUE(z->IsDead());
    EXPECT_EQ(EndlessDeadsData::nightZombiesKilled, 1);
    // The tally is indexed by the enum's value, so this also shows that the kill went to the right
    // kind.
    EXPECT_EQ(EndlessDeadsData::nightKillsByKind[static_cast<std::size_t>(UnitType::ZOMBIE)], 1);
}

TEST_F(ZombieTest, AKillingHeadShotIsFinalExceptOnCrawlersAndTheImmune)
{
    struct Case
    {
        const char* what;
        UnitType kind;
        bool isCrawling;
        bool isImmune;
        bool isHeadShot;
        bool shouldDie;
        const char* deathAnimation; // when it dies
    };
    const Case cases[] = {
        {"a body blow on a zombie", UnitType::ZOMBIE, false, false, false, false, ""},
        {"a head shot on a zombie", UnitType::ZOMBIE, false, false, true, true, "Zombie-Death-Headshot"},
        {"a head shot on a crawler", UnitType::ZOMBIE, true, false, true, true, "Zombie-Crawl-Death"},
        {"a head shot on a zombie immune to them", UnitType::ZOMBIE, false, true, true, false, ""},
        {"a body blow on a kind that cannot crawl", UnitType::ZOMBIE_RUNNER, false, false, false, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Zombie* z = Dead(c.kind, 5.f);
        z->isImmuneToHeadShots = c.isImmune;
        if (c.isCrawling)
            z->SwitchToCrawl();
        // A crawler is protected for this long after it goes down; struck earlier, the third case
        // would survive its blow. The other cases wait as well, so that the rows differ only in
        // their own settings.
        RunSeconds(Zombie::CRAWL_PROTECTION_SECONDS + 0.1f);
        // The counter runs on from case to case, so only the difference tells what this blow
        // added.
        const int killsBefore = EndlessDeadsData::nightZombiesKilled;
        // The blow comes from behind the zombie (it faces -1), so the head-shot death is the backward one.
        z->Damage(z->maxHealth + 1.f, 1.f, nullptr, c.isHeadShot, false, Unit::DAMAGE_TYPE::NORMAL);
        EXPECT_EQ(z->IsDead(), c.shouldDie);
        // Whoever survives the blow must have become a crawler, and one that crawled before dies
        // as a crawler. A zombie killed by a head shot and the runner die without ever entering
        // crawl mode.
        EXPECT_EQ(z->isInCrawlMode, !c.shouldDie || c.isCrawling);
        EXPECT_EQ(EndlessDeadsData::nightZombiesKilled - killsBefore, c.shouldDie ? 1 : 0);
        // An empty name means that the row makes no claim about the animation, as for the runner.
        if (c.shouldDie && *c.deathAnimation)
        {
            EXPECT_EQ(Playing(*z), c.deathAnimation);
        }
        if (!z->IsDead())
            z->RemoveWithoutKilling();
    }
}

TEST_F(ZombieTest, AZombiePouncesAtATargetAboutThreeAheadAndItsBlowStuns)
{
    Unit* defender = StillDefender(-2.f);
    Zombie* runner = Dead(UnitType::ZOMBIE_RUNNER, 6.f);
    ASSERT_TRUE(runner->canPounce);
    // Negative means no pounce yet. The loop ends with the first frame of the pounce, so the gap
    // is measured before the leap has closed much of it.
    float gapAtPounce = -1.f;
    for (int i = 0; i < 60 * 6 && gapAtPounce < 0.f; ++i)
    {
        engine::FrameLoop::RunFrames(1);
        if (runner->IsInPounceAttack())
            gapAtPounce = runner->Position().x - defender->Position().x;
    }
    ASSERT_GT(gapAtPounce, 0.f) << "the runner never pounced";
    // The attack spot (0.7 of its reach short of the target) was 3 ahead, give or take 0.5.
    const float spotAhead = gapAtPounce - 0.7f * runner->attackRange;
    EXPECT_NEAR(spotAhead, 3.f, 0.6f);
    EXPECT_GT(runner->pouncePower, 0.f);

    RunSeconds(1.f);
    EXPECT_TRUE(runner->hasPounceHit);
    // The exact amount shows that the pounce hit once and that no ordinary blow landed in the same
    // second.
    EXPECT_FLOAT_EQ(defender->health, defender->maxHealth - runner->pounceAttackDamage);
    EXPECT_TRUE(defender->IsStunned());
    // Ten seconds must pass before the next pounce.
    runner->PounceAttack();
    EXPECT_FALSE(runner->IsInPounceAttack());
}

TEST_F(ZombieTest, LeadersShrugOffStunsAndCrawlersAreNotKnockedUpright)
{
    Zombie* leader = Dead(UnitType::ZOMBIE_LEADER, 5.f);
    leader->Stun(1.5f, true);
    EXPECT_FALSE(leader->IsStunned());

    Zombie* crawler = Dead(UnitType::ZOMBIE_RISER_CRAWLER, 3.f);
    RunSeconds(Zombie::CRAWL_PROTECTION_SECONDS + 0.1f);
    crawler->Stun(1.5f, true);
    // Being stunned and falling are separate states: the crawler is held in place, but is not
    // thrown off its feet as an upright unit would be.
    EXPECT_TRUE(crawler->IsStunned());
    EXPECT_FALSE(crawler->IsFalling());
}

TEST_F(ZombieTest, AThrowerHurlsGutsThatLandOnItsTarget)
{
    Unit* defender = StillDefender(-1.f);
    Zombie* thrower = Dead(UnitType::ZOMBIE_THROWER, 5.f);
    // Remembered across frames, because the guts may already be back in their pool by the time the
    // damage shows.
    bool hasSeenGuts = false;
    for (int i = 0; i < 60 * 4; ++i)
    {
        engine::FrameLoop::RunFrames(1);
        if (engine::ObjectPool* pool = AssetCache::GetEffectPool("Guts"); pool && pool->ActiveCount() > 0)
            hasSeenGuts = true;
        // Stopping at the first damage keeps a second throw out of the sum and catches the thrower
        // while its throw animation is still playing.
        if (defender->health < defender->maxHealth)
            break;
    }
    EXPECT_TRUE(hasSeenGuts);
    EXPECT_EQ(Playing(*thrower), thrower->zombieThrowAnimation);
    EXPECT_FLOAT_EQ(defender->health, defender->maxHealth - thrower->attackDamage);
}

TEST_F(ZombieTest, ASummonersCooldownShrinksFromFiveToTwoSecondsOverTwentySummons)
{
    Zombie* leader = Dead(UnitType::ZOMBIE_LEADER, 5.f);
    struct Case
    {
        int summons;
        float cooldown;
    };
    // The cooldown falls evenly by 3 seconds over 20 summons: 10 summons give 5 - 1.5 = 3.5.
    // Beyond 20 it stays at 2, as the case of 35 shows.
    for (const Case c : {Case{0, 5.f}, Case{10, 3.5f}, Case{20, 2.f}, Case{35, 2.f}})
    {
        leader->numberOfSummons = c.summons;
        EXPECT_FLOAT_EQ(leader->CurrentSummonCooldown(), c.cooldown) << c.summons << " summons";
    }
    // The last case left the count at 35, which would give the shortest cooldown.
    leader->numberOfSummons = 0;
    leader->SpawnRiser(); // no night is running: the summon is only counted
    EXPECT_EQ(leader->numberOfSummons, 1);
    EXPECT_FALSE(leader->CanAttack());
    // Read after the summon was counted, so the wait is the cooldown for one summon, about 5 -
    // 0.15 = 4.85 seconds, and a little more.
    RunSeconds(leader->CurrentSummonCooldown() + 0.1f);
    EXPECT_TRUE(leader->CanAttack());
}

TEST_F(ZombieTest, AConversionDragsItsVictimTowardTheHordeUntilItsHoldEnds)
{
    Unit* victim = StillDefender(0.f);
    Zombie* zad = Dead(UnitType::ZOMBIE_ZAD, 4.f);
    // Convert takes its victim from the controller's target, so the target has to be set first.
    zad->ai->SetTarget(victim);
    zad->Convert();
    ASSERT_TRUE(zad->IsChannelingConversion());
    EXPECT_FALSE(zad->CanAttack()); // a channelling Zad does nothing else
    ConversionChannel* channel = zad->currentConversionChannel;
    // The channel exists before it has hold of the victim. The wait is bounded at 180 frames, and
    // the assertion below reports a channel that never got there.
    for (int i = 0; i < 60 * 3 && !channel->HasStartedReaping(); ++i)
        engine::FrameLoop::RunFrames(1);
    ASSERT_TRUE(channel->HasStartedReaping());
    EXPECT_TRUE(victim->IsBeingReaped());
    const float heldAtX = victim->Position().x;

    RunSeconds(2.f);
    EXPECT_GT(victim->Position().x, heldAtX + 1.f); // marching toward the dead
    // Orders a run hard to the left, away from the dead. The velocity must stay positive, so the
    // hold overrides the order.
    victim->Run(-100.f, 0.f, true);
    EXPECT_GT(victim->Body()->Velocity().x, 0.f); // and it cannot be steered away

    // A whole time limit on top of the two seconds already spent, so the hold is over whenever
    // exactly it began.
    RunSeconds(channel->convertTimeLimit);
    EXPECT_FALSE(victim->IsBeingReaped());
    EXPECT_FALSE(zad->IsChannelingConversion());
    EXPECT_EQ(ActiveChannels(), 0);
    // The next conversion waits out the cooldown: its throw now spits guts instead.
    EXPECT_LT(kinds::Now() - zad->lastConvertEndTime, zad->convertCooldown);
}

TEST_F(ZombieTest, AConversionIsBrokenOffWhenItsCasterOrItsVictimDies)
{
    for (const bool isCasterKilled : {true, false})
    {
        SCOPED_TRACE(isCasterKilled ? "the Zad dies" : "the victim dies");
        Unit* victim = StillDefender(0.f);
        Zombie* zad = Dead(UnitType::ZOMBIE_ZAD, 3.f);
        zad->ai->SetTarget(victim);
        zad->Convert();
        // Long enough for the channel to take hold. Otherwise the deaths below would break off a
        // conversion that had not yet reached its victim.
        RunSeconds(1.5f);
        ASSERT_TRUE(victim->IsBeingReaped());
        // One point above full health is enough, because the Zad cannot crawl and its first death
        // is final.
        if (isCasterKilled)
            Hit(*zad, zad->maxHealth + 1.f);
        else
            Hit(*victim, victim->maxHealth * 10.f);
        // The release is looked for two frames after the death, not in the moment of the blow.
        engine::FrameLoop::RunFrames(2);
        EXPECT_FALSE(victim->IsBeingReaped()); // a victim's next life from the pool must walk freely
        EXPECT_FALSE(zad->IsChannelingConversion());
        EXPECT_EQ(ActiveChannels(), 0);
        // Cleared before the units are removed, so that the services do not keep pointing at one
        // that has left the field.
        services.playerUnit = nullptr;
        // The cast gives both entries the same type, without which the list could not be deduced.
        // The one killed above is skipped.
        for (Unit* u : {static_cast<Unit*>(zad), victim})
            if (!u->IsDead())
                u->RemoveWithoutKilling();
    }
}

TEST_F(ZombieTest, AConversionNeverStartsOnAStatueOrWithoutATarget)
{
    Zombie* zad = Dead(UnitType::ZOMBIE_ZAD, 3.f);
    zad->ai->SetTarget(nullptr);
    zad->Convert();
    EXPECT_FALSE(zad->IsChannelingConversion());
    // Built by hand instead of through Spawn: created, placed, then given to its team by Init.
    Unit* statue = Unit::CreateUnit(UnitType::STATUE);
    statue->SetPosition({-2.f, MIDDLE_Y, 0.f});
    statue->Init(&Friendly());
    zad->ai->SetTarget(statue);
    zad->Convert();
    EXPECT_FALSE(zad->IsChannelingConversion());
    EXPECT_EQ(ActiveChannels(), 0);
}

TEST_F(ZombieTest, RunnersAndTheZadHuntArchersAndMinersTheRestTakeTheNearest)
{
    // From a zombie at 5 the sword is 2 away and the archer 5. Only a weighting by kind can make
    // the archer count as the nearer one.
    Unit* sword = Spawn(UnitType::RURIDUZUZE, Friendly(), 3.f);
    Unit* archer = Spawn(UnitType::ARCHER, Friendly(), 0.f);
    struct Case
    {
        UnitType kind;
        bool prefersArcher;
    };
    for (const Case c : {Case{UnitType::ZOMBIE_RUNNER, true}, Case{UnitType::ZOMBIE_ZAD, true},
                         Case{UnitType::ZOMBIE, false}, Case{UnitType::ZOMBIE_TANK, false}})
    {
        SCOPED_TRACE(UnitTypeName(c.kind));
        Zombie* z = Dead(c.kind, 5.f);
        z->ai->formationY = MIDDLE_Y;
        // AiDistance is a preference rather than a plain distance: the smaller value wins. The
        // comparison must come out true for the hunters and false for the others.
        EXPECT_EQ(z->ai->AiDistance(archer, *z) < z->ai->AiDistance(sword, *z), c.prefersArcher);
        z->RemoveWithoutKilling();
    }
}

TEST_F(ZombieTest, AZadNeitherAttacksABarricadeNorIsDrawnToIt)
{
    Unit* barricade = Unit::CreateUnit(UnitType::BARRICADE);
    barricade->SetPosition({0.f, MIDDLE_Y, 0.f});
    // The barricade belongs to no team, so it is also entered in the list of barricades by hand.
    barricade->Init(nullptr);
    gameUI->barricades.push_back(barricade);
    // Both stand on the same spot, 1.6 from the barricade, so a different answer can only come
    // from their kind.
    Zombie* zad = Dead(UnitType::ZOMBIE_ZAD, 1.6f);
    Zombie* zombie = Dead(UnitType::ZOMBIE, 1.6f);
    EXPECT_FALSE(zad->ai->CanAttack(barricade, *zad));
    EXPECT_FALSE(zad->ai->InAgroRange(barricade, *zad));
    EXPECT_TRUE(zombie->ai->CanAttack(barricade, *zombie));
    EXPECT_TRUE(zombie->ai->InAgroRange(barricade, *zombie));
}
