/*
 * Puts a team's economy through its whole cycle: an order is charged in gold and population, waits
 * in the build queue, becomes a unit as game time runs, and can be cancelled or lost again. The
 * fixture creates the teams in `MakeTeams`, so each test calls it before touching `Friendly()` or
 * `Enemy()`. Tests then write gold, population or service flags directly, issue orders, and either
 * inspect the team at once or advance the clock with `RunGameSeconds`. Refusal cues, sounds and
 * achievements are read back from the shared `services` object. Many cases run the same order on
 * both sides, because prices, build times and rewards differ between the player's team and the
 * enemy.
 */
#include "TeamTestSupport.h"
#include "battle/GameUI.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Type = UnitType;
using Cue = BattleServices::NotEnoughCue;
} // namespace

class TeamEconomy : public TeamTest
{
};

// Each row sits on one side of a limit. For gold, 500 - 500 = 0 is accepted and 499 is refused.
// For population, 38 + 2 = 40 is accepted and 39 + 2 = 41 is refused. A refused order must leave
// gold, population and queue untouched.
TEST_F(TeamEconomy, QueueingChargesGoldAndPopulationOnlyWhenBothSuffice)
{
    struct Case
    {
        const char* name;
        int gold;
        int population;
        Type kind;
        bool isQueued;
        int goldAfter;
    };
    // swordsman: 150 gold, population 2; spearman: 500 gold, population 1
    const Case cases[] = {
        {"exact gold", 500, 0, Type::ZOVUVAZI, true, 0},
        {"one gold short", 499, 0, Type::ZOVUVAZI, false, 499},
        {"population would reach 41", 1000, 39, Type::RURIDUZUZE, false, 1000},
        {"population reaches 40 exactly", 1000, 38, Type::RURIDUZUZE, true, 850},
    };
    MakeTeams();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (Team* team : {&Friendly(), &Enemy()})
        {
            // The rows share the same two teams, so all three values are reset first. Without the
            // clear, the entry queued by the first row would still be counted in the later ones.
            team->gold = c.gold;
            team->population = c.population;
            team->buildQueue.clear();
            EXPECT_EQ(team->QueueUnit(c.kind), c.isQueued);
            EXPECT_EQ(team->gold, c.goldAfter);
            // The expected population comes from the loaded template, and it is due at queueing,
            // before any build time has passed.
            const int unitPopulation = Unit::GetUnitData(c.kind)->population;
            EXPECT_EQ(team->population, c.population + (c.isQueued ? unitPopulation : 0));
            EXPECT_EQ(team->buildQueue.size(), c.isQueued ? 1u : 0u);
        }
    }
}

TEST_F(TeamEconomy, OnlyTheFriendlyTeamGetsTheRefusalCueAndSound)
{
    MakeTeams();
    Friendly().gold = 100;
    Enemy().gold = 100;
    // Both teams are short, 100 gold against a price of 500, so both orders are refused, but only
    // this one may leave a cue.
    Friendly().QueueUnit(Type::ZOVUVAZI);
    Enemy().QueueUnit(Type::ZOVUVAZI);
    // Gold is now ample for a miner at 100, which leaves population as the sole reason to refuse:
    // 40 + 1 = 41.
    Friendly().gold = 1000;
    Friendly().population = 40;
    Friendly().QueueUnit(Type::MINER);

    // Two cues for three refusals show that the enemy's was silent. The assertion is fatal because
    // the next lines index the list.
    ASSERT_EQ(services.cues.size(), 2u);
    EXPECT_EQ(services.cues[0], Cue::GOLD);
    EXPECT_EQ(services.cues[1], Cue::POPULATION);
    EXPECT_EQ(services.CountSound("Error"), 2);
}

TEST_F(TeamEconomy, ReachingTheLimitExactlyUnlocksMaxPopulationForTheFriendlyTeamOnly)
{
    MakeTeams();
    for (Team* team : {&Friendly(), &Enemy()})
    {
        // An order for a swordsman takes either team from 38 to 40 exactly. The unlock must come
        // at queueing, since no game time runs in this test.
        team->gold = 1000;
        team->population = 38;
        team->QueueUnit(Type::RURIDUZUZE);
    }
    // Both teams reached the limit, so a count of 2 would mean that the enemy had also unlocked
    // it.
    EXPECT_EQ(std::count(services.achievements.begin(), services.achievements.end(), "MAX_POPULATION"), 1);
}

TEST_F(TeamEconomy, EnemyPriceCarriesTheDifficultyFactorRoundedDown)
{
    MakeTeams();
    // 150 * 1.25 = 187.5, which is charged as 187. The factor is set after the teams exist, so it
    // has to be looked up later than their construction.
    gameUI->difficultyModifers.unitCost = 1.25f;
    Enemy().gold = 1000;
    Friendly().gold = 1000;
    Enemy().QueueUnit(Type::RURIDUZUZE);
    Friendly().QueueUnit(Type::RURIDUZUZE);
    EXPECT_EQ(Enemy().gold, 1000 - 187);
    EXPECT_EQ(Friendly().gold, 1000 - 150);
}

// The gold is far above the fixture prices, so money cannot explain the refusal. The empty cue
// list separates this case from an order the player cannot afford.
TEST_F(TeamEconomy, AKindWithoutATemplateIsNotQueued)
{
    MakeTeams();
    Friendly().gold = 5000;
    EXPECT_FALSE(Friendly().QueueUnit(Type::ZOMBIE));
    EXPECT_EQ(Friendly().gold, 5000);
    EXPECT_TRUE(services.cues.empty());
}

// The builds finish at 3, 3 + 4 = 7 and 7 + 3 = 10 seconds, and the checkpoints lie just before
// and after each. If entries were built side by side, two miners would already stand at 3.1.
TEST_F(TeamEconomy, QueuedUnitsBuildOneAfterAnotherInOrder)
{
    MakeTeams();
    Friendly().gold = 10000;
    // 3 s, 4 s and 3 s: each starts counting only when the one before it is built.
    Friendly().QueueUnit(Type::MINER);
    Friendly().QueueUnit(Type::ZOVUVAZI);
    Friendly().QueueUnit(Type::MINER);
    const struct
    {
        float atSeconds;
        int miners;
        int spearmen;
    } checkpoints[] = {{2.9f, 0, 0}, {3.1f, 1, 0}, {6.9f, 1, 0}, {7.1f, 1, 1}, {9.9f, 1, 1}, {10.2f, 2, 1}};
    float elapsed = 0.f;
    for (const auto& c : checkpoints)
    {
        // Checkpoint times are absolute, so only the difference is run: from 2.9 to 3.1 the clock
        // advances 0.2 seconds.
        RunGameSeconds(c.atSeconds - elapsed);
        elapsed = c.atSeconds;
        SCOPED_TRACE(c.atSeconds);
        EXPECT_EQ(Friendly().NumberOfUnitsOfType(Type::MINER), c.miners);
        EXPECT_EQ(Friendly().NumberOfUnitsOfType(Type::ZOVUVAZI), c.spearmen);
    }
    EXPECT_TRUE(Friendly().buildQueue.empty());
    EXPECT_EQ(Friendly().NumberInBuildQueue(Type::MINER), 0);
    // Population was charged at queueing and is not counted twice when the units arrive.
    EXPECT_EQ(Friendly().population, 3);
}

TEST_F(TeamEconomy, InstantBuildRunsTheQueueFiveTimesFaster)
{
    services.hasInstantBuild = true;
    MakeTeams();
    Friendly().gold = 10000;
    Friendly().QueueUnit(Type::RURIDUZUZE); // 10 s
    RunGameSeconds(1.9f);
    EXPECT_EQ(Friendly().NumberOfUnitsOfType(Type::RURIDUZUZE), 0);
    RunGameSeconds(0.2f);
    EXPECT_EQ(Friendly().NumberOfUnitsOfType(Type::RURIDUZUZE), 1);
}

TEST_F(TeamEconomy, ADebugLevelBuildsOnTheNextStep)
{
    services.isDebugLevel = true;
    MakeTeams();
    Friendly().gold = 10000;
    // A giant normally takes 12 seconds, and even the fivefold speed would need 2.4, so a giant
    // after 0.05 seconds can only come from the debug rule.
    Friendly().QueueUnit(Type::GIANT);
    RunGameSeconds(0.05f);
    EXPECT_EQ(Friendly().NumberOfUnitsOfType(Type::GIANT), 1);
}

// The skin halves the giant's 12 seconds and so does the giant avatar; together they multiply, 12
// / 2 / 2 = 3. The swordsman avatar is weaker, 10 down to 8. An avatar affects its own kind alone,
// hence the last row.
TEST_F(TeamEconomy, BuildTimeFollowsSkinAndTournamentAvatar)
{
    struct Case
    {
        const char* name;
        Type kind;
        bool hasFastSkin;
        std::optional<Type> avatar;
        float expectedSeconds;
    };
    const Case cases[] = {
        {"plain", Type::GIANT, false, std::nullopt, 12.f},
        {"fast-build skin", Type::GIANT, true, std::nullopt, 6.f},
        {"giant avatar", Type::GIANT, false, Type::GIANT, 6.f},
        {"skin and giant avatar", Type::GIANT, true, Type::GIANT, 3.f},
        {"swordsman avatar", Type::RURIDUZUZE, false, Type::RURIDUZUZE, 8.f},
        {"giant avatar leaves swordsmen alone", Type::RURIDUZUZE, false, Type::GIANT, 10.f},
    };
    MakeTeams();
    // The services keep a pointer to this skin, so it is declared outside the loop and lives
    // through every row.
    Torvane::Skin fastSkin;
    fastSkin.hasIncreasedBuildSpeed = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All slots are emptied so that a skin from an earlier row does not speed up the next one.
        services.equippedSkins = {};
        if (c.hasFastSkin)
            services.equippedSkins[static_cast<std::size_t>(c.kind)] = &fastSkin;
        services.avatar = c.avatar;
        for (Team* team : {&Friendly(), &Enemy()})
        {
            // With the queue cleared, `back()` is this row's order. Ample gold and zero population
            // keep the limits out of the way, and the fatal assertion guards `back()` against an
            // empty queue.
            team->buildQueue.clear();
            team->gold = 100000;
            team->population = 0;
            ASSERT_TRUE(team->QueueUnit(c.kind));
        }
        // No step has run since queueing, so the time remaining still equals the full build time.
        EXPECT_FLOAT_EQ(Friendly().buildQueue.back().buildTime, c.expectedSeconds);
        EXPECT_FLOAT_EQ(Friendly().buildQueue.back().timeRemaining, c.expectedSeconds);
        // The enemy builds at the template's pace whatever the player wears or plays as.
        EXPECT_FLOAT_EQ(Enemy().buildQueue.back().buildTime,
                        static_cast<float>(Unit::GetUnitData(c.kind)->buildTime));
    }
}

// The queue goes in as swordsman, miner, swordsman, miner, swordsman. The two cancellations take
// the fifth entry and then the third, leaving swordsman, miner, miner with the order of the rest
// unchanged.
TEST_F(TeamEconomy, CancellingRemovesTheNewestEntriesOfThatKindAndRefunds)
{
    MakeTeams();
    Friendly().gold = 10000;
    Friendly().QueueUnit(Type::RURIDUZUZE);
    Friendly().QueueUnit(Type::MINER);
    Friendly().QueueUnit(Type::RURIDUZUZE);
    Friendly().QueueUnit(Type::MINER);
    Friendly().QueueUnit(Type::RURIDUZUZE);
    // Taken after queueing, so the checks below measure the refund alone: 2 * 150 = 300 gold and 2
    // * 2 = 4 population.
    const int goldBefore = Friendly().gold;
    const int populationBefore = Friendly().population;

    Friendly().DeQueueUnit(Type::RURIDUZUZE);
    Friendly().DeQueueUnit(Type::RURIDUZUZE);

    ASSERT_EQ(Friendly().buildQueue.size(), 3u);
    EXPECT_EQ(Friendly().buildQueue[0].type, Type::RURIDUZUZE); // the oldest stays
    EXPECT_EQ(Friendly().buildQueue[1].type, Type::MINER);
    EXPECT_EQ(Friendly().buildQueue[2].type, Type::MINER);
    EXPECT_EQ(Friendly().gold, goldBefore + 300);
    EXPECT_EQ(Friendly().population, populationBefore - 4);
    EXPECT_EQ(Friendly().NumberInBuildQueue(Type::RURIDUZUZE), 1);

    Friendly().DeQueueUnit(Type::GIANT); // none queued: nothing
    EXPECT_EQ(Friendly().buildQueue.size(), 3u);
}

// A swordsman takes 10 seconds. Had the first 5 been kept, the second order would finish 5 seconds
// later and show up at the 6 second check. Starting afresh, it is absent at 6 and present at 6 +
// 4.5 = 10.5.
TEST_F(TeamEconomy, CancellingTheFirstEntryLosesItsProgress)
{
    MakeTeams();
    Friendly().gold = 10000;
    Friendly().QueueUnit(Type::RURIDUZUZE);
    RunGameSeconds(5.f);
    Friendly().DeQueueUnit(Type::RURIDUZUZE);
    Friendly().QueueUnit(Type::RURIDUZUZE);
    RunGameSeconds(6.f);
    EXPECT_EQ(Friendly().NumberOfUnitsOfType(Type::RURIDUZUZE), 0);
    RunGameSeconds(4.5f);
    EXPECT_EQ(Friendly().NumberOfUnitsOfType(Type::RURIDUZUZE), 1);
}

TEST_F(TeamEconomy, BuildingPlacesTheUnitByTheCastleWithTheNextIdAndKeepsUnitsSortedByKind)
{
    MakeTeams();
    // Ids come from one counter shared by both teams, which is why the enemy miner gets 9 after
    // the two friendly units took 7 and 8.
    gameUI->unitId = 7;
    Unit* miner = Friendly().BuildUnit(Type::MINER, true);
    Unit* spearman = Friendly().BuildUnit(Type::ZOVUVAZI, true);
    Unit* enemyMiner = Enemy().BuildUnit(Type::MINER, true);

    EXPECT_EQ(miner->id, 7);
    EXPECT_EQ(spearman->id, 8);
    EXPECT_EQ(enemyMiner->id, 9);
    EXPECT_EQ(gameUI->unitId, 10);
    for (const Unit* u : {miner, spearman})
    {
        // x = castle x - 0.5 * dir + 2 r.x with r inside the unit circle; y about the band's middle
        EXPECT_NEAR(u->Position().x, LEFT_EDGE_X - 0.5f, 2.f);
        EXPECT_NEAR(u->Position().y, MIDDLE_Y, 2.f);
        EXPECT_EQ(u->team, &Friendly());
        EXPECT_FALSE(u->IsDead());
    }
    EXPECT_NEAR(enemyMiner->Position().x, RIGHT_EDGE_X + 0.5f, 2.f);
    // sorted by kind value: ZOVUVAZI (3) < MINER (6) < STATUE (7)
    ASSERT_EQ(Friendly().units.size(), 3u);
    // The miner was built first, so finding the spearman in front shows sorting by kind and not by
    // arrival. The statue is held in the same list, though it adds nothing to population.
    EXPECT_EQ(Friendly().units[0], spearman);
    EXPECT_EQ(Friendly().units[1], miner);
    EXPECT_EQ(Friendly().units[2], Friendly().statue);
    EXPECT_EQ(Friendly().population, 2);
    EXPECT_EQ(Friendly().militaryPopulation, 1); // miners are not military
    EXPECT_EQ(Slots(Friendly(), Formation::Group::MINERS), std::vector<Unit*>{miner});
    EXPECT_EQ(Slots(Friendly(), Formation::Group::MEELEE), std::vector<Unit*>{spearman});
}

TEST_F(TeamEconomy, EnemyOverridesSetTheMultipliersAndFriendlyUnitsGetNone)
{
    TeamVariables enemy;
    UnitOverrides strong;
    strong.unit = Type::ZOVUVAZI;
    strong.healthMultiplier = 2.f;
    strong.damageMultiplier = 1.5f;
    enemy.customUnits.push_back(strong);
    // The same overrides go to both teams on purpose: the friendly spearman must stay at 1 even
    // though its own team was given them too.
    MakeTeams(1000, enemy, enemy);

    Unit* enemySpearman = Enemy().BuildUnit(Type::ZOVUVAZI, true);
    Unit* enemyMiner = Enemy().BuildUnit(Type::MINER, true);
    EXPECT_FLOAT_EQ(enemySpearman->healthMutliplier, 2.f);
    EXPECT_FLOAT_EQ(enemySpearman->damageMultiplier, 1.5f);
    EXPECT_FLOAT_EQ(enemyMiner->healthMutliplier, 1.f);

    Unit* friendlySpearman = Friendly().BuildUnit(Type::ZOVUVAZI, true);
    EXPECT_FLOAT_EQ(friendlySpearman->healthMutliplier, 1.f);
    EXPECT_FLOAT_EQ(friendlySpearman->damageMultiplier, 1.f);
}

// Seven miners are one too few and the eighth unlocks. The enemy's twelve archers come before the
// friendly ones, so an unlock that ignored the side would show up in the check between them.
TEST_F(TeamEconomy, CountAchievementsUnlockAtTheExactCountOfTheKindJustBuilt)
{
    MakeTeams();
    for (int i = 0; i < 7; ++i)
        Friendly().BuildUnit(Type::MINER, true);
    EXPECT_FALSE(services.HasAchievement("EIGHT_MINERS"));
    Friendly().BuildUnit(Type::MINER, true);
    EXPECT_TRUE(services.HasAchievement("EIGHT_MINERS"));
    for (int i = 0; i < 12; ++i)
        Enemy().BuildUnit(Type::ARCHER, true);
    EXPECT_FALSE(services.HasAchievement("ARCHER_CLAN"));
    for (int i = 0; i < 12; ++i)
        Friendly().BuildUnit(Type::ARCHER, true);
    EXPECT_TRUE(services.HasAchievement("ARCHER_CLAN"));
}

TEST_F(TeamEconomy, RemovingAUnitFreesItsPopulationAndCountsItLost)
{
    MakeTeams();
    Unit* swordsman = Friendly().BuildUnit(Type::RURIDUZUZE, true);
    Friendly().BuildUnit(Type::MINER, true);
    ASSERT_EQ(Friendly().population, 3);

    // The swordsman's population of 2 is released at once, 3 - 2 = 1, without a game step in
    // between. The miner that remains does not count as military.
    swordsman->Kill(false, 1, false);
    EXPECT_EQ(Friendly().population, 1);
    EXPECT_EQ(Friendly().militaryPopulation, 0);
    EXPECT_EQ(Friendly().unitsLost, 1);
    EXPECT_TRUE(Slots(Friendly(), Formation::Group::MEELEE).empty());

    // A repeated removal must not be booked again, or one death would be counted as two losses.
    Friendly().RemoveUnit(swordsman); // already gone: ignored
    EXPECT_EQ(Friendly().unitsLost, 1);
}

// The statue is listed as a unit from the start yet costs no population. With no orders or spells,
// counts are 0 and a spell lookup gives null.
TEST_F(TeamEconomy, TheTeamStartsWithTheDefaultGoldAndItsStatue)
{
    MakeTeams();
    EXPECT_EQ(Friendly().gold, GameUI::STARTING_GOLD);
    EXPECT_EQ(Friendly().stance, Team::Stance::DEFEND);
    ASSERT_EQ(Friendly().units.size(), 1u);
    EXPECT_EQ(Friendly().units[0], Friendly().statue);
    EXPECT_EQ(Friendly().statue->team, &Friendly());
    EXPECT_EQ(Friendly().population, 0);
    for (int kind = 0; kind < UNIT_TYPE_COUNT; ++kind)
        EXPECT_EQ(Friendly().NumberInBuildQueue(static_cast<Type>(kind)), 0);
    EXPECT_FALSE(Friendly().IsSpellActive(ShopData::Item::DUDIDARI_RAIN));
    EXPECT_EQ(Friendly().GetSpell(ShopData::Item::STATUE_TURRET), nullptr);
}
