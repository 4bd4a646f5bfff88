// The tournament's hub headless: the panel each stored state shows, the wait bar, paying gems to skip
// the wait and to fight a lost round again, the ladder's cards and round, and the avatar picker.

#include "tournament/TournamentMenu.h"

#include "EngineFixture.h"
#include "LogCapture.h"
#include "ServicesTestSupport.h"
#include "battle/GameUI.h"
#include "economy/ShopData.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/draw/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/sound/SoundManager.h"
#include "tournament/AvatarSelectMenuUI.h"
#include "tournament/TournamentData.h"
#include "tournament/TournamentLadder.h"
#include "tournament/TournamentScene.h"
#include "tournament/TournamentWinLossScreen.h"

#include <gtest/gtest.h>

#include <string>

using STATE = TournamentData::STATE;
using test_support::ScopedEnv;
using test_support::ScratchFolder;

namespace
{
// The clock is pinned to this second, so waits come out exact. Tests express other moments
// relative to it: NOW - 600 is ten minutes ago.
constexpr std::int64_t NOW = 1'700'000'000;

class TournamentMenuTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        ASSERT_TRUE(texts.Load(TORVANE_ASSETS_DIR, "English"));
        engine::Localization::instance = &texts;
        SoundManager::isMuted = true;
        // Texts, store and clock are all in place before TournamentData::Load and ShopData::Load
        // at the end of SetUp. Both classes keep static state, so they are first reset to drop
        // whatever an earlier test left.
        store.Open(":memory:");
        engine::PreferenceStore::instance = &store;
        TournamentData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        LoadingScreen::ResetClassState();
        engine::Time::SetUtcNowOverride(NOW);
        camera.SetScreenSizePx(1280, 720);
        camera.MakeMain();
        RegisterTournamentScene();
        TournamentData::Load();
        ShopData::Load();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        engine::Time::Reset();
        SoundManager::isMuted = false;
        GameUI::personalityToLoad.reset();
        TournamentData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        LoadingScreen::ResetClassState();
        // The store, the texts and the camera are members of this fixture, while the globals
        // pointing at them outlive it. They are cleared here so that nothing is left pointing at a
        // destroyed object.
        engine::PreferenceStore::instance = nullptr;
        engine::Localization::instance = nullptr;
        engine::Camera::main = nullptr;
        engine::Assets::SetDataFolder("");
    }

    /// Opens the hub as if coming from `previousScene`, and lets its first frames run.
    TournamentMenu& Open(const char* previousScene = "MainMenu")
    {
        // Must be set before the scene loads, because the hub chooses its panel by where the
        // player came from: a running tournament opens on the resume panel from "MainMenu" and on
        // the ladder from "Game".
        LoadingScreen::previousLevel = previousScene;
        engine::SceneManager::Load("Tournament");
        engine::FrameLoop::RunFrames(3);
        EXPECT_NE(TournamentMenu::instance, nullptr);
        return *TournamentMenu::instance;
    }
    // A null panel counts as hidden, and so does an active panel under an inactive parent.
    // Pointers returned by a widget search can therefore be passed in directly.
    static bool IsShown(const engine::GameObject* panel) { return panel && panel->IsActiveInHierarchy(); }
    /// A tournament on the ladder, `roundsWon` rounds in.
    static void Play(int roundsWon)
    {
        // The ladder starts with 16 places and each round halves them, so Play(0) stands in the
        // first round, Play(2) in the semi-finals with four left, and Play(4) has won the
        // tournament with no opponent to come.
        TournamentData::StartTournament(0);
        for (int i = 0; i < roundsWon; ++i)
            TournamentData::ProgressToNextRound();
    }

    // Members are built in the order they are declared, so the scratch folder must stay above the
    // variable that takes its path.
    ScratchFolder dataHome;
    ScopedEnv dataHomeEnv{"TORVANE_DATA_HOME", dataHome.Path().c_str()};
    test_support::LogCapture log;
    engine::Localization texts;
    engine::PreferenceStore store;
    engine::Camera camera;
};
} // namespace

TEST_F(TournamentMenuTest, EachStoredStateShowsItsPanel)
{
    struct Case
    {
        const char* label;
        // A plain function pointer is enough because the lambdas capture nothing: NOW is a
        // constant and Play is static.
        void (*prepare)();
        const char* previousScene;
        STATE state;
    };
    const Case cases[] = {
        {"ready", [] {}, "MainMenu", STATE::READY_TO_START},
        {"waiting",
         []
         {
             TournamentData::lastTournamentFinishTime = NOW - 60;
             TournamentData::Save();
         },
         "MainMenu", STATE::WAITING},
        {"running, from the main menu", [] { Play(1); }, "MainMenu", STATE::IN_PROGRESS},
        {"running, back from a battle", [] { Play(1); }, "Game", STATE::IN_PROGRESS},
        {"knocked out",
         []
         {
             Play(1);
             TournamentData::FinishTournament();
         },
         "Game", STATE::WIN_LOSS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Resetting and loading drops the previous case's state in memory, but nothing here clears
        // what Save wrote. The "ready" case, which needs a tournament that has never been played,
        // therefore comes first.
        TournamentData::ResetToProgramStart();
        TournamentData::Load();
        c.prepare();
        ASSERT_EQ(TournamentData::GetTournamentState(), c.state);
        TournamentMenu& hub = Open(c.previousScene);
        const bool isLadder = c.state == STATE::IN_PROGRESS && std::string(c.previousScene) != "MainMenu";
        EXPECT_EQ(IsShown(hub.startScreen), c.state == STATE::READY_TO_START);
        EXPECT_EQ(IsShown(hub.timerScreen), c.state == STATE::WAITING);
        EXPECT_EQ(IsShown(hub.resumeScreen), c.state == STATE::IN_PROGRESS && !isLadder);
        EXPECT_EQ(IsShown(hub.tournamentScreen), isLadder);
        EXPECT_EQ(IsShown(hub.winLossCanvas), c.state == STATE::WIN_LOSS);
        EXPECT_EQ(IsShown(hub.backButton), !isLadder) << "the ladder has only the way forward";
        if (c.state == STATE::WIN_LOSS)
        {
            EXPECT_FALSE(IsShown(hub.winLoss->winPanel));
            EXPECT_TRUE(IsShown(hub.winLoss->lossPanel));
            EXPECT_EQ(hub.winLoss->continueCostText->Text(), "100");
        }
    }
}

TEST_F(TournamentMenuTest, TheWaitBarStartsFullShrinksOverThreeHoursAndGivesWayToTheStart)
{
    Play(0);
    TournamentData::FinishTournament();
    // A finished tournament first reports WIN_LOSS. Clearing this flag moves it on to WAITING, so
    // the hub opens on the timer and not on the result.
    TournamentData::shouldShowWinLoss = false;
    TournamentData::Save();
    TournamentMenu& hub = Open();
    engine::GameObject* bar = engine::FindWidgetObject(*hub.timerScreen, "WaitBar");
    auto* hours = engine::FindWidget<engine::UiText>(*hub.timerScreen, "HoursText");
    auto* minutes = engine::FindWidget<engine::UiText>(*hub.timerScreen, "MinutesText");
    auto* cost = engine::FindWidget<engine::UiText>(*hub.timerScreen, "SkipCostText");
    ASSERT_TRUE(bar && hours && minutes && cost);
    EXPECT_FLOAT_EQ(bar->GetTransform().LocalScale().x, 1.f);
    EXPECT_EQ(hours->Text(), "3");
    EXPECT_EQ(cost->Text(), "180");
    // 5525 of the 10800 seconds have passed, which leaves 5275. That is 87 whole minutes and 55
    // seconds, shown as 1 hour and 27 minutes; the price is 87 gems, so the started minute is not
    // charged. The bar stands at 5275 / 10800, about 0.49.
    engine::Time::SetUtcNowOverride(NOW + 5400 + 125);
    engine::FrameLoop::RunFrames(1);
    EXPECT_NEAR(bar->GetTransform().LocalScale().x, (5400.f - 125.f) / 10800.f, 1e-4f);
    EXPECT_EQ(hours->Text(), "1");
    EXPECT_EQ(minutes->Text(), "27");
    EXPECT_EQ(cost->Text(), "87");
    // Exactly three hours after the finish the wait is already over, so the limit itself belongs
    // to the ready state. The open hub has to notice this on its own, without being loaded again.
    engine::Time::SetUtcNowOverride(NOW + 10800);
    engine::FrameLoop::RunFrames(2);
    EXPECT_TRUE(IsShown(hub.startScreen)) << "the wait ran out: a tournament can start";
    EXPECT_FALSE(IsShown(hub.timerScreen));
}

TEST_F(TournamentMenuTest, SkippingTheWaitCostsAGemAMinuteAndWithoutThemChangesNothing)
{
    TournamentData::lastTournamentFinishTime = NOW - 600; // 170 minutes left
    TournamentData::Save();
    TournamentMenu& hub = Open();
    ShopData::GiveGems(100);
    hub.SkipTimer();
    EXPECT_EQ(ShopData::GetGems(), 100) << "too few gems: nothing taken";
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WAITING);
    // The refused attempt left the first 100 gems alone, so there are now 200. Skipping 170
    // minutes takes 170 and leaves 30.
    ShopData::GiveGems(100);
    hub.SkipTimer();
    EXPECT_EQ(ShopData::GetGems(), 30);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::READY_TO_START);
    EXPECT_TRUE(IsShown(hub.startScreen));

    hub.StartTournament(2);
    EXPECT_EQ(TournamentData::difficulty, 2);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::IN_PROGRESS);
    EXPECT_EQ(ShopData::GetGems(), 30) << "a tournament costs nothing to enter";
}

TEST_F(TournamentMenuTest, ALostSemiFinalIsFoughtAgainForItsGemsAgainstTheSameOpponent)
{
    Play(2);
    // Taken before the loss, so that the name on the ladder can be compared with it once the round
    // has been bought back.
    const auto opponent = TournamentData::GetOpponent(0);
    TournamentData::FinishTournament();
    TournamentMenu& hub = Open("Game");
    ASSERT_TRUE(IsShown(hub.winLossCanvas));
    hub.winLoss->ContinueAfterLosing();
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WIN_LOSS) << "no gems: nothing changes";
    // The first attempt was made with no gems at all. Now 140 less the price of 100 leaves 40,
    // which also shows that the refused attempt charged nothing.
    ShopData::GiveGems(140);
    hub.winLoss->ContinueAfterLosing();
    EXPECT_EQ(ShopData::GetGems(), 40);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::IN_PROGRESS);

    // The hub is loaded afresh to see the ladder. Use only the new reference from here on, since
    // the earlier one belongs to the scene that has just been replaced.
    TournamentMenu& again = Open("Game");
    ASSERT_TRUE(IsShown(again.tournamentScreen));
    TournamentLadder& ladder = *again.ladder;
    ASSERT_NE(ladder.opponentCard, nullptr);
    EXPECT_EQ(ladder.opponentName->Text(), opponent->name) << "the same semi final";
    EXPECT_EQ(ladder.roundTitle->Text(), "Semi-finals");
}

TEST_F(TournamentMenuTest, TheLadderFillsThePlayedRoundsAndRevealsOnlyAfterTheFirst)
{
    Play(0);
    TournamentMenu& first = Open("Game");
    TournamentLadder& ladder = *first.ladder;
    ASSERT_NE(ladder.playerCard, nullptr);
    ASSERT_NE(ladder.opponentCard, nullptr);
    EXPECT_TRUE(ladder.playerCard->star->IsActiveSelf());
    EXPECT_EQ(ladder.playerCard->nameText->Text(), "You");
    EXPECT_EQ(ladder.previousRoundCard, nullptr);
    int named = 0;
    for (const TournamentCard* card : ladder.cards)
    {
        EXPECT_NE(card->animator->CurrentStateName(), "ToBeRevealed")
            << "nothing to reveal in the first round";
        named += card->hasPicture ? 1 : 0;
    }
    EXPECT_EQ(named, 16) << "only the first round's places are filled";
    EXPECT_EQ(ladder.continueText->Text(), "PLAY NEXT ROUND");

    // Play: the round's battle is set up (the scene itself is not in this test's build).
    ladder.PlayNextRound();
    // Compares the pointers, not just the names: the battle must get the very opponent that the
    // tournament holds for this round.
    EXPECT_EQ(GameUI::personalityToLoad, TournamentData::GetOpponent(0));
    EXPECT_EQ(GameUI::levelToLoad, "Tournament/" + TournamentData::GetRoundLevel()->levelName);
    GameUI::personalityToLoad.reset();

    TournamentData::ProgressToNextRound();
    TournamentMenu& second = Open("Game");
    TournamentLadder& next = *second.ladder;
    // After a won round the player's card in the new round and the next opponent's card both start
    // hidden. The animations then run in order: the beaten opponent is shown as eliminated by 0.6
    // seconds, and the player's old card progresses by 1.1 seconds.
    EXPECT_EQ(next.playerCard->animator->CurrentStateName(), "ToBeRevealed");
    EXPECT_EQ(next.opponentCard->animator->CurrentStateName(), "ToBeRevealed");
    ASSERT_NE(next.previousRoundCard, nullptr);
    ASSERT_NE(next.previousRoundOpponentCard, nullptr);
    RunSeconds(0.6f);
    EXPECT_EQ(next.previousRoundOpponentCard->animator->CurrentStateName(), "Eliminated");
    RunSeconds(0.5f);
    EXPECT_EQ(next.previousRoundCard->animator->CurrentStateName(), "Progress");
}

TEST_F(TournamentMenuTest, AWonTournamentGrantsItsCrownFromTheLadderAndTheWinScreenGoesOnAtATap)
{
    Play(4);
    TournamentMenu& hub = Open("Game");
    TournamentLadder& ladder = *hub.ladder;
    EXPECT_EQ(ladder.continueText->Text(), "RECEIVE CROWN");
    EXPECT_EQ(ladder.opponentCard, nullptr) << "no round left to play";
    // With every round won, the same button must set up no battle. The crown comes only from
    // ContinueIfTournamentFinished, and it is counted in crownsNormal because Play starts the
    // tournament at difficulty 0.
    ladder.PlayNextRound();
    EXPECT_EQ(GameUI::personalityToLoad, nullptr);
    ladder.ContinueIfTournamentFinished();
    EXPECT_EQ(TournamentData::crownsNormal, 1);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WIN_LOSS);

    TournamentMenu& win = Open("Tournament");
    ASSERT_TRUE(IsShown(win.winLoss->winPanel));
    // A tap anywhere: the champion's screen goes and the wait begins.
    engine::Input input;
    // The touch is fed in after BeginFrame and before the frame runs, so that frame sees it. It
    // lands in the middle of the 1280 by 720 screen. The input is a local object, so the global
    // pointer to it is cleared again before the test ends.
    input.MakeCurrent();
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(0, engine::TouchAction::DOWN, {640.f, 360.f});
    engine::FrameLoop::RunFrame(FRAME_SECONDS);
    engine::Input::current = nullptr;
    EXPECT_FALSE(TournamentData::shouldShowWinLoss);
    EXPECT_EQ(TournamentData::GetTournamentState(), STATE::WAITING);
}

TEST_F(TournamentMenuTest, TheAvatarPickerShowsEveryAvatarAndChoosesOnlyUnlockedOnes)
{
    TournamentMenu& hub = Open();
    hub.ShowAvatarSelection();
    engine::FrameLoop::RunFrames(2);
    AvatarSelectMenuUI& picker = *hub.avatarMenu;
    for (engine::GameObject* entry : picker.entries)
    {
        ASSERT_NE(entry, nullptr);
        // Each entry carries its avatar's name, which is what ties the padlock on the card to the
        // unlock rule.
        const bool isUnlocked = TournamentData::IsAvatarUnlocked(entry->Name());
        EXPECT_EQ(IsShown(engine::FindWidgetObject(*entry, "Padlock")), !isUnlocked) << entry->Name();
        EXPECT_FALSE(engine::FindWidgetObject(*entry, "Unlocked")->Children().empty()) << "its picture";
    }
    // Selecting a locked avatar changes only the preview. The stored avatar stays "Miner", the
    // button is disabled, and the text tells how many crowns are there and how many are needed.
    picker.SelectAvatar("Giant");
    EXPECT_EQ(TournamentData::avatar, "Miner") << "a locked avatar is only looked at";
    EXPECT_FALSE(picker.okButton->isInteractable);
    EXPECT_TRUE(IsShown(&picker.crownsNeededText->Object()));
    EXPECT_EQ(picker.crownsNeededText->Text(), "0 / 7 crowns");
    int largeShown = 0;
    for (const engine::GameObject* large : picker.largeProfiles->Children())
        largeShown += large->IsActiveSelf() ? 1 : 0;
    EXPECT_EQ(largeShown, 1);

    // One hard crown, set by hand, is enough to unlock this avatar. Selecting it stores the choice
    // at once, so LockInAvatar only has to close the picker without altering it.
    TournamentData::crownsHard = 1;
    picker.SelectAvatar("Ruriduzuze");
    EXPECT_EQ(TournamentData::avatar, "Ruriduzuze") << "an unlocked one is chosen at once";
    EXPECT_TRUE(picker.okButton->isInteractable);
    EXPECT_FALSE(IsShown(&picker.crownsNeededText->Object()));
    picker.LockInAvatar();
    EXPECT_FALSE(IsShown(hub.avatarSelection));
    EXPECT_EQ(TournamentData::avatar, "Ruriduzuze");
}
