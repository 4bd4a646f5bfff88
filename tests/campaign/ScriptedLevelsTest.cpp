// The campaign's scripted levels on small fixture levels, headless: the sunset clock and the sun, the
// last ambush won only at sunset on a clear field, the camp that waits until it is hurt, the arena that
// no statue decides, and the ambush played with nobody at the controls. The lessons with their HUD are
// in LessonsTest.cpp.

#include "campaign/ScriptedLevels.h"

#include "battle/CastleArchers.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/LevelBattleFixture.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/data/Assets.h"
#include "platform/draw/Camera.h"
#include "units/Archer.h"
#include "units/BaseAIController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Runs each scripted level in a LevelBattleTest battle, with the campaign's fixture folder laid
// over the assets so that Build finds the small levels by name. The helpers force an outcome with
// far more damage than a unit or statue is expected to stand, and the outcome is read from
// GameUI's winningTeam.
class ScriptedLevelsTest : public LevelBattleTest
{
protected:
    void SetUp() override
    {
        LevelBattleTest::SetUp();
        engine::Assets::SetOverlayFolder(std::string(TORVANE_FIXTURES_DIR) + "/campaign/levels");
    }
    void TearDown() override
    {
        engine::Assets::SetOverlayFolder("");
        LevelBattleTest::TearDown();
    }

    /// Kills every soldier the enemy has on the field.
    void KillEnemyArmy()
    {
        // The list is copied so that the loop does not depend on Damage leaving the team's own
        // list alone while soldiers die.
        const std::vector<Unit*> units = Enemy().units;
        for (Unit* unit : units)
            if (unit->IsMilitaryUnit() && !unit->IsDead())
                unit->Damage(100000.f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    }
    static void Destroy(Statue& statue)
    {
        statue.Damage(1e9f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    }

    // An undecided battle has a null winningTeam, so neither IsWon nor IsLost holds; tests of "not
    // yet" compare with nullptr instead.
    bool IsWon() const { return gameUI->winningTeam == gameUI->friendlyTeam.get(); }
    bool IsLost() const { return gameUI->winningTeam == gameUI->enemyTeam.get(); }
};
} // namespace

TEST_F(ScriptedLevelsTest, TheLastAmbushIsWonOnlyAfterSunsetWithNoEnemySoldierLeftAndTheSunSinksMeanwhile)
{
    Build("Sunset");
    // The cast to a reference throws if the fixture builds another kind of level, which fails the
    // test here rather than at a later check.
    auto& level = dynamic_cast<LastAmbushLevel&>(CurrentLevel());
    ASSERT_NE(level.sun, nullptr);
    EXPECT_EQ(level.sun->Tag(), "Sun");
    StartPlay();
    RunSeconds(0.5f);
    EXPECT_EQ(Enemy().stance, Team::Stance::ATTACK);
    // The sun's height is measured from the camera's. This one reading also serves the check after
    // sunset, so the camera must keep its height during the test.
    const float cameraY = engine::Camera::main->Position().y;
    const float startY = SunsetLevel::SUN_START_POSITION.y;
    EXPECT_NEAR(level.SunsetProgress(), 0.1f, 0.01f) << "half a second of the five";
    // The sun sinks linearly: progress 0 puts it at the start height and 1 at the set height, so
    // at 0.1 it has covered a tenth of the way.
    EXPECT_NEAR(level.sun->GetTransform().Position().y,
                cameraY + startY + (SunsetLevel::SUN_SET_POSITION_Y - startY) * level.SunsetProgress(),
                1e-3f);

    // This brings the clock to 5.5 s, past the five-second sunset, with the enemy army still
    // alive: one of the two winning conditions without the other.
    RunSeconds(5.f);
    EXPECT_TRUE(level.IsAfterSunset());
    EXPECT_NEAR(level.sun->GetTransform().Position().y, cameraY + SunsetLevel::SUN_SET_POSITION_Y, 1e-3f)
        << "the sun has set behind the hills";
    EXPECT_EQ(gameUI->winningTeam, nullptr) << "an enemy soldier still stands";
    // The stance is changed from outside to show that the level sets it again while it runs, not
    // just once at the start.
    Enemy().Defend();
    RunSeconds(0.1f);
    EXPECT_EQ(Enemy().stance, Team::Stance::ATTACK) << "the ambushers keep coming";

    KillEnemyArmy();
    RunSeconds(0.1f);
    EXPECT_TRUE(IsWon());
}

TEST_F(ScriptedLevelsTest, TheLastAmbushIsLostWhenThePlayersStatueFallsBeforeSunset)
{
    Build("Sunset");
    StartPlay();
    RunSeconds(0.5f);
    // The field is clear but only a tenth of the sunset has passed, so the battle is still open
    // when the statue falls and the statue alone decides it.
    KillEnemyArmy();
    Destroy(*gameUI->friendlyStatue);
    RunSeconds(0.1f);
    EXPECT_TRUE(IsLost());
}

TEST_F(ScriptedLevelsTest, TheCampWaitsInDefenceUntilHurtThenAttacksForTheRestOfTheBattle)
{
    Build("Camp");
    auto& level = dynamic_cast<SwordmanCounterLevel&>(CurrentLevel());
    StartPlay();
    RunSeconds(1.f);
    EXPECT_EQ(Enemy().stance, Team::Stance::DEFEND);
    EXPECT_FALSE(level.hasBeenAgroed);

    Unit* sleeper = nullptr;
    // There is no break, so the last soldier in the list is taken; which one it is does not matter
    // to the test.
    for (Unit* unit : Enemy().units)
        if (unit->IsMilitaryUnit())
            sleeper = unit;
    ASSERT_NE(sleeper, nullptr);
    sleeper->Damage(5.f, -1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    RunSeconds(0.1f);
    EXPECT_TRUE(level.hasBeenAgroed);
    EXPECT_EQ(Enemy().stance, Team::Stance::ATTACK);
    RunSeconds(3.f);
    EXPECT_EQ(Enemy().stance, Team::Stance::ATTACK) << "once roused the camp never goes back";
}

TEST_F(ScriptedLevelsTest, TheCampAttacksAtSunsetUnprovoked)
{
    Build("Camp");
    auto& level = dynamic_cast<SwordmanCounterLevel&>(CurrentLevel());
    // Shortened before play starts, so the check at 0.5 s falls before sunset and the one at 1.5 s
    // after it.
    level.timeForSunToSet = 1.f;
    StartPlay();
    RunSeconds(0.5f);
    EXPECT_EQ(Enemy().stance, Team::Stance::DEFEND);
    RunSeconds(1.f);
    // Nobody has been hurt, so the change to attack can only be put down to the clock.
    EXPECT_FALSE(level.hasBeenAgroed);
    EXPECT_EQ(Enemy().stance, Team::Stance::ATTACK);
}

TEST_F(ScriptedLevelsTest, TheCampIsWonOnlyOnceItsLastGroupHasComeAndFallen)
{
    Build("Camp");
    StartPlay();
    RunSeconds(0.5f);
    KillEnemyArmy();
    // The clock stands at 1 s here and at 2.5 s after the next run, on either side of the last
    // group's arrival at 2 s.
    RunSeconds(0.5f);
    EXPECT_EQ(gameUI->winningTeam, nullptr) << "the group of the second second is still to come";
    RunSeconds(1.5f);
    // An assertion, because without new soldiers the second killing would hit nobody and the win
    // would prove nothing about the last group.
    ASSERT_GT(Enemy().militaryPopulation, 0) << "the group has come";
    EXPECT_EQ(gameUI->winningTeam, nullptr);
    KillEnemyArmy();
    RunSeconds(0.1f);
    EXPECT_TRUE(IsWon());
}

TEST_F(ScriptedLevelsTest, NeitherStatueDecidesTheArena)
{
    Build("Arena");
    StartPlay();
    RunSeconds(0.5f);
    // The statues fall one after the other with two seconds between, so each gets its own chance
    // to end the battle wrongly.
    Destroy(*gameUI->enemyStatue);
    RunSeconds(2.f);
    EXPECT_EQ(gameUI->winningTeam, nullptr);
    Destroy(*gameUI->friendlyStatue);
    RunSeconds(2.f);
    EXPECT_EQ(gameUI->winningTeam, nullptr);
    EXPECT_FALSE(gameUI->hasEnded);
}

TEST_F(ScriptedLevelsTest, AnAmbushWithNobodyAtTheControlsSkipsItsLessonAndIsWonAtSunset)
{
    Build("Ambush");
    auto& level = dynamic_cast<AmbushLevel&>(CurrentLevel());
    StartPlay();
    RunSeconds(0.1f);
    // The level keeps its current step as a pointer to a member function, so comparing it shows
    // which step runs. After 0.1 s the lesson steps must already be behind it.
    EXPECT_EQ(level.state, &AmbushLevel::Ambush);
    EXPECT_EQ(level.hustlesToSubtract, 0) << "no free item without a lesson";
    // A lower bound of 500, so gold that comes in from elsewhere does not fail the check.
    EXPECT_GE(Friendly().gold, 100 + 400) << "the skip's gold";
    EXPECT_EQ(Friendly().NumberOfUnitsOfType(UnitType::RURIDUZUZE), 2) << "the skip's two Ruriduzuze";
    EXPECT_TRUE(level.enemyTeam.spawnGroups[0].hasSpawned) << "the ambush has begun";
    EXPECT_FALSE(level.pauseSpawnGroups);

    // The clock goes to 19.1 s and then to 20.6 s, either side of the sunset at about 20 s. The
    // test never clears the field: here the sunset itself wins.
    RunSeconds(19.f);
    EXPECT_EQ(gameUI->winningTeam, nullptr) << "a second before sunset";
    RunSeconds(1.5f);
    EXPECT_TRUE(IsWon()) << "the sun has set on the ambush";
    EXPECT_FALSE(level.enemyTeam.spawnGroups[1].hasSpawned) << "the sunset ends it whatever is still to come";
}

TEST_F(ScriptedLevelsTest, ABrokenSunsetOrLessonMusicIsRefusedNamingTheField)
{
    struct Case
    {
        const char* level;
        const char* field;
    };
    for (const Case& c : {Case{"BadSunset", "timeForSunToSet"}, Case{"BadLessonMusic", "beginingAudioLoop"}})
    {
        SCOPED_TRACE(c.level);
        std::vector<std::string> errors;
        EXPECT_EQ(Level::Load(c.level, &errors), nullptr);
        // An assertion, because front() on an empty vector is undefined.
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.field), std::string::npos) << errors.front();
    }
}

TEST_F(ScriptedLevelsTest, TheWallsArchersShootAnAttackerAtTheStatueWhileTheArmyShelters)
{
    // The ambush lesson's promise: garrison, and the archers on the wall deal with the first wave.
    Build("Sunset");
    StartPlay();
    // Miners are added so that there is something on the player's side to take shelter when
    // Garrison is called.
    for (int i = 0; i < 5; ++i)
        Friendly().BuildUnit(UnitType::MINER, true);
    Friendly().Garrison();
    Unit* attacker = nullptr;
    for (Unit* unit : Enemy().units)
        if (unit->IsMilitaryUnit())
            attacker = unit;
    ASSERT_NE(attacker, nullptr);
    // Looks once a second and stops at the death, so 60 s is a limit and not a fixed wait.
    for (int second = 0; second < 60 && !attacker->IsDead(); ++second)
        RunSeconds(1.f);
    EXPECT_TRUE(attacker->IsDead()) << "the wall's archers never brought down the swordsman at the statue";
    // More than half the health left means the archers stopped the attacker in good time, not just
    // in the end.
    EXPECT_GT(gameUI->friendlyStatue->health, 0.5f * gameUI->friendlyStatue->maxHealth);
    EXPECT_TRUE(dynamic_cast<Archer&>(*Friendly().castleArchers->archers[0]).isCastleArcher);
}
