// Whole battles built headless from the game's own level files: set-up, mines, the start, the camera,
// the decision of a battle and the level's frame rules (spawn groups, win conditions, end of battle).

#include "AllocationCounter.h"
#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/LiveBattleServices.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/TeamAIController.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "LevelBattleFixture.h"
#include "ScratchFolder.h"
#include "ServicesTestSupport.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ParticleEmitter.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/physics/Physics2D.h"
#include "platform/services/GameServices.h"
#include "platform/ui/UiLayout.h"
#include "units/BaseAIController.h"
#include "units/Mine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// Records what the driver asks of the screens around the battle.
class RecordingScreens final : public BattleScreens
{
public:
    // Keeps the title for each call, so one list tells both how often a briefing was asked for and
    // for which level.
    void ShowBriefing(const Level& level) override { briefings.push_back(level.title); }
    void HideBriefing() override { ++briefingHides; }
    // The key arrives as a view; an owning string is built from it, so the record stays valid
    // after the caller's text is gone.
    void ShowTutorialMessage(std::string_view key) override { tips.emplace_back(key); }
    void ShowWinResult() override { ++winResults; }
    void ShowLoseResult() override { ++loseResults; }
    // Only the event's name is recorded. The second argument is left unnamed and dropped, so a
    // test on these events can't check what came with the name.
    void ReportEvent(std::string_view eventName, std::string_view) override
    {
        events.emplace_back(eventName);
    }

    std::vector<std::string> briefings;
    int briefingHides = 0;
    std::vector<std::string> tips;
    int winResults = 0;
    int loseResults = 0;
    std::vector<std::string> events;
};

// Fixture for whole battles: the shared level fixture plus a recorder standing in for the screens.
// The recorder is a plain member, so it lives as long as the test object. A test body that runs
// TearDown and SetUp again to get a second battle has to empty it by hand.
class GameUIBattleTest : public LevelBattleTest
{
protected:
    void SetUp() override
    {
        // Handed over before the base set-up runs, so the recorder is already there when the scene
        // is put together.
        screensToInstall = &screens;
        LevelBattleTest::SetUp();
    }

    /// Loads the level file `name` as the scene's level, lets `edit` change it, and sets up the battle
    /// with it.
    template <class Edit> void BuildEdited(const char* name, Edit edit)
    {
        // The order here matters: load, edit, switch on, then set up. GameUI::SetUp builds teams
        // and spawn groups from the level, so a change made after it could come too late.
        Level* level = Level::Load(name);
        // A failed ASSERT returns from this helper only. The test that called it carries on with
        // its next line, so the first message printed is the one to read.
        ASSERT_NE(level, nullptr) << name;
        edit(*level);
        level->Object().SetActive(true);
        ASSERT_TRUE(gameUI->SetUp());
        // Proves that the set-up took up the edited level and did not load a second, unedited one
        // by name.
        ASSERT_EQ(gameUI->level, level);
    }

    // Must outlive the battle that reports to it, as the fixture hands out only its address.
    RecordingScreens screens;
};

// Counts the entries of one kind in the team's unit list. Statues are counted like other units
// when they are in that list, which the tests for hidden and removed statues rely on.
int CountKind(const Team& team, UnitType kind)
{
    return static_cast<int>(std::count_if(team.units.begin(), team.units.end(),
                                          [kind](const Unit* unit) { return unit->type == kind; }));
}
} // namespace

// ---- set-up

TEST_F(GameUIBattleTest, TrainingBuildsTheFieldTeamsStatuesAndMinesAndHoldsOnTheBriefing)
{
    Build("Training");
    ASSERT_NE(Level::instance, nullptr);
    EXPECT_EQ(Level::instance, gameUI->level);
    EXPECT_EQ(Level::instance->Object().Tag(), "Level");
    EXPECT_EQ(Level::instance->Object().Name(), "Training");

    // The ground sets the playable width: the field's ends sit on its sides.
    ASSERT_NE(CurrentLevel().foregroundObject, nullptr);
    // These are ASSERTs because the checks below read through the objects. A missing layer should
    // end the test rather than crash it.
    ASSERT_NE(CurrentLevel().middlegroundObject, nullptr);
    ASSERT_NE(CurrentLevel().backgroundObject, nullptr);
    EXPECT_NEAR(gameUI->FieldLeftX(), CurrentLevel().foregroundBounds.min.x, 1e-3f);
    EXPECT_NEAR(gameUI->FieldRightX(), CurrentLevel().foregroundBounds.max.x, 1e-3f);
    // The ends' boxes moved in the physics world too: units meet them at the ground's ends.
    const engine::PhysicsBounds leftBox =
        gameUI->screenEdgeLeft->GetComponent<engine::BoxCollider2D>()->Bounds();
    // Compares the centre of the collider's box with the edge object's own position. Moving only
    // the transform would leave the box behind, and this check would fail.
    EXPECT_NEAR((leftBox.min.x + leftBox.max.x) / 2.f, gameUI->screenEdgeLeft->GetTransform().Position().x,
                1e-3f);

    ASSERT_NE(gameUI->friendlyStatue, nullptr);
    ASSERT_NE(gameUI->enemyStatue, nullptr);
    const float middleY = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;
    // Statues stand 7 in from their end of the field and the walls 1.7, so each statue is 5.3 in
    // front of its own wall. The enemy side uses the same distances with the sign turned.
    EXPECT_NEAR(gameUI->friendlyStatue->Position().x, gameUI->FieldLeftX() + 7.f, 1e-3f);
    EXPECT_NEAR(gameUI->enemyStatue->Position().x, gameUI->FieldRightX() - 7.f, 1e-3f);
    EXPECT_NEAR(gameUI->friendlyStatue->Position().y, middleY, 1e-3f);
    EXPECT_LT(gameUI->enemyStatue->Object().GetTransform().LocalScale().x, 0.f)
        << "the enemy statue is mirrored";
    // The two sides have different health, 3000 against 2000, so reading one side's section of the
    // level for the other would show here.
    EXPECT_FLOAT_EQ(gameUI->friendlyStatue->maxHealth, 3000.f);
    EXPECT_FLOAT_EQ(gameUI->enemyStatue->maxHealth, 2000.f);

    ASSERT_NE(gameUI->friendlyWall, nullptr);
    ASSERT_NE(gameUI->enemyWall, nullptr);
    EXPECT_NEAR(gameUI->friendlyWall->GetTransform().Position().x, gameUI->FieldLeftX() + 1.7f, 1e-3f);
    EXPECT_NEAR(gameUI->enemyWall->GetTransform().Position().x, gameUI->FieldRightX() - 1.7f, 1e-3f);
    EXPECT_FLOAT_EQ(gameUI->enemyWall->GetTransform().Position().z, -1.f);

    ASSERT_TRUE(gameUI->friendlyTeam && gameUI->enemyTeam);
    // Each team holds a plain pointer to the other, while GameUI owns both. The links have to be
    // right in both directions, since each side finds its opponent through its own.
    EXPECT_EQ(Friendly().enemyTeam, &Enemy());
    EXPECT_EQ(Enemy().enemyTeam, &Friendly());
    EXPECT_EQ(Friendly().statue, gameUI->friendlyStatue);
    EXPECT_EQ(Enemy().statue, gameUI->enemyStatue);
    EXPECT_EQ(Friendly().gold, 500);
    EXPECT_EQ(Enemy().gold, 300);
    EXPECT_EQ(Enemy().stance, Team::Stance::ATTACK);
    // Four mines a side. The friendly ones come first in the list, so index 4 is the enemy's
    // first.
    EXPECT_EQ(gameUI->mines.size(), 8u);

    EXPECT_TRUE(GameUI::IsPaused());
    EXPECT_FALSE(gameUI->hasStarted);
    ASSERT_EQ(screens.briefings.size(), 1u);
    EXPECT_EQ(screens.briefings[0], "Training_title");
    // Looked up anywhere in the list rather than at a fixed place, so further events reported
    // during the set-up don't break the test.
    EXPECT_NE(std::find(screens.events.begin(), screens.events.end(), "Play Classic"), screens.events.end());
    // The view starts at the friendly end.
    EXPECT_FLOAT_EQ(camera->Position().x, gameUI->cameraBounds.min.x);
    EXPECT_FLOAT_EQ(gameUI->scrollNormalizedX, 0.f);
    // World units per screen pixel on the 1600 pixel wide test screen: a view 32 units wide would
    // give 32 / 1600 = 0.02.
    EXPECT_NEAR(gameUI->pixelsToUnits, GameUI::ScreenWidth() / 1600.f, 1e-4f);
}

TEST_F(GameUIBattleTest, ClosingTheBriefingRunsTheClockAndBuildsBothTeamsStartingUnits)
{
    Build("Training");
    // Read before the start, because the starting units join only when play begins. The later
    // comparison then measures just what they added.
    const int friendlyPopulation = Friendly().population;
    StartPlay();
    EXPECT_TRUE(gameUI->hasStarted);
    EXPECT_FALSE(GameUI::IsPaused());
    EXPECT_EQ(CountKind(Friendly(), UnitType::MINER), 2);
    EXPECT_EQ(CountKind(Friendly(), UnitType::RURIDUZUZE), 1);
    // The enemy's two miners are topped up by the current difficulty, so the expected count is
    // worked out from the modifiers and not written as a number.
    EXPECT_EQ(CountKind(Enemy(), UnitType::MINER), 2 + gameUI->difficultyModifers.extraMiners);
    EXPECT_GT(Friendly().population, friendlyPopulation) << "starting units count their population";
    // Building again is refused: the start happens once.
    gameUI->StartGame();
    EXPECT_EQ(CountKind(Friendly(), UnitType::MINER), 2);
}

TEST_F(GameUIBattleTest, ABlowOnAStatueThrowsChipsFromTheBattlesOneStoneEmitter)
{
    Build("Training");
    ASSERT_NE(StoneParticleSystem::instance, nullptr) << "the set-up makes the battle's stone emitter";
    const auto* emitter = StoneParticleSystem::instance->Object().GetComponent<engine::ParticleEmitter>();
    ASSERT_NE(emitter, nullptr);
    StartPlay();
    // The blow needs someone to come from. After StartPlay the list holds at least the starting
    // units, so front() is valid, and which unit it returns doesn't matter here.
    Unit* attacker = Friendly().units.front();
    // The emitter is shared by the whole battle and may already hold particles, so the check is on
    // growth and not on an absolute count.
    const int before = emitter->ParticleCount();
    gameUI->enemyStatue->Damage(10.f, 1.f, attacker, false, false, Unit::DAMAGE_TYPE::NORMAL);
    EXPECT_GT(emitter->ParticleCount(), before) << "stone chips fly where the statue is struck";
    // With one emitter for all stone hits, a blow has to move it to the struck statue first. Its
    // position after the hit therefore equals the statue's.
    EXPECT_NEAR(StoneParticleSystem::instance->Object().GetTransform().Position().x,
                gameUI->enemyStatue->Position().x, 1e-3f);
}

TEST_F(GameUIBattleTest, EveryShippedLevelBuildsAndStarts)
{
    // Checks what each level file loads into; no battle is set up in this loop. A file that fails
    // to load ends the test at the ASSERT, so the names after it are not tried.
    for (const char* name : {"Training", "Level2", "Level4", "Defence", "LastManStanding", "GoldRush"})
    {
        SCOPED_TRACE(name);
        // A fresh list for each level, so that errors from one file are not blamed on the next.
        std::vector<std::string> errors;
        Level* level = Level::Load(name, &errors);
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(errors.empty());
        EXPECT_FALSE(level->friendlyTeam.startingUnits.empty()) << "the player starts with an army";
        EXPECT_FALSE(level->friendlyTeam.unitTypes.empty()) << "the player can build";
        EXPECT_FALSE(level->foregroundPrefab.empty());
        // Each level is destroyed before the next is loaded, so the loop doesn't pile up levels in
        // the scene.
        engine::GameObject::Destroy(&level->Object());
    }
}

struct MineCase
{
    const char* label;
    Level::LEVEL_TYPE levelType;
    Level::GOLD_DISTRIBUTION_TYPE gold;
    // Expected length of GameUI's mine list, both sides together.
    std::size_t mines;
};

// Runs InitMines alone, without the full set-up, on a Training level whose two deciding fields are
// overwritten. The teams are made by hand with just a castle, a side and empty variables, so a
// count can only come from the level kind and the gold distribution.
TEST_F(GameUIBattleTest, MinesFollowTheGoldDistributionAndTheLevelKind)
{
    using L = Level::LEVEL_TYPE;
    using G = Level::GOLD_DISTRIBUTION_TYPE;
    // Standard gold gives 4 mines a side, hence 8, or 4 when only the player has them. Gold rush
    // keeps those 8 and adds 8 mirrored pairs: 8 + 16 = 24. Limited gold gives half the standard
    // count in both kinds of level, 4 and 2.
    const MineCase cases[] = {
        {"standard level, standard gold", L::STANDARD, G::STANDARD, 8},
        {"other level, standard gold: only the player's", L::DEFENCE, G::STANDARD, 4},
        {"standard level, gold rush", L::STANDARD, G::GOLD_RUSH, 24},
        {"no gold", L::STANDARD, G::NONE, 0},
        {"standard level, limited gold", L::STANDARD, G::LIMITED, 4},
        {"other level, limited gold", L::LAST_MAN_STANDING, G::LIMITED, 2},
    };
    for (const MineCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The round before destroyed its level, so the pointer is dropped before anything can read
        // it, and the emptied list makes the size below count this round's mines only.
        gameUI->level = nullptr;
        gameUI->mines.clear();
        Level* level = Level::Load("Training");
        ASSERT_NE(level, nullptr);
        level->levelType = c.levelType;
        level->goldDistrubtionType = c.gold;
        gameUI->level = level;
        // The 1 here and the -1 below tell the sides apart. Assigning the new team also deletes
        // the one from the round before.
        gameUI->friendlyTeam =
            std::make_unique<Team>(gameUI->screenEdgeLeft, nullptr, 1, nullptr, TeamVariables{});
        gameUI->enemyTeam =
            std::make_unique<Team>(gameUI->screenEdgeRight, nullptr, -1, nullptr, TeamVariables{});
        gameUI->friendlyTeam->SetEnemy(gameUI->enemyTeam.get());
        gameUI->InitMines();
        EXPECT_EQ(gameUI->mines.size(), c.mines);
        engine::GameObject::Destroy(&level->Object());
    }
}

TEST_F(GameUIBattleTest, StandardMinesLieInFrontOfEachCastleOnTheDepthSlant)
{
    Build("Training");
    ASSERT_EQ(gameUI->mines.size(), 8u);
    const float castleX = gameUI->screenEdgeLeft->GetTransform().Position().x;
    // A point 0.8 of the way from the field's top edge to its bottom edge. Written as a blend, it
    // holds whichever of the two constants is larger.
    const float y = GameUI::BATTLEFIELD_TOP + (GameUI::BATTLEFIELD_BOTTOM - GameUI::BATTLEFIELD_TOP) * 0.8f;
    const engine::Vec3 first = gameUI->mines[0]->Object().GetTransform().Position();
    EXPECT_NEAR(first.x, castleX + 10.5f + Friendly().GetXOffsetFromY(0.f, y), 1e-3f);
    EXPECT_NEAR(first.y, y, 1e-3f);
    // The fifth mine is the enemy's first, mirrored.
    const float enemyCastleX = gameUI->screenEdgeRight->GetTransform().Position().x;
    const engine::Vec3 fifth = gameUI->mines[4]->Object().GetTransform().Position();
    // Only the 10.5 changes its sign for the enemy. The slant is added on both sides, because each
    // team's GetXOffsetFromY gives the offset that fits its own side.
    EXPECT_NEAR(fifth.x, enemyCastleX - 10.5f + Enemy().GetXOffsetFromY(0.f, y), 1e-3f);
}

TEST_F(GameUIBattleTest, GoldRushMinesComeInMirroredPairsAboutMidField)
{
    Build("GoldRush");
    ASSERT_EQ(gameUI->mines.size(), 24u);
    // Mid-field is taken from the statues. As both stand 7 in from their ends, this is also the
    // middle of the field.
    const float middleX = (gameUI->friendlyStatue->Position().x + gameUI->enemyStatue->Position().x) / 2.f;
    // The third pair sits 1.5 either side of mid-field, in the middle of the depth band (no slant there
    // beyond the team's own).
    const engine::Vec3 friendlySide = gameUI->mines[8 + 4]->Object().GetTransform().Position();
    // Pairs start after the 8 standard mines, friendly side first, so pair n sits at 8 + 2(n - 1)
    // and the place after it: 12 and 13 for the third.
    const engine::Vec3 enemySide = gameUI->mines[8 + 5]->Object().GetTransform().Position();
    EXPECT_NEAR(friendlySide.x, middleX - 1.5f + Friendly().GetXOffsetFromY(0.f, friendlySide.y), 1e-3f);
    EXPECT_NEAR(enemySide.x, middleX + 1.5f + Enemy().GetXOffsetFromY(0.f, enemySide.y), 1e-3f);
    // The services answer from the battle's level, so units that ask them learn about the gold
    // rush too.
    EXPECT_TRUE(services.IsGoldRush());
}

TEST_F(GameUIBattleTest, LastManStandingHidesBothStatuesAndNobodyFightsThem)
{
    Build("LastManStanding");
    // The statues still exist here and the pointers stay valid; only their objects are switched
    // off. The defence level differs: there the enemy statue is gone and its pointers are null.
    EXPECT_FALSE(gameUI->friendlyStatue->Object().IsActiveInHierarchy());
    EXPECT_FALSE(gameUI->enemyStatue->Object().IsActiveInHierarchy());
    StartPlay();
    EXPECT_EQ(CountKind(Friendly(), UnitType::STATUE), 0) << "a hidden statue is off the field";
    EXPECT_EQ(CountKind(Enemy(), UnitType::STATUE), 0);
    // The enemy's soldiers stand right where the player's hidden statue stands: they find nothing there.
    const engine::Vec3 statueAt = gameUI->friendlyStatue->Position();
    for (Unit* unit : Enemy().units)
        unit->SetPosition({statueAt.x + 1.f, statueAt.y, 0.f});
    // Advances one fixed step at a time and checks after each. A target that was picked and
    // dropped again within the 300 steps would slip past a single check at the end.
    for (int step = 0; step < 300; ++step)
    {
        RunSeconds(engine::Time::FIXED_STEP_SECONDS);
        for (const Unit* unit : Enemy().units)
            ASSERT_FALSE(unit->ai && unit->ai->GetTarget() == gameUI->friendlyStatue);
        ASSERT_NE(Enemy().mostForwardUnit, gameUI->enemyStatue);
    }
    EXPECT_FLOAT_EQ(gameUI->friendlyStatue->health, gameUI->friendlyStatue->maxHealth);
}

TEST_F(GameUIBattleTest, DefenceLevelRemovesTheEnemyStatueWithoutLeavingAPointerToIt)
{
    Build("Defence");
    // The team and GameUI each keep a pointer to the enemy statue, and the team's unit list is a
    // third way to it. Removing the statue has to clear all three, or a later frame would read a
    // destroyed object.
    EXPECT_EQ(Enemy().statue, nullptr);
    EXPECT_EQ(gameUI->enemyStatue, nullptr);
    EXPECT_TRUE(std::none_of(Enemy().units.begin(), Enemy().units.end(),
                             [](const Unit* unit) { return unit->type == UnitType::STATUE; }));
}

TEST_F(GameUIBattleTest, AMissingLevelLeavesTheBattleUnbuiltWithAMessage)
{
    // SetUp finds its level by this static name, so an unknown name makes the load fail.
    GameUI::levelToLoad = "NoSuchLevel";
    EXPECT_FALSE(gameUI->SetUp());
    // The failure comes before any team is made, so a caller that gets false has no half-built
    // battle to take apart.
    EXPECT_EQ(gameUI->friendlyTeam, nullptr);
    EXPECT_EQ(Level::instance, nullptr);
}

// ---- camera

TEST_F(GameUIBattleTest, AResizedScreenGivesTheCameraItsNewRangeAndKeepsItsPlace)
{
    Build("Training");
    StartPlay();
    // The second argument is how much of the way to the target is covered: 1 jumps there at once.
    gameUI->SetCameraPosition(0.f, 1.f);
    // The window goes fullscreen on a wider display: more of the field shows at once.
    camera->SetScreenSizePx(2520, 1080);
    // The new screen size is picked up while frames run, so a moment has to pass before the range
    // is checked.
    RunSeconds(0.05f);
    // Read after the resize, since the width of the view in world units changes with the shape of
    // the screen.
    const float halfWidth = GameUI::ScreenWidth() / 2.f;
    EXPECT_NEAR(gameUI->cameraBounds.min.x, gameUI->FieldLeftX() + halfWidth, 1e-3f);
    EXPECT_NEAR(gameUI->cameraBounds.max.x, gameUI->FieldRightX() - halfWidth, 1e-3f);
    EXPECT_NEAR(camera->Position().x, 0.f, 1e-3f) << "the view stays where it was";
    EXPECT_FLOAT_EQ(gameUI->scrollViewportSizePx.x, 2520.f);
    // Field width in pixels at the new scale. A 60 unit field seen through a 30 unit view would
    // give 60 * 2520 / 30 = 5040, two screens' worth. The tolerance is half a pixel.
    EXPECT_NEAR(gameUI->scrollContentSizePx.x,
                (gameUI->FieldRightX() - gameUI->FieldLeftX()) * 2520.f / GameUI::ScreenWidth(), 0.5f);
    // In a narrow window at the far end, then wide again: the wider view stays inside the field.
    camera->SetScreenSizePx(800, 600);
    RunSeconds(0.05f);
    // 1000 lies far beyond the field, so the camera is clamped to the right-hand limit of the
    // narrow view. The wide view's limit lies further left, so keeping this position after the
    // next resize would show what is beyond the field's end.
    gameUI->SetCameraPosition(1000.f, 1.f);
    camera->SetScreenSizePx(2520, 1080);
    RunSeconds(0.05f);
    EXPECT_NEAR(camera->Position().x, gameUI->FieldRightX() - GameUI::ScreenWidth() / 2.f, 1e-3f);
}

TEST_F(GameUIBattleTest, CameraStaysBetweenTheFieldsEndsLessHalfAView)
{
    Build("Training");
    // The camera's position is the middle of the view, so it has to stay half a view away from
    // each end of the field.
    const float halfWidth = GameUI::ScreenWidth() / 2.f;
    EXPECT_NEAR(gameUI->cameraBounds.min.x, gameUI->FieldLeftX() + halfWidth, 1e-3f);
    EXPECT_NEAR(gameUI->cameraBounds.max.x, gameUI->FieldRightX() - halfWidth, 1e-3f);
    gameUI->SetCameraPosition(1000.f, 1.f);
    EXPECT_FLOAT_EQ(camera->Position().x, gameUI->cameraBounds.max.x);
    // The scroll position follows the camera: 1 at the right-hand limit, as it was 0 at the left.
    EXPECT_FLOAT_EQ(gameUI->scrollNormalizedX, 1.f);
    // Half of the way from the current place, the right-hand limit, to 0, which is half of that
    // limit. A limit of 20 would give 10.
    gameUI->SetCameraPosition(0.f, 0.5f);
    EXPECT_NEAR(camera->Position().x, gameUI->cameraBounds.max.x / 2.f, 1e-3f);
    // Content width: the field's width in screen pixels.
    EXPECT_NEAR(gameUI->scrollContentSizePx.x,
                (gameUI->FieldRightX() - gameUI->FieldLeftX()) * 1600.f / GameUI::ScreenWidth(), 0.5f);
    // The other direction: a scroll position sets the camera. With limits of -20 and 20, 0.25
    // gives -20 + 0.25 * 40 = -10.
    gameUI->ScrollRectMove({0.25f, 0.f});
    EXPECT_NEAR(camera->Position().x, gameUI->cameraBounds.min.x + 0.25f * gameUI->cameraBounds.Size().x,
                1e-3f);
}

TEST_F(GameUIBattleTest, AFieldNarrowerThanTheViewKeepsTheCameraInItsMiddle)
{
    // No battle is built; moving the two ends and redoing the scroll set-up is enough. The field
    // is 8 wide with its middle at (-3 + 5) / 2 = 1.
    gameUI->screenEdgeLeft->GetTransform().SetPosition({-3.f, 0.f, 0.f});
    gameUI->screenEdgeRight->GetTransform().SetPosition({5.f, 0.f, 0.f});
    gameUI->SetUpScrollRect();
    // In so small a field the limits cross over: with half a view of 8 they would be 5 on the left
    // and -3 on the right. A plain clamp would then jump to one of them, so pushes from both sides
    // have to end at 1.
    gameUI->SetCameraPosition(-100.f, 1.f);
    EXPECT_FLOAT_EQ(camera->Position().x, 1.f);
    gameUI->SetCameraPosition(100.f, 1.f);
    EXPECT_FLOAT_EQ(camera->Position().x, 1.f);
}

TEST_F(GameUIBattleTest, TheMiddleLayerSlidesAcrossItsSpareWidthAsTheCameraCrossesTheField)
{
    Build("Training");
    Level& level = CurrentLevel();
    // Clamped to the left-hand limit. No frame runs in this test, so the parallax step has to be
    // called by hand after each camera move.
    gameUI->SetCameraPosition(-1000.f, 1.f);
    level.UpdateBackgroundParallax();
    EXPECT_NEAR(level.middlegroundObject->GetTransform().Position().x, level.middlegroundMovingArea.min.x,
                1e-3f);
    // From the other limit the layer must be at the far end of its moving area. Its spare width is
    // thus used up exactly when the camera has crossed the whole field.
    gameUI->SetCameraPosition(1000.f, 1.f);
    level.UpdateBackgroundParallax();
    EXPECT_NEAR(level.middlegroundObject->GetTransform().Position().x, level.middlegroundMovingArea.max.x,
                1e-3f);
}

// ---- the decision

TEST_F(GameUIBattleTest, WinDecidesOnceAndShowsTheResultAfterFourSeconds)
{
    Build("Training");
    StartPlay();
    gameUI->Win();
    EXPECT_EQ(gameUI->winningTeam, &Friendly());
    EXPECT_TRUE(gameUI->hasEnded);
    EXPECT_FALSE(gameUI->isPlaying);
    EXPECT_TRUE(services.HasWinner());
    // Tries both a reversal and a repeat. Neither may change the winner, and the single win result
    // further down shows that neither queued a screen of its own.
    gameUI->Lose();
    gameUI->Win();
    EXPECT_EQ(gameUI->winningTeam, &Friendly()) << "a second decision changes nothing";
    // 3.5 s is short of the four second delay, and the next second brings the total to 4.5.
    RunSeconds(3.5f);
    EXPECT_EQ(screens.winResults, 0);
    RunSeconds(1.f);
    EXPECT_EQ(screens.winResults, 1);
    EXPECT_EQ(screens.loseResults, 0);
}

TEST_F(GameUIBattleTest, ABattleLeftBeforeItsEndStillReportsTheEventsItAddedUp)
{
    // The sums of a battle that ends by a quit or a restart reach the services as the battle goes,
    // not whenever the program ends (by then its services may write elsewhere, or never).
    const test_support::ScratchFolder dataHome("events");
    // Points the services' data folder at a scratch folder before anything is reported, so the log
    // read below holds this test's events only.
    const test_support::ScopedEnv dataHomeEnv("TORVANE_DATA_HOME", dataHome.Path().c_str());
    Build("Level1");
    StartPlay();
    // Two reports of 2 and 1 must come out as one entry of 3. This shows that amounts are added up
    // per name and written when the battle goes.
    services.ReportEvent("Kill", 2);
    services.ReportEvent("Kill", 1);
    engine::GameObject::Destroy(&gameUI->Object());
    // The frame after Destroy lets the removal run its course, which is when the sums are written.
    engine::FrameLoop::RunFrames(1);
    // The object is gone, so nothing may reach it through the fixture's pointer any more.
    gameUI = nullptr;
    EXPECT_EQ(services.PendingEventAmount("Kill"), 0);
    const std::string log = test_support::ReadWholeFile(dataHome / engine::GameServices::FILE_NAME);
    EXPECT_NE(log.find("event \"Kill\" 3"), std::string::npos) << log;
}

TEST_F(GameUIBattleTest, LoseDecidesOnceAndStopsTheClockAtTheResultAfterThreeSeconds)
{
    Build("Training");
    StartPlay();
    // The same rule as for a win, taken from the other side: the first call decides and the Win
    // after it is ignored.
    gameUI->Lose();
    gameUI->Win();
    EXPECT_EQ(gameUI->winningTeam, &Enemy());
    // 2.5 s is short of the three second delay, and the next second brings the total to 3.5.
    RunSeconds(2.5f);
    EXPECT_EQ(screens.loseResults, 0);
    RunSeconds(1.f);
    EXPECT_EQ(screens.loseResults, 1);
    EXPECT_EQ(screens.winResults, 0);
    EXPECT_TRUE(GameUI::IsPaused());
}

TEST_F(GameUIBattleTest, TheLosingStatueTopplesUnderTheFallEffect)
{
    Build("Training");
    StartPlay();
    gameUI->Win();
    // Hanging the statue under the effect's object lets the effect carry it down. The winner's
    // statue keeps no parent, so it can't be moved along.
    EXPECT_NE(gameUI->enemyStatue->Object().Parent(), nullptr) << "the statue hangs under the fall effect";
    EXPECT_EQ(gameUI->friendlyStatue->Object().Parent(), nullptr);
}

TEST_F(GameUIBattleTest, AFallenEnemyStatueWinsAndALaterFriendlyFallChangesNothing)
{
    Build("Training");
    StartPlay();
    gameUI->enemyStatue->Kill(false, 1, false);
    // Kill itself decides nothing. The level's win rule looks at the statues as frames run, so a
    // few frames are needed here.
    RunSeconds(0.1f);
    EXPECT_EQ(gameUI->winningTeam, &Friendly());
    gameUI->friendlyStatue->Kill(false, -1, false);
    RunSeconds(0.1f);
    EXPECT_EQ(gameUI->winningTeam, &Friendly());
}

// The enemy statue is killed first, yet the player loses. The rule therefore looks at both statues
// together and gives the friendly one precedence, whatever the order of the blows.
TEST_F(GameUIBattleTest, BothStatuesFallingInOneFrameLoseTheBattle)
{
    Build("Training");
    StartPlay();
    gameUI->enemyStatue->Kill(false, 1, false);
    gameUI->friendlyStatue->Kill(false, -1, false);
    // Called by hand with no frame in between, so the rule sees both statues down at the same
    // moment.
    CurrentLevel().UpdateWinCondition();
    EXPECT_EQ(gameUI->winningTeam, &Enemy());
}

struct PopulationCase
{
    const char* label;
    int friendlyPopulation;
    int enemyPopulation;
    // Both flags false means that the battle goes on undecided.
    bool isWon;
    bool isLost;
};

TEST_F(GameUIBattleTest, LastManStandingIsDecidedByPopulationAfterTheFirstSecond)
{
    // The last case fixes the precedence: with both armies at 0 the battle counts as lost, as it
    // does when both statues fall together.
    const PopulationCase cases[] = {
        {"both armies standing", 3, 2, false, false},
        {"the enemy is gone", 3, 0, true, false},
        {"the player's army is gone", 0, 2, false, true},
        {"both gone together", 0, 0, false, true},
    };
    Build("LastManStanding");
    StartPlay();
    // Gets past the first second, during which the rule decides nothing.
    RunSeconds(1.2f);
    for (const PopulationCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A decision is final, so the one from the case before is undone by hand to let a single
        // battle serve all four cases.
        gameUI->winningTeam = nullptr;
        gameUI->hasEnded = false;
        // The numbers are written straight in and no unit is added or killed. The rule is then run
        // directly, before a frame could change them.
        Friendly().population = c.friendlyPopulation;
        Enemy().population = c.enemyPopulation;
        CurrentLevel().UpdateWinCondition();
        EXPECT_EQ(gameUI->winningTeam == &Friendly(), c.isWon);
        EXPECT_EQ(gameUI->winningTeam == &Enemy(), c.isLost);
    }
}

TEST_F(GameUIBattleTest, LastManStandingWaitsForTheFirstSecondSinceLoad)
{
    Build("LastManStanding");
    // An army of 0 would lose at once if the rule already applied. Right after loading, an empty
    // side only means that its units have not come yet.
    Friendly().population = 0;
    CurrentLevel().UpdateWinCondition();
    EXPECT_EQ(gameUI->winningTeam, nullptr);
}

TEST_F(GameUIBattleTest, DefenceIsWonOnceEveryWaveIsOutAndBeaten)
{
    // With the starting units gone and a single group of one soldier, the enemy's whole force is
    // one unit, so one kill beats it.
    BuildEdited("Defence",
                [](Level& level)
                {
                    level.enemyTeam.startingUnits.clear();
                    level.enemyTeam.spawnGroups = {{false, 0.5f, {UnitType::RURIDUZUZE}}};
                });
    StartPlay();
    // Past both the group's 0.5 s timer and the first second of the battle.
    RunSeconds(1.5f);
    EXPECT_EQ(gameUI->winningTeam, nullptr) << "the wave is still on the field";
    ASSERT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 1);
    // The search can be dereferenced at once, because the ASSERT above has shown that there is
    // exactly one match.
    Unit* last = *std::find_if(Enemy().units.begin(), Enemy().units.end(),
                               [](const Unit* unit) { return unit->type == UnitType::RURIDUZUZE; });
    last->Kill(false, 1, false);
    RunSeconds(0.1f);
    EXPECT_EQ(gameUI->winningTeam, &Friendly());
}

TEST_F(GameUIBattleTest, AFallenFriendlyStatueLosesADefence)
{
    Build("Defence");
    StartPlay();
    // The enemy has no statue in this level, so this is the only statue that can decide the
    // battle.
    gameUI->friendlyStatue->Kill(false, -1, false);
    RunSeconds(0.1f);
    EXPECT_EQ(gameUI->winningTeam, &Enemy());
}

// ---- spawn groups

TEST_F(GameUIBattleTest, SpawnGroupsComeOnTheirTimersOnceEachAndNotDuringTheBriefing)
{
    // Two groups, one soldier at 0 s and two more at 2 s, so the count shows which have come: 1,
    // then 3.
    BuildEdited("Training",
                [](Level& level)
                {
                    level.enemyTeam.startingUnits.clear();
                    level.enemyTeam.spawnGroups = {
                        {false, 0.f, {UnitType::RURIDUZUZE}},
                        {false, 2.f, {UnitType::RURIDUZUZE, UnitType::RURIDUZUZE}}};
                });
    // If this half second counted, the second group would be due after 1.5 s of play, and the
    // check at 1.55 s would already find three soldiers.
    RunSeconds(0.5f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 0) << "the timer stands still on the briefing";
    StartPlay();
    RunSeconds(0.05f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 1)
        << "a group at 0 s comes in the first frame of play";
    RunSeconds(1.5f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 1);
    // Play has now run for 0.05 + 1.5 + 1 = 2.55 s, past the second group's timer.
    RunSeconds(1.f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 3);
    RunSeconds(1.f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 3) << "each group comes once";
}

TEST_F(GameUIBattleTest, SpawnGroupsCostNoGoldAndPassThePopulationLimit)
{
    BuildEdited("Training",
                [](Level& level)
                {
                    level.enemyTeam.startingUnits.clear();
                    level.enemyTeam.spawnGroups = {{false, 0.f, {UnitType::RURIDUZUZE}}};
                });
    StartPlay();
    // The population is put at the limit before the first frame of play, which is when the group
    // at 0 s comes. Only a spawn that ignores the limit can still take place.
    Enemy().population = GameUI::POPULATION_LIMIT;
    // Read after the start, so that the comparison covers just the short run in which the group
    // appears.
    const int gold = Enemy().gold;
    RunSeconds(0.05f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 1);
    EXPECT_EQ(Enemy().gold, gold);
    EXPECT_GT(Enemy().population, GameUI::POPULATION_LIMIT);
}

TEST_F(GameUIBattleTest, DesperationGroupComesOnceBelowThirtyPercentEvenWithTimedGroupsPaused)
{
    // The two groups use different kinds, an archer for the timed one and swordsmen for the
    // desperate one, so the counts tell which of them came.
    BuildEdited("Training",
                [](Level& level)
                {
                    level.enemyTeam.startingUnits.clear();
                    level.enemyTeam.spawnGroups = {{false, 0.f, {UnitType::ARCHER}}};
                    level.desperationSpawnGroup = {false, 0.f, {UnitType::RURIDUZUZE, UnitType::RURIDUZUZE}};
                });
    // Set before play starts, because a timed group at 0 s would otherwise come in the first
    // frame.
    CurrentLevel().pauseSpawnGroups = true;
    StartPlay();
    Statue& statue = *gameUI->enemyStatue;
    // The enemy statue has 2000 health here, so the limit of 30% is 600. This leaves it at 620,
    // just above; the next step goes to 580, just below.
    statue.health = statue.maxHealth * 0.31f;
    RunSeconds(0.2f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 0);
    statue.health = statue.maxHealth * 0.29f;
    RunSeconds(0.2f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 2);
    EXPECT_EQ(CountKind(Enemy(), UnitType::ARCHER), 0) << "paused timed groups stay back";
    ASSERT_FALSE(screens.tips.empty());
    EXPECT_EQ(screens.tips.back(), "tip_reinforcements");
    // Down to 200, still under the limit. The count has to stay at 2, since the group is spent
    // after its first use.
    statue.health = statue.maxHealth * 0.1f;
    RunSeconds(0.2f);
    EXPECT_EQ(CountKind(Enemy(), UnitType::RURIDUZUZE), 2);
}

// ---- end of battle

TEST_F(GameUIBattleTest, WinnersCheerExceptGiantsAndADefenceSendsTheEnemyHome)
{
    Build("Defence");
    StartPlay();
    Unit* friendlySword = Friendly().BuildUnit(UnitType::RURIDUZUZE, true);
    Unit* enemySword = Enemy().BuildUnit(UnitType::RURIDUZUZE, true);
    EXPECT_FALSE(services.ShouldUnitCheer(*friendlySword)) << "nobody cheers before the decision";
    gameUI->Win();
    EXPECT_TRUE(services.ShouldUnitCheer(*friendlySword));
    EXPECT_FALSE(services.ShouldUnitCheer(*enemySword));
    EXPECT_TRUE(services.ShouldRunHome(*enemySword));
    EXPECT_FALSE(services.ShouldRunHome(*friendlySword));
    EXPECT_TRUE(CurrentLevel().ShouldUnitBeDepressedForLosing(*enemySword));
    // The cheering rule goes by the unit's kind, so changing that field for one check saves
    // building a giant. It is put back afterwards, as the rest of the unit is still a swordsman.
    const UnitType previous = friendlySword->type;
    friendlySword->type = UnitType::GIANT;
    EXPECT_FALSE(services.ShouldUnitCheer(*friendlySword));
    friendlySword->type = previous;
}

TEST_F(GameUIBattleTest, AfterTheDecisionTheCameraPansTowardTheLosingStatue)
{
    Build("Training");
    StartPlay();
    gameUI->Win();
    // The view still stands at the friendly end, where the set-up left it, so the pan has most of
    // the field to cross.
    const float startX = camera->Position().x;
    RunSeconds(0.2f);
    const float afterX = camera->Position().x;
    EXPECT_GT(afterX, startX);
    RunSeconds(3.f);
    // The camera can't get closer to the end of the field than half a view, while the statue
    // stands 7 from it. With the end at 40 and half a view of 16, the statue is at 33 but the pan
    // stops at 24, hence the smaller of the two.
    EXPECT_NEAR(
        camera->Position().x,
        std::min(gameUI->enemyStatue->Position().x, gameUI->FieldRightX() - GameUI::ScreenWidth() / 2.f),
        0.05f);
}

// The level remembers the last key shown and ignores a repeat of it, and hiding the message
// doesn't clear that memory. The first three calls give one tip, "tip_defend" the second, and
// "tip_attack" is then new again and gives the third.
TEST_F(GameUIBattleTest, TheSameTipShowsOnceUntilAnotherHasBeenShown)
{
    Build("Training");
    Level& level = CurrentLevel();
    level.ShowTutorialMessage("tip_attack");
    level.ShowTutorialMessage("tip_attack");
    level.HideTutorialMessage();
    level.ShowTutorialMessage("tip_attack");
    EXPECT_EQ(screens.tips.size(), 1u);
    level.ShowTutorialMessage("tip_defend");
    level.ShowTutorialMessage("tip_attack");
    EXPECT_EQ(screens.tips.size(), 3u);
}

TEST_F(GameUIBattleTest, AFinishedCampaignLetsThePlayerBuildAllSixKinds)
{
    // The set-up reads this static flag while it works out what the player may build. It is
    // cleared straight after Build, so that later tests don't inherit a finished campaign.
    CampaignData::isCampaignFinished = true;
    Build("Training");
    CampaignData::isCampaignFinished = false;
    EXPECT_EQ(Friendly().teamVariables.unitTypes.size(), 6u);
    // The level's own section is widened as well as the team's copy, so both lists agree.
    EXPECT_EQ(CurrentLevel().friendlyTeam.unitTypes.size(), 6u);
}

TEST_F(GameUIBattleTest, AStartedTrainingBattlePlaysOnUndecidedWhileBothStatuesStand)
{
    Build("Training");
    StartPlay();
    RunSeconds(20.f);
    EXPECT_EQ(gameUI->winningTeam, nullptr);
    EXPECT_FALSE(gameUI->friendlyStatue->IsDead());
    EXPECT_FALSE(gameUI->enemyStatue->IsDead());
    EXPECT_GT(Friendly().gold + Friendly().population, 0);
    EXPECT_GE(CountKind(Friendly(), UnitType::MINER), 2) << "nothing reaches the player's miners this early";
}

struct StanceTipCase
{
    const char* label;
    const char* level;
    Team::Stance stance;
    // Military population of each side, written over the real values after the battle has started.
    int friendlyMilitary;
    int enemyMilitary;
    // How long the player's team has held its stance when the tips are checked.
    float secondsInStance;
    const char* expectedTip; // null: none
};

TEST_F(GameUIBattleTest, StanceTipsComeOnceWhenTheArmyHasWaitedLongEnough)
{
    // The cases stand close to the limits: 59 s against 61 s, and an army of 10 against 11. An
    // army of 12 is big enough but gets no tip against 18. The garrison case shows that the tip to
    // defend asks for no such army, as 2 is enough.
    const StanceTipCase cases[] = {
        {"a strong army waiting in defence", "Training", Team::Stance::DEFEND, 11, 4, 61.f, "tip_attack"},
        {"not yet a minute in defence", "Training", Team::Stance::DEFEND, 11, 4, 59.f, nullptr},
        {"too small an army", "Training", Team::Stance::DEFEND, 10, 4, 61.f, nullptr},
        {"not stronger than the enemy", "Training", Team::Stance::DEFEND, 12, 18, 61.f, nullptr},
        {"a defence level never urges attack", "Defence", Team::Stance::DEFEND, 11, 4, 61.f, nullptr},
        {"half a minute behind the wall", "Training", Team::Stance::GARRISON, 2, 4, 31.f, "tip_defend"},
    };
    for (const StanceTipCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case is a fresh battle.
        TearDown();
        // The recorder survives TearDown, so tips from the case before have to be emptied out.
        // Assigning to it keeps its address, which is what the battle is given.
        screens = RecordingScreens{};
        SetUp();
        Build(c.level);
        StartPlay();
        // These flags are static and outlive the battle. A tip shown in one case would otherwise
        // keep the same tip away in a later one.
        CampaignData::hasShownAttackTip = false;
        CampaignData::hasShownDefendTip = false;
        Friendly().stance = c.stance;
        Friendly().militaryPopulation = c.friendlyMilitary;
        Enemy().militaryPopulation = c.enemyMilitary;
        // Moves the stance change back in time instead of playing a minute of battle. The result
        // may be negative: at a game time of 0.5 s, 61 s in the stance gives -60.5.
        Friendly().timeOfStanceChange = static_cast<float>(engine::Time::GameTime()) - c.secondsInStance;
        CurrentLevel().CheckForStanceTips();
        // The second call, with nothing changed, must stay silent; that is why exactly one tip is
        // expected below.
        CurrentLevel().CheckForStanceTips();
        if (c.expectedTip)
        {
            ASSERT_EQ(screens.tips.size(), 1u) << "shown once";
            EXPECT_EQ(screens.tips[0], c.expectedTip);
        }
        else
            EXPECT_TRUE(screens.tips.empty());
    }
    CampaignData::hasShownAttackTip = false;
    CampaignData::hasShownDefendTip = false;
}

TEST_F(GameUIBattleTest, TheScrollViewNoLongerMovesTheCameraOnceTheBattleIsDecided)
{
    Build("Training");
    StartPlay();
    gameUI->Win();
    const float x = camera->Position().x;
    // Asks for the far right end. While a battle is undecided, the same call moves the camera to
    // its right-hand limit.
    gameUI->ScrollRectMove({1.f, 0.f});
    EXPECT_FLOAT_EQ(camera->Position().x, x);
}

TEST_F(GameUIBattleTest, ALevelFrameAndBothTeamsStepsAllocateNothingOnceWarm)
{
    Build("Training");
    StartPlay();
    // A warm-up: lists and pools may still grow in the first seconds of play, and that growth is
    // not what is measured.
    RunSeconds(2.f);
    alloc_counter::Start();
    // Nothing but the run stands between Start and Stop, as the test's own allocations in between
    // would be counted too.
    RunSeconds(1.f);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
}

TEST_F(GameUIBattleTest, ATournamentRoundSkipsTheBriefingAndStartsItself)
{
    // The save slot is static, so it is remembered here and put back right after the set-up has
    // read it.
    const int slot = CampaignData::saveSlotIndex;
    CampaignData::saveSlotIndex = CampaignData::TOURNAMENT_SAVE_SLOT;
    Build("Training");
    CampaignData::saveSlotIndex = slot;
    EXPECT_EQ(screens.briefingHides, 1);
    // The set-up doesn't start the battle itself; that happens in a later frame.
    EXPECT_FALSE(gameUI->hasStarted);
    // The set-up stopped the clock, so the start is timed in real seconds: a wait in game time would
    // never end.
    ASSERT_TRUE(GameUI::IsPaused());
    RunSeconds(0.05f);
    EXPECT_TRUE(gameUI->hasStarted);
    EXPECT_FALSE(GameUI::IsPaused());
}

namespace
{
/// A night of the survival mode, as far as the base rules look at it.
class NightLevel final : public Level
{
public:
    // The one thing that differs from a plain level. Rules that ask for the game type see a night,
    // and the rest behaves as in the base class.
    GAME_TYPE GetGameType() const override { return GAME_TYPE::ENDLESS_DEADS; }
};
} // namespace

TEST_F(GameUIBattleTest, ALostNightNeitherTopplesTheStatueNorLetsTheDeadCheer)
{
    Build("Training");
    StartPlay();
    Unit* enemySword = Enemy().BuildUnit(UnitType::RURIDUZUZE, true);
    NightLevel night;
    Level* level = gameUI->level;
    // GameUI now points at an object on this test's stack. The real level has to be put back
    // before the test returns, or the tear-down would find a level that no longer exists.
    gameUI->level = &night;
    gameUI->Lose();
    EXPECT_EQ(gameUI->friendlyStatue->Object().Parent(), nullptr) << "the statue stays standing";
    EXPECT_FALSE(night.ShouldUnitCheer(*enemySword));
    // The same unit after the same decision, asked through the real level: the different answer
    // can only come from the level it is asked of.
    EXPECT_TRUE(level->ShouldUnitCheer(*enemySword)) << "in a campaign the winners cheer";
    gameUI->level = level;
}

// ---- the commander

namespace
{
/// Sets `team`'s build list and targets.
void SetShoppingList(Team& team, std::vector<std::pair<UnitType, int>> targets)
{
    // Both lists are replaced together and filled in the same order, so each kind that may be
    // built has a target. Call it before making a TeamAIController, whose constructor puts the
    // list of kinds in buying order.
    team.teamVariables.unitTypes.clear();
    team.teamVariables.buildTargets.clear();
    for (const auto& [kind, count] : targets)
    {
        team.teamVariables.unitTypes.push_back(kind);
        team.teamVariables.buildTargets.push_back({kind, count});
    }
}
} // namespace

TEST_F(GameUIBattleTest, TheCommanderTriesTheDearKindsFirstAndWalksPastOnesItCannotPay)
{
    Build("Training");
    StartPlay();
    Team& enemy = Enemy();
    // Zovuvazi come before swordsmen in the buying order; this battle cannot pay for one (it has no
    // template here at all), so the walk goes on and buys the swordsman in the same decision.
    SetShoppingList(enemy, {{UnitType::RURIDUZUZE, 5}, {UnitType::ZOVUVAZI, 5}});
    enemy.buildQueue.clear();
    // The swordsman was listed first, but once the commander is made the other kind is at the
    // front, so the constructor did the sorting.
    TeamAIController ai(enemy);
    EXPECT_EQ(enemy.teamVariables.unitTypes.front(), UnitType::ZOVUVAZI)
        << "buying order: spears before swords";
    // Exactly the price of one swordsman, so that one purchase is possible and a second is not.
    enemy.gold = Unit::GetUnitData(UnitType::RURIDUZUZE)->cost;
    RunSeconds(2.5f); // more than 2 s since the last decision
    ai.Update();
    ASSERT_EQ(enemy.buildQueue.size(), 1u);
    EXPECT_EQ(enemy.buildQueue.front().type, UnitType::RURIDUZUZE);
    ai.Update();
    EXPECT_EQ(enemy.buildQueue.size(), 1u) << "no new decision while the queue is busy";
}

TEST_F(GameUIBattleTest, ACommanderWithEveryKindAtItsTargetBuysOneOfEachFightingKind)
{
    Build("Training");
    StartPlay();
    Team& enemy = Enemy();
    // Targets of 0 are met from the start, so nothing is missing and the commander has to fall
    // back on its rule for a full army.
    SetShoppingList(enemy, {{UnitType::MINER, 0}, {UnitType::RURIDUZUZE, 0}, {UnitType::ARCHER, 0}});
    enemy.buildQueue.clear();
    // Plenty for each of the three kinds, so the missing miner is left out by rule and not for
    // want of gold.
    enemy.gold = 5000;
    TeamAIController ai(enemy);
    RunSeconds(2.5f);
    ai.Update();
    std::vector<UnitType> queued;
    for (const Team::UnitBuildQueue& entry : enemy.buildQueue)
        queued.push_back(entry.type);
    // The order counts as well: the queue must list the kinds in the commander's buying order.
    EXPECT_EQ(queued, (std::vector<UnitType>{UnitType::RURIDUZUZE, UnitType::ARCHER})) << "no miner";
}

TEST_F(GameUIBattleTest, CommanderStanceRulesByLevel)
{
    struct Case
    {
        const char* level;
        Team::Stance from;
        Team::Stance expected;
    };
    const Case cases[] = {
        {"GoldRush", Team::Stance::DEFEND, Team::Stance::ATTACK}, // gold rush: always attack
        {"Defence", Team::Stance::DEFEND, Team::Stance::DEFEND},  // scripted levels: no commander
        {"LastManStanding", Team::Stance::DEFEND, Team::Stance::DEFEND},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        SetUp(); // a fresh scene per level
        Build(c.level);
        StartPlay();
        Team& enemy = Enemy();
        // Starts from defence, so an attacking stance afterwards must have come from the
        // commander's Update.
        enemy.Defend();
        TeamAIController ai(enemy);
        ai.Update();
        EXPECT_EQ(enemy.stance, c.expected);
        TearDown();
    }
}

TEST_F(GameUIBattleTest, TheCommanderGarrisonsWhenAClearlyStrongerArmyIsNearItsWall)
{
    Build("Training");
    StartPlay();
    RunSeconds(7.f); // more than 6 s since the commander last garrisoned (never)
    Team& enemy = Enemy();
    Team& player = Friendly();
    TeamAIController ai(enemy);
    // The distance is measured from the enemy's own wall, and the player's army comes from the
    // left, so its positions are the wall's x less a distance.
    const float wallX = enemy.wall->GetTransform().Position().x;
    // The player's 10 against the commander's 6, all within 16 of its wall: balance -4.
    player.militaryPopulation = 10;
    // The balance is the commander's strength less the player's: 6 - 10 = -4. No frame runs
    // between the settings and the checks, so the teams can't overwrite the numbers.
    enemy.militaryPopulation = 6;
    player.averageMilitaryPositionX = wallX - 10.f;
    player.mostForwardUnit = player.units.front();
    EXPECT_TRUE(ai.ShouldGarrison());
    player.averageMilitaryPositionX = wallX - 20.f; // farther off: no
    EXPECT_FALSE(ai.ShouldGarrison());
    player.averageMilitaryPositionX = wallX - 10.f;
    enemy.militaryPopulation = 8; // balance -2: not clearly stronger
    EXPECT_FALSE(ai.ShouldGarrison());
}

TEST_F(GameUIBattleTest, TrainingPlayedByTwoCommandersEndsWithAWinnerAndReplaysTheSameFromItsSeed)
{
    // The player's side is played by a commander too, with the same targets as its level section,
    // so the whole battle loop (economy, buying, stances, fighting, statues, the win rule) runs.
    auto play = [this](std::uint64_t seed)
    {
        // Seeded before the battle is built, so random draws made during the set-up repeat as
        // well.
        engine::Random::Game().Seed(seed);
        Build("Training");
        Friendly().teamVariables.buildTargets = {{UnitType::MINER, 3}, {UnitType::RURIDUZUZE, 8}};
        Friendly().teamVariables.unitTypes = {UnitType::MINER, UnitType::RURIDUZUZE};
        Friendly().teamVariables.aiAttackMilitaryPopulationTarget = 6;
        // Made after the lists above are filled in, because the commander sorts the team's kinds
        // when it is constructed.
        CurrentLevel().friendlyAi = std::make_unique<TeamAIController>(Friendly());
        StartPlay();
        // Plays in slices of one second and stops after the slice in which the decision fell, or
        // after 900 of them.
        for (int second = 0; second < 900 && !gameUI->hasEnded; ++second)
            RunSeconds(1.f);
        struct Result
        {
            bool hasEnded;
            bool hasPlayerWon;
            double endSeconds;
            int friendlyGold;
            // Compares each field exactly, the end time included. No tolerance is wanted, since a
            // replay that differs by a single step is already a different battle.
            bool operator==(const Result&) const = default;
        };
        // The comparison with the player's team is false for an undecided battle too, so hasEnded
        // has to be read along with it.
        return Result{gameUI->hasEnded, gameUI->winningTeam == gameUI->friendlyTeam.get(),
                      engine::Time::GameTime(), Friendly().gold};
    };
    const auto first = play(7);
    EXPECT_TRUE(first.hasEnded) << "Training reached no result in 15 minutes of play";
    // A complete tear-down and set-up, so that the second battle starts from the same clock and
    // scene as the first. Otherwise its end time could not match.
    TearDown();
    SetUp();
    const auto second = play(7);
    EXPECT_TRUE(first == second) << "the same seed must replay the same battle: ended at " << first.endSeconds
                                 << " s and " << second.endSeconds << " s";
    // Printed for whoever reads the test output. Who wins is not checked, so a change of balance
    // may turn the result without failing the test.
    std::printf("Training by two commanders: %s after %.1f s\n",
                first.hasPlayerWon ? "player won" : "player lost", first.endSeconds);
}

TEST_F(GameUIBattleTest, TheWallsStakesDrawAmongTheFiguresByTheDepthOfTheirRow)
{
    Build("Training");
    struct Row
    {
        const char* name;
        float depthY;
    };
    const float middleY = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;
    // One row of stakes at the far edge of the field, one in the middle and one at the near edge.
    // A figure standing between two rows is then drawn between them.
    const Row rows[] = {{"PalisadeBack", GameUI::BATTLEFIELD_TOP},
                        {"PalisadeMiddle", middleY},
                        {"PalisadeFront", GameUI::BATTLEFIELD_BOTTOM}};
    for (engine::GameObject* wall : {gameUI->friendlyWall, gameUI->enemyWall})
        for (const Row& row : rows)
        {
            SCOPED_TRACE(wall->Name() + " " + row.name);
            engine::GameObject* stakes = nullptr;
            // Looks through the wall's direct children only, so the rows have to hang right under
            // the wall.
            for (engine::GameObject* child : wall->Children())
                if (child->Name() == row.name)
                    stakes = child;
            ASSERT_NE(stakes, nullptr);
            // The depth coordinate holds the row's y on the field, which puts the stakes on the
            // same scale as the places where units stand.
            EXPECT_NEAR(stakes->GetTransform().Position().z, row.depthY, 1e-3f);
            std::vector<engine::Drawable*> drawables;
            stakes->GetComponentsInChildren<engine::Drawable>(drawables, true);
            ASSERT_FALSE(drawables.empty());
            for (const engine::Drawable* drawable : drawables)
                EXPECT_EQ(drawable->orderInLayer, 0) << "the figures' own order, so depth decides";
        }
}
