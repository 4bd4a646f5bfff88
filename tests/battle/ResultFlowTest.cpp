// The end of a campaign battle as the record sees it: what a win and a loss change in the save slot
// and the gems, which screen follows, and the unlock cards of the wins that bring new units.
#include "LevelBattleFixture.h"
#include "LogCapture.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "campaign/CampaignData.h"
#include "campaign/UnitUnlocked.h"
#include "economy/AchievementsData.h"
#include "economy/LootBoxData.h"
#include "economy/ShopData.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/PreferenceStore.h"
#include "shell/flow/LoadingScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Counts the calls and draws nothing, so a test can tell which result the battle chose. The
// counters belong to the fixture object, so a TearDown and SetUp in the middle of a test does not
// put them back to 0.
class ResultScreens final : public BattleScreens
{
public:
    void ShowWinResult() override { ++wins; }
    void ShowLoseResult() override { ++losses; }
    void ShowUnitUnlockedMenu() override { ++cards; }
    int wins = 0;
    int losses = 0;
    int cards = 0;
};

class ResultFlowTest : public LevelBattleTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, the same order as in the other level fixtures; the
        // pointer stays valid because the screens are a member of the fixture.
        screensToInstall = &screens;
        store.Open(":memory:");
        // The instance points at a member of this fixture, so TearDown has to clear it before the
        // fixture object goes away. It must be set before the slot is chosen and loaded below.
        engine::PreferenceStore::instance = &store;
        // Campaign, shop, achievements, chests and unlock cards live in statics, which outlast a
        // test. Without these resets the gems, stars or cards of one battle would show up in the
        // next one's checks.
        CampaignData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        AchievementsData::ResetToProgramStart();
        LootBoxData::ResetToProgramStart();
        UnitUnlocked::unitsToUnlock.clear();
        LoadingScreen::ResetClassState();
        LevelBattleTest::SetUp();
        // The scenes a result may lead to get empty loaders: asking for one is recorded as a load
        // but runs no scene code.
        for (const char* scene : {"Armory", "Map", "MainMenu", "EndOfGame"})
            engine::SceneManager::Register(scene, [] {});
        CampaignData::SetSaveSlot(0);
        CampaignData::Load();
    }
    void TearDown() override
    {
        LevelBattleTest::TearDown();
        CampaignData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        AchievementsData::ResetToProgramStart();
        LootBoxData::ResetToProgramStart();
        UnitUnlocked::unitsToUnlock.clear();
        engine::PreferenceStore::instance = nullptr;
    }

    /// Plays `seconds` of the battle of campaign level `level` (the campaign's next one when it is
    /// `CampaignData::level`), then decides it and waits for the result.
    void Decide(int level, bool isWon, float seconds = 30.f)
    {
        Build("Level1");
        // Has to come after Build and before StartPlay: Build is given Level1 whatever level is
        // asked for, and this line picks the one that is really played.
        GameUI::levelToLoad = CampaignData::LevelName(level);
        StartPlay();
        RunSeconds(seconds);
        if (isWon)
            gameUI->Win();
        else
            gameUI->Lose();
        // Longer than either wait before the result, about 4 s after a win and 3 s after a loss,
        // so the result has been reached when this returns.
        RunSeconds(5.f);
    }
    /// The scene the last load went to or is going to ("" when none was asked for).
    static std::string SceneAsked()
    {
        const engine::SceneLoad* load = LoadingScreen::loadingAsyncOperation();
        return load ? load->sceneName : std::string{};
    }

    engine::PreferenceStore store;
    ResultScreens screens;
    LogCapture log;
};
} // namespace

TEST_F(ResultFlowTest, WinningTheCampaignsNextBattleMovesTheSlotOnAndContinueLeadsToTheArmory)
{
    Decide(1, true);
    // An assert, because every check below presumes that the result was reached.
    ASSERT_EQ(screens.wins, 1);
    EXPECT_TRUE(engine::Time::TimeScale() == 0.f) << "the result holds the clock";
    EXPECT_EQ(CampaignData::level, 2);
    EXPECT_EQ(CampaignData::upgradePoints, 2);
    EXPECT_NEAR(CampaignData::time, 34.f, 0.5f) << "30 s of play and the 4 s before the result";
    EXPECT_NEAR(CampaignData::totalTime, 34.f, 0.5f);
    EXPECT_GE(gameUI->gemReward, ShopData::data.minGemsPerLevel);
    // The gems were reset in SetUp, so the whole balance must be this battle's reward.
    EXPECT_EQ(ShopData::GetGems(), gameUI->gemReward);
    // The stored record holds it, not just the memory.
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(0), 2);
    EXPECT_EQ(LootBoxData::GetCurrentStars(), LootBoxData::STARS_FOR_CAMPAIGN) << "stars toward a chest";

    gameUI->ShowUnlockOrQuit();
    ASSERT_EQ(screens.cards, 1) << "reaching level 2 brings the archers";
    EXPECT_EQ(UnitUnlocked::unitsToUnlock,
              (std::vector<UnitUnlocked::UnitType>{UnitUnlocked::UnitType::ARCHER,
                                                   UnitUnlocked::UnitType::CASTLE_ARCHER}));
    UnitUnlocked::unitsToUnlock.clear(); // the cards were seen
    // Quit chooses by outcome: the Armory after a win that moved the campaign on, the Map after a
    // loss or an unfinished battle.
    gameUI->Quit();
    EXPECT_EQ(SceneAsked(), "Armory");
}

// Each case stands the campaign at the level to be won, so the win counts as its next battle. The
// cards go with the level reached: winning 1 reaches 2 and brings two cards, while winning 2 or 10
// brings none.
TEST_F(ResultFlowTest, TheCardsComeAfterTheWinsThatBringNewUnits)
{
    using Card = UnitUnlocked::UnitType;
    struct Case
    {
        int levelWon;
        std::vector<Card> cards;
    };
    const Case cases[] = {{1, {Card::ARCHER, Card::CASTLE_ARCHER}},
                          {2, {}},
                          {3, {Card::RURIDUZUZE}},
                          {4, {Card::ZOVUVAZI}},
                          {6, {Card::ZAVAZEZO}},
                          {9, {Card::GIANT}},
                          {10, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.levelWon);
        CampaignData::level = c.levelWon;
        // Saved as well as set, so the slot and the memory agree on the level before the battle
        // starts.
        CampaignData::Save();
        // One second of play is enough, as no time is checked here.
        Decide(c.levelWon, true, 1.f);
        gameUI->ShowUnlockOrQuit();
        EXPECT_EQ(UnitUnlocked::unitsToUnlock, c.cards);
        // With cards to show, ShowUnlockOrQuit asks for no scene yet; with none it goes straight
        // on to the Armory.
        EXPECT_EQ(SceneAsked(), c.cards.empty() ? "Armory" : "");
        // Clears the cards, the scene asked for and the campaign before the next case. Ending on
        // SetUp also leaves a live fixture for the TearDown that the test framework runs after the
        // test.
        TearDown();
        SetUp();
    }
}

// The win screen still comes up, but level, points and time keep their starting values and no card
// follows. The log line is the only trace of the skipped record.
TEST_F(ResultFlowTest, ABattleThatIsNotTheCampaignsNextLeavesTheRecordAlone)
{
    // Level 3 replayed (or opened on its own) while the campaign stands at level 1.
    Decide(3, true);
    ASSERT_EQ(screens.wins, 1);
    EXPECT_EQ(CampaignData::level, 1);
    EXPECT_EQ(CampaignData::upgradePoints, 0);
    EXPECT_FLOAT_EQ(CampaignData::time, 0.f);
    EXPECT_TRUE(log.Has("Level3 is not the campaign's next battle"));
    gameUI->ShowUnlockOrQuit();
    EXPECT_EQ(screens.cards, 0) << "no cards for a battle that unlocked nothing";
}

TEST_F(ResultFlowTest, ALossCountsItsTimeOnceAndLeadsToTheMap)
{
    Decide(1, false, 20.f);
    ASSERT_EQ(screens.losses, 1);
    EXPECT_EQ(CampaignData::level, 1);
    EXPECT_FLOAT_EQ(CampaignData::time, 0.f) << "only won battles count toward the campaign's time";
    const float afterLoss = CampaignData::totalTime;
    // 20 s of play and about 3 s before the result.
    EXPECT_NEAR(afterLoss, 23.f, 0.5f);
    // Load overwrites the memory from the slot, so an equal total afterwards proves that the loss
    // was written.
    CampaignData::Load();
    EXPECT_FLOAT_EQ(CampaignData::totalTime, afterLoss) << "saved";
    // OnRestart adds the play time of an unfinished battle, as the pause menu test shows; after a
    // loss that time is already in the total and must not go in twice.
    gameUI->OnRestart();
    EXPECT_FLOAT_EQ(CampaignData::totalTime, afterLoss) << "the retry after the loss adds nothing more";
    gameUI->Quit();
    EXPECT_EQ(SceneAsked(), "Map");
}

TEST_F(ResultFlowTest, LeavingFromThePauseMenuGoesToTheMapAndRestartCountsThePlayTime)
{
    Build("Level1");
    StartPlay();
    RunSeconds(10.f);
    gameUI->Quit();
    EXPECT_EQ(SceneAsked(), "Map") << "a battle left unfinished is no win";
    // Drops the load that Quit asked for, so the restart begins with none pending.
    LoadingScreen::ResetClassState();
    gameUI->OnRestart();
    // Near 10 and not 20: over Quit and OnRestart together the play time is counted once.
    EXPECT_NEAR(CampaignData::totalTime, 10.f, 0.5f);
}

TEST_F(ResultFlowTest, TheWinThatCompletesTheCampaignGoesToTheEndOfTheGameWithItsAchievements)
{
    CampaignData::level = 12;
    CampaignData::upgradePoints = 22; // every point of the campaign kept: 22 + the last win's 2
    // Difficulty 1 is the one that earns FINISH_HARD, and it must not hand out FINISH_NORMAL as
    // well.
    CampaignData::difficulty = 1;
    CampaignData::Save();
    Decide(12, true);
    EXPECT_TRUE(CampaignData::isCampaignFinished);
    EXPECT_EQ(screens.wins, 0) << "the end of the game in place of the win screen";
    EXPECT_EQ(SceneAsked(), "EndOfGame");
    EXPECT_TRUE(AchievementsData::IsUnlocked(AchievementsData::AchievementType::FINISH_HARD));
    EXPECT_TRUE(AchievementsData::IsUnlocked(AchievementsData::AchievementType::DONT_NEED_NO_UPGRADES));
    EXPECT_FALSE(AchievementsData::IsUnlocked(AchievementsData::AchievementType::FINISH_NORMAL));
    EXPECT_EQ(LootBoxData::GetCurrentStars(), LootBoxData::STARS_FOR_COMPLETING_CAMPAIGN);

    // A finished campaign's replay of its chosen level gives points and the win screen, and leads to
    // the map; its play time no longer counts.
    TearDown();
    SetUp();
    CampaignData::isCampaignFinished = true;
    CampaignData::level = 12;
    // The replayed level comes from this field while `level` stays at 12. That is why winning
    // level 5 is rewarded here, unlike the replay of level 3 in an unfinished campaign.
    CampaignData::finishedCampaignLevelSelected = 5;
    CampaignData::Save();
    Decide(5, true);
    // The counter was not reset by the SetUp above; it reads 1 because the win that finished the
    // campaign left it at 0.
    EXPECT_EQ(screens.wins, 1);
    EXPECT_EQ(CampaignData::upgradePoints, 2);
    EXPECT_FLOAT_EQ(CampaignData::time, 0.f);
    gameUI->ShowUnlockOrQuit();
    EXPECT_EQ(SceneAsked(), "Map");
}
