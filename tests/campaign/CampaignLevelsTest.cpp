// The shipped campaign as content: every level loads, lets the player build exactly the kinds the
// campaign has brought by then, and is decided in the player's favour at normal difficulty when the
// computer plays it with the upgrades a player has bought by then. The full sweep over the
// difficulties and seeds is `torvane-sim --sweep` (docs/balance.md).

#include "battle/BattleSimulation.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Unit.h"
#include "campaign/CampaignBalance.h"
#include "campaign/CampaignData.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// Runs the shipped level files through the loader, the campaign's unlock rules and a simulated
// battle, then checks the upgrade plan those battles are fought with and the table that reports
// their results. The level tests take their list from ShippedLevels, which reads the data folder
// chosen in SetUp. CampaignData is static and shared by the tests, so a test sets the level before
// it asks what is unlocked, and TearDown puts the slot, level and finished flag back. The table
// test needs no fixture, because it only formats entries built by hand.
class CampaignLevelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::SetLogQuiet(true);
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    }
    void TearDown() override
    {
        CampaignData::SetSaveSlot(0);
        CampaignData::level = 1;
        CampaignData::isCampaignFinished = false;
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    // Level numbers count from 1. A level that is listed but has no file in the data folder is
    // left out rather than reported, so callers that need a certain number must check the size.
    static std::vector<int> ShippedLevels()
    {
        std::vector<int> levels;
        for (int level = 1; level <= static_cast<int>(CampaignData::levels.size()); ++level)
            if (engine::Assets::Exists("Levels/" + CampaignData::LevelName(level) + ".json"))
                levels.push_back(level);
        return levels;
    }
};
} // namespace

TEST_F(CampaignLevelsTest, EveryLevelOffersTheKindsTheCampaignHasBroughtByThen)
{
    const std::vector<int> levels = ShippedLevels();
    // Guards the loop below: with a wrong data folder the list would be empty, the loop would
    // never run and the test would pass without loading a level.
    ASSERT_GE(levels.size(), 11u);
    engine::RegisterPlatformBehaviours();
    engine::RegisterSceneryBehaviours();
    engine::RegisterUiBehaviours();
    RegisterBattleBehaviours();
    constexpr UnitType BUILDABLE[] = {UnitType::MINER,    UnitType::RURIDUZUZE, UnitType::ARCHER,
                                      UnitType::ZOVUVAZI, UnitType::ZAVAZEZO,   UnitType::GIANT};
    CampaignData::isCampaignFinished = false;
    for (int level : levels)
    {
        SCOPED_TRACE(CampaignData::LevelName(level));
        std::vector<std::string> errors;
        Level* loaded = Level::Load(CampaignData::LevelName(level), &errors);
        ASSERT_NE(loaded, nullptr) << (errors.empty() ? "" : errors.front());
        // IsUnitUnlocked takes only the kind and answers for the campaign's current level, so the
        // level has to be set before the kinds are collected.
        CampaignData::level = level;
        std::set<UnitType> unlocked;
        for (UnitType kind : BUILDABLE)
            if (CampaignData::IsUnitUnlocked(kind))
                unlocked.insert(kind);
        // Sets make the comparison blind to order and duplicates in the level's list. Equality
        // fails both ways: for an unlocked kind the level forgets and for a kind it offers too
        // early.
        const std::set<UnitType> offered(loaded->friendlyTeam.unitTypes.begin(),
                                         loaded->friendlyTeam.unitTypes.end());
        EXPECT_EQ(offered, unlocked);
        // Nor does the player's side start with a kind whose card has not been shown yet.
        for (UnitType kind : loaded->friendlyTeam.startingUnits)
            EXPECT_TRUE(kind == UnitType::MINER || unlocked.count(kind)) << UnitTypeName(kind);
        EXPECT_FALSE(loaded->title.empty());
        EXPECT_FALSE(loaded->backgroundMusic.empty());
        EXPECT_FALSE(loaded->foregroundPrefab.empty());
        // The level lives on a game object of its own, which is given up here so that loaded
        // levels do not pile up over the loop.
        engine::GameObject::Destroy(&loaded->Object());
    }
}

TEST_F(CampaignLevelsTest, EveryLevelIsWonAtNormalByTheComputerWithTheUpgradesBoughtByThen)
{
    for (int level : ShippedLevels())
    {
        SCOPED_TRACE(CampaignData::LevelName(level));
        BattleSimulation battle;
        std::vector<std::string> errors;
        // Level, difficulty 0 (normal) and seed 1. The seed is fixed so that a failure can be run
        // again with the same battle.
        ASSERT_TRUE(battle.SetUp(CampaignBalance::BattleOptions(level, 0, 1), errors))
            << (errors.empty() ? "" : errors.front());
        const BattleResult result = battle.Run();
        EXPECT_EQ(result.winner, BattleResult::Winner::FRIENDLY)
            << BattleResult::WinnerName(result.winner) << " after " << result.gameSeconds << " s";
        EXPECT_GT(result.friendly.statueHealth, 0.f);
    }
}

TEST_F(CampaignLevelsTest, TheUpgradesGrowTwoPointsAWinWithTheFreeSwordAndOnlyOnBoxesTheArmoryShows)
{
    int previousTotal = 0;
    for (int level = 1; level <= 12; ++level)
    {
        SCOPED_TRACE(level);
        const auto upgrades = CampaignBalance::UpgradesAtLevel(level);
        int total = 0;
        for (const auto& [key, upgradeLevel] : upgrades)
        {
            total += upgradeLevel;
            // The sword may reach 4 because its free level sits on top of the three that can be
            // bought; other upgrades stop at 3.
            EXPECT_LE(upgradeLevel, key == CampaignData::U_RURIDUZUZE_SWORD ? 4 : 3) << key;
        }
        // The free sword level counts from level 4 on. Level 3 expects 2 * 2 + 0 = 4 upgrade
        // levels, level 4 expects 2 * 3 + 1 = 7, and level 12 expects 2 * 11 + 1 = 23.
        const int freeSword = level >= 4 ? 1 : 0;
        EXPECT_EQ(total, 2 * (level - 1) + freeSword);
        EXPECT_GE(total, previousTotal);
        previousTotal = total;
        // Nothing for a kind the campaign has not brought yet.
        CampaignData::level = level;
        // The plan must have no entry at all for a locked kind, not even one at level 0, hence the
        // count of the key instead of its value.
        if (!CampaignData::IsUnitUnlocked(UnitType::ZOVUVAZI))
            EXPECT_EQ(upgrades.count(std::string(CampaignData::U_ZOVUVAZI_SHIELD)), 0u);
        if (!CampaignData::IsUnitUnlocked(UnitType::GIANT))
            EXPECT_EQ(upgrades.count(std::string(CampaignData::U_GIANT_HEALTH)), 0u);
    }
}

TEST(CampaignBalanceTable, ShowsEachSeedsResultTheWinsAndWhetherEachLevelMeetsItsAim)
{
    std::vector<CampaignBalance::Entry> entries;
    for (int difficulty = 0; difficulty < 3; ++difficulty)
        for (int seed = 1; seed <= 5; ++seed)
        {
            // Fifteen entries for level 2, five seeds at each of three difficulties. Normal and
            // hard are won with every seed and insane is lost with every seed, so both verdicts
            // appear in the table.
            CampaignBalance::Entry e{2, difficulty, static_cast<std::uint64_t>(seed), {}, {}};
            e.result.winner = difficulty == 2 ? BattleResult::Winner::ENEMY : BattleResult::Winner::FRIENDLY;
            e.result.gameSeconds = 100.0 + seed;
            e.result.friendly.statueHealth = 1500.f;
            e.result.friendly.statueMaxHealth = 3000.f;
            entries.push_back(e);
        }
    const std::string table = CampaignBalance::ToMarkdown(entries, "Made by a test.");
    // The first result cell belongs to seed 1: 100 + 1 gives 101 s, and 1500 of 3000 statue health
    // gives 50%.
    EXPECT_NE(table.find("| 2 | battle | normal | won 101 s 50% |"), std::string::npos) << table;
    EXPECT_NE(table.find("| 2 | battle | insane | lost 101 s 50% |"), std::string::npos);
    EXPECT_NE(table.find("5/5 |"), std::string::npos);
    EXPECT_NE(table.find("0/5 |"), std::string::npos);
    // The summary counts levels, not battles. The table holds one level, so each difficulty reads
    // out of 1, and insane has no win to meet its aim.
    EXPECT_NE(table.find("normal 1/1, hard 1/1, insane 0/1."), std::string::npos) << "insane needs one win";
    EXPECT_NE(table.find("Made by a test."), std::string::npos);
}
