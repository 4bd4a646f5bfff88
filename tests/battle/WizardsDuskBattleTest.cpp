// The dusk level of the wizards, played whole and headless from its level file by two commanders.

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

namespace
{
class WizardsDuskBattleTest : public LevelBattleTest
{
};
} // namespace

TEST_F(WizardsDuskBattleTest, TheWizardsDuskIsWonByAnArcherArmyAndReplaysTheSameFromItsSeed)
{
    // The player's side is played by a commander too: the level's own kinds, bought as an archer
    // army that outranges the wizards' blast and waits for a strong army before it attacks.
    struct Result
    {
        bool hasEnded = false;
        bool hasPlayerWon = false;
        double endSeconds = 0.0;
        bool hasMetWizards = false;
        bool hasMetHealers = false;
        bool operator==(const Result&) const = default;
    };
    auto play = [this](std::uint64_t seed)
    {
        engine::Random::Game().Seed(seed);
        GameUI::levelToLoad = "WizardsDusk";
        Result result;
        if (!gameUI->SetUp())
        {
            ADD_FAILURE() << "WizardsDusk did not set up";
            return result;
        }
        Friendly().teamVariables.buildTargets = {
            {UnitType::MINER, 6}, {UnitType::RURIDUZUZE, 4}, {UnitType::ARCHER, 12}};
        Friendly().teamVariables.aiAttackMilitaryPopulationTarget = 16;
        gameUI->level->friendlyAi = std::make_unique<TeamAIController>(Friendly());
        gameUI->DelayedStartGame();
        for (int second = 0; second < 1200 && !gameUI->hasEnded; ++second)
        {
            RunSeconds(1.f);
            result.hasMetWizards =
                result.hasMetWizards || Enemy().NumberOfUnitsOfType(UnitType::ZAVAZEZO) > 0;
            result.hasMetHealers = result.hasMetHealers || Enemy().NumberOfUnitsOfType(UnitType::ZEZAZ) > 0;
        }
        result.hasEnded = gameUI->hasEnded;
        result.hasPlayerWon = gameUI->winningTeam == gameUI->friendlyTeam.get();
        result.endSeconds = engine::Time::GameTime();
        return result;
    };
    // The enemy's wizard can overrun an army caught small, so not every battle is won: the level is
    // winnable when some are.
    std::uint64_t wonSeed = 0;
    Result won;
    for (std::uint64_t seed = 1; seed <= 4 && wonSeed == 0; ++seed)
    {
        const Result result = play(seed);
        EXPECT_TRUE(result.hasEnded) << "seed " << seed << ": no result in 20 minutes of play";
        std::printf("WizardsDusk by two commanders, seed %d: %s after %.1f s\n", static_cast<int>(seed),
                    result.hasPlayerWon ? "player won" : "player lost", result.endSeconds);
        if (result.hasPlayerWon)
        {
            wonSeed = seed;
            won = result;
        }
        TearDown();
        SetUp();
    }
    ASSERT_NE(wonSeed, 0u) << "the player's side lost every battle";
    EXPECT_TRUE(won.hasMetWizards);
    EXPECT_TRUE(won.hasMetHealers);
    const Result again = play(wonSeed);
    EXPECT_TRUE(won == again) << "the same seed must replay the same battle: ended at " << won.endSeconds
                              << " s and " << again.endSeconds << " s";
}
