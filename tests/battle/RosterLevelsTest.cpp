// The levels that bring in the Zovuvazi (ShieldWall) and the Giants (GiantsPass): they load, they field the
// new kinds, and a whole battle played headless by two commanders reaches a result.

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/LiveBattleServices.h"
#include "battle/Team.h"
#include "battle/TeamAIController.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "LevelBattleFixture.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Empty overrides keep briefings, messages and reports out of a battle that nobody watches. The
// tests read the outcome from `gameUI->hasEnded` and `winningTeam`, not from a screen.
class QuietScreens final : public BattleScreens
{
public:
    void ShowBriefing(const Level&) override {}
    void HideBriefing() override {}
    void ShowTutorialMessage(std::string_view) override {}
    void ShowWinResult() override {}
    void ShowLoseResult() override {}
    void ReportEvent(std::string_view, std::string_view) override {}
};

struct LevelCase
{
    const char* name;
    UnitType newKind;                         // the kind the level brings in
    // Pairs of a kind and the number of it wanted. They replace the build targets of the player's
    // team in the played battle; the loading test does not use them.
    std::vector<AiBuildTarget> playerTargets; // what the player's commander aims for
};

// Each list includes the level's new kind, so the player's side builds it too. Both ask for ten
// fighters besides the miners (3 + 4 + 3 and 1 + 3 + 3 + 3), above the attack target of 8 set
// below.
const LevelCase LEVELS[] = {
    {"ShieldWall",
     UnitType::ZOVUVAZI,
     {{UnitType::MINER, 4}, {UnitType::ZOVUVAZI, 3}, {UnitType::RURIDUZUZE, 4}, {UnitType::ARCHER, 3}}},
    {"GiantsPass",
     UnitType::GIANT,
     {{UnitType::MINER, 5},
      {UnitType::GIANT, 1},
      {UnitType::ZOVUVAZI, 3},
      {UnitType::RURIDUZUZE, 3},
      {UnitType::ARCHER, 3}}},
};

class RosterLevelsTest : public LevelBattleTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, as the other level fixtures do.
        screensToInstall = &quietScreens;
        LevelBattleTest::SetUp();
    }

    QuietScreens quietScreens;
};

// Looks at the army as it stands at this moment and is false for an empty one. A unit may come and
// go, so a caller who wants to know whether a kind was ever fielded has to keep asking and
// remember a yes.
bool Fields(const Team& team, UnitType kind)
{
    return std::any_of(team.units.begin(), team.units.end(),
                       [kind](const Unit* u) { return u->type == kind; });
}
} // namespace

TEST_F(RosterLevelsTest, TheNewKindsLevelsLoadCleanlyAndLetBothSidesFieldTheNewKind)
{
    for (const LevelCase& c : LEVELS)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        Level* level = Level::Load(c.name, &errors);
        ASSERT_NE(level, nullptr);
        // The message reads `errors.front()` only when the check fails, and then the list is not
        // empty.
        EXPECT_TRUE(errors.empty()) << errors.front();
        const auto& friendlyKinds = level->friendlyTeam.unitTypes;
        EXPECT_NE(std::find(friendlyKinds.begin(), friendlyKinds.end(), c.newKind), friendlyKinds.end())
            << "the player can build the new kind";
        // One spawn group with the new kind is enough; the others may do without it.
        bool isSpawned = false;
        for (const auto& group : level->enemyTeam.spawnGroups)
            isSpawned = isSpawned ||
                        std::find(group.units.begin(), group.units.end(), c.newKind) != group.units.end();
        EXPECT_TRUE(isSpawned) << "the enemy brings the new kind";
        // Removes the level before the next one is loaded, so the two never stand in the world
        // together.
        engine::GameObject::Destroy(&level->Object());
    }
}

TEST_F(RosterLevelsTest, EachNewKindsLevelPlayedByTwoCommandersEndsWithAResult)
{
    bool isFirst = true;
    for (const LevelCase& c : LEVELS)
    {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp for the first level and will run TearDown after the
        // last, so the fixture is rebuilt only between levels.
        if (!isFirst)
        {
            TearDown();
            SetUp();
        }
        isFirst = false;
        // Seeded anew for each level, so its battle does not depend on how many random numbers the
        // one before it drew.
        engine::Random::Game().Seed(11);
        GameUI::levelToLoad = c.name;
        // Makes the level and its teams, which the lines below change; nothing may touch
        // `Friendly()` before it.
        ASSERT_TRUE(gameUI->SetUp());
        // The player's side is played by a commander too, so the whole loop runs with the new kind.
        Friendly().teamVariables.buildTargets = c.playerTargets;
        Friendly().teamVariables.aiAttackMilitaryPopulationTarget = 8;
        // Put in place before DelayedStartGame, so the commander is there from the first second of
        // play.
        gameUI->level->friendlyAi = std::make_unique<TeamAIController>(Friendly());
        gameUI->DelayedStartGame();
        bool hasEnemyFielded = false;
        // Advances in steps of one second, up to 900, and stops at the result. A battle that
        // stalls therefore fails the check below and does not hang the test.
        for (int second = 0; second < 900 && !gameUI->hasEnded; ++second)
        {
            RunSeconds(1.f);
            // Remembers a sighting, since the new kind may be dead again by the time the battle
            // ends.
            hasEnemyFielded = hasEnemyFielded || Fields(Enemy(), c.newKind);
        }
        EXPECT_TRUE(gameUI->hasEnded) << c.name << " reached no result in 15 minutes of play";
        EXPECT_TRUE(hasEnemyFielded) << "the enemy fielded the new kind";
        // Only printed: either side may win, and the test asks just for a result.
        std::printf("%s by two commanders: %s after %.1f s\n", c.name,
                    gameUI->winningTeam == gameUI->friendlyTeam.get() ? "player won" : "player lost",
                    engine::Time::GameTime());
    }
}
