// Whole battles from the game's level files, run headless the way torvane-sim runs them: every level
// reaches a result, a seed replays its battle exactly, and the economy, the archers and the win rules
// of the level kinds do what a player would see them do.

#include "battle/BattleSimulation.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Scheduler.h"
#include "platform/data/Assets.h"
#include "units/Arrow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
class BattleSimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::SetLogQuiet(true);
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    }
    void TearDown() override
    {
        engine::Assets::SetOverlayFolder("");
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    static BattleResult Play(const BattleSimulationOptions& options)
    {
        BattleSimulation battle;
        std::vector<std::string> errors;
        EXPECT_TRUE(battle.SetUp(options, errors)) << (errors.empty() ? "" : errors.front());
        BattleResult result = battle.Run();
        result.wallSeconds = 0.0; // the only part that depends on the machine
        return result;
    }

    static BattleSimulationOptions Options(const char* level, std::uint64_t seed = 1)
    {
        BattleSimulationOptions options;
        options.level = level;
        options.seed = seed;
        return options;
    }

    static void UseOverlay(const char* fixture)
    {
        engine::Assets::SetOverlayFolder(std::string(TORVANE_FIXTURES_DIR) + "/sim/" + fixture);
    }
};

int TotalBuilt(const BattleTeamResult& team)
{
    int total = 0;
    for (int count : team.unitsBuilt)
        total += count;
    return total;
}
} // namespace

/// Every shipped level, one test each so that they run side by side.
class ShippedLevelSimulation : public BattleSimulationTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ShippedLevelSimulation, PlayedByTwoCommandersReachesAResult)
{
    const std::string level = GetParam();
    const BattleResult result = Play(Options(level.c_str()));
    EXPECT_NE(result.winner, BattleResult::Winner::NONE) << "undecided after " << result.gameSeconds << " s";
    EXPECT_GT(TotalBuilt(result.friendly), 0);
    EXPECT_GT(TotalBuilt(result.enemy), 0);
    EXPECT_GT(result.physicsSteps, 0);
    // The loser of a statue battle has no statue left standing.
    const BattleTeamResult& loser =
        result.winner == BattleResult::Winner::FRIENDLY ? result.enemy : result.friendly;
    if (level != "LastManStanding" && level != "Defence")
    {
        EXPECT_EQ(loser.statueHealth, 0.f);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelSimulation,
                         ::testing::Values("Training", "ShieldWall", "WizardsDusk", "GiantsPass",
                                           "Warband", "LastManStanding", "Defence", "GoldRush"));

TEST_F(BattleSimulationTest, TheWarbandFieldsEveryMilitaryKindOfTheRoster)
{
    // Its starting units and timed groups bring every kind in the first two minutes; the player's
    // side only holds behind a statue that cannot fall, so the battle lasts that long whatever the
    // balance.
    BattleSimulationOptions options = Options("Warband");
    options.isFriendlyAi = false;
    options.maxSeconds = 130.f;
    BattleSimulation battle;
    std::vector<std::string> errors;
    ASSERT_TRUE(battle.SetUp(options, errors)) << (errors.empty() ? "" : errors.front());
    Statue& statue = *battle.Driver()->friendlyStatue;
    statue.maxHealth = statue.health = 1e9f;
    const BattleResult result = battle.Run();
    const UnitType roster[] = {
        UnitType::RURIDUZUZE,
        UnitType::RURIDUZUZE_GENERAL,
        UnitType::RURIDUZUZE_ENDLESS_DEADS,
        UnitType::ARCHER,
        UnitType::ARCHER_ELITE,
        UnitType::ZOVUVAZI,
        UnitType::ZOVUVAZI_GOLD,
        UnitType::ZOVUVAZI_ELITE,
        UnitType::ZOVUVAZI_DOVIREZ,
        UnitType::ZAVAZEZO,
        UnitType::MINION,
        UnitType::ZEZAZ,
        UnitType::GIANT,
        UnitType::GIANT_LEADER,
    };
    for (UnitType kind : roster)
        EXPECT_GT(result.enemy.unitsBuilt[static_cast<std::size_t>(kind)], 0) << UnitTypeName(kind);
}

TEST_F(BattleSimulationTest, TheSameSeedReplaysTheSameBattleAndAnotherSeedPlaysAnother)
{
    const std::string first = Play(Options("Level2", 5)).ToJson(false);
    const std::string again = Play(Options("Level2", 5)).ToJson(false);
    const std::string other = Play(Options("Level2", 6)).ToJson(false);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_F(BattleSimulationTest, ALastManStandingBattleIsWonByTheSideWithSoldiersLeft)
{
    const BattleResult result = Play(Options("LastManStanding"));
    ASSERT_NE(result.winner, BattleResult::Winner::NONE);
    const bool friendlyWon = result.winner == BattleResult::Winner::FRIENDLY;
    const BattleTeamResult& winner = friendlyWon ? result.friendly : result.enemy;
    const BattleTeamResult& loser = friendlyWon ? result.enemy : result.friendly;
    EXPECT_EQ(loser.militaryPopulation, 0);
    EXPECT_GT(winner.militaryPopulation, 0);
    EXPECT_EQ(winner.statueHealth, winner.statueMaxHealth) << "statues play no part";
}

TEST_F(BattleSimulationTest, MinersBringGoldHomeFasterThanTheStatueEarnsIt)
{
    // The player's side of Training does nothing but mine with its two starting miners.
    BattleSimulationOptions options = Options("Training");
    options.isFriendlyAi = false;
    options.maxSeconds = 60.f;
    BattleSimulation battle;
    std::vector<std::string> errors;
    ASSERT_TRUE(battle.SetUp(options, errors));
    const int startingGold = battle.Driver()->friendlyTeam->gold;
    const BattleResult result = battle.Run();
    // The statue alone earns about a coin a second; the miners several times that.
    EXPECT_GT(result.friendly.gold - startingGold, 150) << "gold after a minute: " << result.friendly.gold;
    EXPECT_EQ(result.friendly.unitsBuilt[static_cast<int>(UnitType::MINER)], 2);
}

TEST_F(BattleSimulationTest, ArchersMarchingOnAnEmptyFieldShootTheStatueDown)
{
    UseOverlay("archers");
    BattleSimulationOptions options = Options("ArchersOnly");
    options.maxSeconds = 240.f;
    const BattleResult result = Play(options);
    EXPECT_EQ(result.winner, BattleResult::Winner::ENEMY)
        << "the statue stood " << result.gameSeconds << " s";
    EXPECT_EQ(result.friendly.statueHealth, 0.f);
    EXPECT_EQ(result.enemy.unitsLost, 0);
}

TEST_F(BattleSimulationTest, AFaultyLevelOrTemplateStopsTheBattleWithMessagesNamingTheFile)
{
    struct Case
    {
        const char* overlay;
        const char* level;
        const char* expectedInMessage;
    };
    const Case cases[] = {
        {nullptr, "NoSuchLevel", "Levels/NoSuchLevel.json"},
        {"malformed", "Level1", "Levels/Level1.json"},
        {"badunit", "Level1", "Units/Miner.json"},
        {"mismatch", "Level1", "the unit behaviour is a ARCHER but the file's \"prefabType\" is MINER"},
        // a kind without a usable template (the overlay's has no unit behaviour) cannot be a starting unit
        {"nokind", "NoKind", "startingUnits': element 1: there is no unit template for ZOMBIE_RISER_CRAWLER"},
        {"badfactor", "BadFactor", "healthMultiplier': expected a factor > 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        engine::Assets::SetOverlayFolder(c.overlay ? std::string(TORVANE_FIXTURES_DIR) + "/sim/" + c.overlay
                                                   : "");
        BattleSimulation battle;
        std::vector<std::string> errors;
        EXPECT_FALSE(battle.SetUp(Options(c.level), errors));
        std::string all;
        for (const std::string& e : errors)
            all += e + "\n";
        EXPECT_NE(all.find(c.expectedInMessage), std::string::npos) << all;
    }
}

TEST_F(BattleSimulationTest, AfterAWholeBattleEveryEffectIsBackInItsPoolOrOnItsWay)
{
    // A Warband battle the player's side wins (a loss stops the clock at its result screen), with
    // every kind's effects; after the result the field is left to settle for 40 s. An effect still
    // out of its pool then must be on its way back (in flight, or a put-away call or timer pending:
    // the last arrows of the castle archers) or kept by the battle (its one stone-chip emitter, arrows
    // stuck in the statue that still stands): none may be left showing for good.
    BattleSimulation battle;
    std::vector<std::string> errors;
    ASSERT_TRUE(battle.SetUp(Options("Warband", 1), errors));
    const BattleResult result = battle.Run();
    ASSERT_EQ(result.winner, BattleResult::Winner::FRIENDLY);
    for (int i = 0; i < 40 * 50; ++i) // 40 s
        battle.Step();
    for (const std::string& name : AssetCache::EffectNames())
    {
        const engine::ObjectPool* pool = AssetCache::GetEffectPool(name);
        ASSERT_NE(pool, nullptr) << name;
        std::size_t stranded = 0;
        for (const engine::GameObject* effect : pool->Objects())
        {
            if (!effect->IsActiveSelf() || name == "StoneChips")
                continue;
            const engine::GameObject* holder = effect->Parent();
            const bool isStuckInStatue = holder && holder->GetComponent<Statue>();
            const Arrow* projectile = effect->GetComponent<Arrow>();
            const bool isOnItsWay = (projectile && !projectile->HasStopped()) ||
                                    engine::Scheduler::HasPending(effect) ||
                                    effect->GetComponent<engine::SetInActiveAfterTime>() ||
                                    effect->GetComponent<engine::SetInActiveAfterTimeOnDemand>();
            if (!isStuckInStatue && !isOnItsWay)
                ++stranded;
        }
        EXPECT_EQ(stranded, 0u) << "\"" << name << "\" copies left out of their pool for good";
    }
}
