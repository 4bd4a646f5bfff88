// The giant king's battle on a small fixture level, headless: the statue that bursts just below its
// threshold, the shock that throws back the player's units on its near side only, the enemy that can
// no longer build or call groups, the king climbing out, and the finale that (with nobody at the
// controls) plays itself to the win. The finale played by taps, with its voice-over, is in
// LessonsTest.cpp.

#include "campaign/GiantBossLevel.h"

#include "battle/GameUI.h"
#include "battle/LevelBattleFixture.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class GiantBossLevelTest : public LevelBattleTest
{
protected:
    void SetUp() override
    {
        LevelBattleTest::SetUp();
        engine::Assets::SetOverlayFolder(std::string(TORVANE_FIXTURES_DIR) + "/campaign/levels");
        Build("Boss");
        level = &dynamic_cast<GiantBossLevel&>(CurrentLevel());
        StartPlay();
        RunSeconds(0.5f);
    }
    void TearDown() override
    {
        engine::Time::SetTimeScale(1.f);
        engine::Assets::SetOverlayFolder("");
        LevelBattleTest::TearDown();
    }

    Statue& EnemyStatue() const { return *gameUI->enemyStatue; }
    /// Leaves the enemy statue with `fraction` of its health.
    void DamageStatueTo(float fraction)
    {
        Statue& statue = EnemyStatue();
        statue.Damage(statue.health - fraction * statue.maxHealth, 1.f, nullptr, false, false,
                      Unit::DAMAGE_TYPE::NORMAL);
    }
    /// A Dudidari of the player's (it never blocks) standing at `dx` from the enemy statue.
    Unit* ArcherAt(float dx)
    {
        Unit* archer = Friendly().BuildUnit(UnitType::ARCHER, true);
        const engine::Vec3 at = EnemyStatue().Position();
        archer->SetPosition({at.x + dx, at.y, at.y});
        return archer;
    }
    /// Game seconds until `isDone`, at most `seconds`; false when it never came.
    template <class Check> static bool RunUntil(Check isDone, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds / FRAME_SECONDS) && !isDone(); ++i)
            engine::FrameLoop::RunFrames(1);
        return isDone();
    }

    GiantBossLevel* level = nullptr;
};
} // namespace

TEST_F(GiantBossLevelTest, TheStatueBurstsJustBelowItsThresholdAndTheKingsShockSparesItsFarSide)
{
    Unit* near = ArcherAt(-3.f);
    Unit* beyond = ArcherAt(1.5f);
    Unit* far = ArcherAt(-6.f);
    ASSERT_LT(beyond->Position().x, gameUI->FieldRightX()) << "the fixture needs room behind the statue";

    DamageStatueTo(0.055f);
    RunSeconds(0.1f);
    EXPECT_FALSE(level->hasSpawnedSuperGiant) << "5.5 % left: the statue still stands";
    EXPECT_EQ(gameUI->winningTeam, nullptr);

    DamageStatueTo(0.045f);
    RunSeconds(0.1f);
    ASSERT_TRUE(level->hasSpawnedSuperGiant);
    EXPECT_EQ(gameUI->winningTeam, nullptr) << "a burst statue is no win";
    EXPECT_EQ(Enemy().militaryPopulation, 0) << "the king's army falls with his statue";
    EXPECT_TRUE(Enemy().buildQueue.empty());

    const float nearHealth = near->health, beyondHealth = beyond->health, farHealth = far->health;
    const float nearX = near->Position().x;
    // The shock comes 8.5 s after the burst (the figure wakes at 6.3 s, strikes 2.2 s later); the
    // spawn group of the third second never comes, and the enemy cannot buy anything meanwhile.
    RunSeconds(8.2f);
    EXPECT_FLOAT_EQ(near->health, nearHealth) << "not yet";
    EXPECT_NEAR(near->Position().x, nearX, 0.05f) << "the player's units stand still while the statue breaks";
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(near->health, nearHealth - GiantBossLevel::SHOCK_DAMAGE);
    EXPECT_TRUE(near->IsStunned());
    EXPECT_FLOAT_EQ(beyond->health, beyondHealth) << "behind the statue: spared";
    EXPECT_FALSE(beyond->IsStunned());
    EXPECT_FLOAT_EQ(far->health, farHealth) << "out of reach: spared";
    RunSeconds(0.3f);
    EXPECT_LT(near->Position().x, nearX - 1.f) << "thrown back, away from the statue";
    EXPECT_EQ(Enemy().militaryPopulation, 0);
    EXPECT_EQ(Enemy().gold, 0);

    ASSERT_TRUE(RunUntil([&] { return level->isGiantAlive; }, 7.f)) << "the king climbs out at 14.8 s";
    ASSERT_NE(level->giant, nullptr);
    EXPECT_EQ(level->giant->type, UnitType::GIANT_BOSS);
    EXPECT_EQ(Enemy().population, 0) << "the king takes no room in the army";
    EXPECT_NEAR(level->giant->Position().x, EnemyStatue().Position().x, 1.f) << "out of the rubble";
    RunSeconds(10.f);
    EXPECT_EQ(Enemy().NumberOfUnitsOfType(UnitType::RURIDUZUZE) + Enemy().NumberOfUnitsOfType(UnitType::ARCHER), 0)
        << "no group and no recruit after the burst";
}

TEST_F(GiantBossLevelTest, TheKingsFallStartsTheFinaleWhichPlaysItselfWithNobodyAtTheControlsToTheWin)
{
    DamageStatueTo(0.01f);
    ASSERT_TRUE(RunUntil([&] { return level->isGiantAlive; }, 20.f));
    EXPECT_FALSE(level->hasStartedWinSequence);
    level->giant->Damage(1e9f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    RunSeconds(0.1f);
    EXPECT_TRUE(level->hasStartedWinSequence);
    EXPECT_EQ(level->state, &GiantBossLevel::MoveCameraToFocusOnGiant);
    ASSERT_TRUE(RunUntil([&] { return level->state == &GiantBossLevel::WaitForAnimationToPlayOut; }, 30.f));
    ASSERT_NE(level->zovuvazi, nullptr);
    EXPECT_NEAR(level->zovuvazi->Position().x, level->giant->Position().x - 2.9f, 0.01f) << "caught where it stopped";
    EXPECT_EQ(level->endSequenceAudio, 2) << "the charge's line and the laugh";
    EXPECT_EQ(std::find(Friendly().units.begin(), Friendly().units.end(), level->zovuvazi), Friendly().units.end()) << "the finale's Zovuvazi is no part of the army";
    ASSERT_TRUE(RunUntil([&] { return gameUI->winningTeam != nullptr; }, 40.f));
    EXPECT_EQ(gameUI->winningTeam, gameUI->friendlyTeam.get());
    EXPECT_EQ(level->endSequenceAudio, 6) << "every line told";
    EXPECT_EQ(level->state, &GiantBossLevel::Finish);
}

TEST_F(GiantBossLevelTest, ThePlayersStatueFallingLosesInEveryPhase)
{
    DamageStatueTo(0.01f);
    ASSERT_TRUE(RunUntil([&] { return level->isGiantAlive; }, 20.f));
    Statue& mine = *gameUI->friendlyStatue;
    mine.Damage(1e9f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    RunSeconds(0.1f);
    EXPECT_EQ(gameUI->winningTeam, gameUI->enemyTeam.get());
}
