// The campaign's screens, built from their layouts headless and driven by taps: the save slots and
// the difficulty choice, the map's march and flag, the Armory's boxes and purchases, the end of the
// game's gems.
#include "campaign/CampaignScreens.h"

#include "EngineFixture.h"
#include "LogCapture.h"
#include "battle/GameUI.h"
#include "battle/LiveBattleServices.h"
#include "campaign/ArmoryMenuUI.h"
#include "campaign/CampaignData.h"
#include "campaign/CampaignMenuUI.h"
#include "campaign/EndOfGame.h"
#include "campaign/MapScreen.h"
#include "campaign/UnitPreview.h"
#include "economy/ShopData.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/draw/Camera.h"
#include "platform/input/Input.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/RemoteTuningVariables.h"
#include "shell/flow/ScreenKit.h"
#include "shell/sound/SoundManager.h"
#include "tournament/TournamentData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;

namespace
{
// Builds the campaign's screens from their layout files without a window, drives them with touches
// or direct handler calls, and reads back widgets, campaign data and the scene asked for next.
// SetUp aims the engine's global pointers at this fixture's members and resets the static
// campaign, shop and screen state; TearDown undoes this, since that state outlives a test. A test
// usually writes a record with SaveRecord, opens a scene, runs frames so that timers and touches
// take effect, and then checks. Leaving a screen shows up as a pending load in LoadingScreen,
// which SceneAsked reads, so the next scene need not be built.
class CampaignScreensTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        SoundManager::SetSoundsFolder(TORVANE_GENERATED_SOUNDS_DIR);
        ASSERT_TRUE(texts.Load(TORVANE_ASSETS_DIR, "English"));
        Localization::instance = &texts;
        // The store is kept in memory, so each test begins with no saved campaign and leaves no
        // file behind.
        store.Open(":memory:");
        PreferenceStore::instance = &store;
        SetBattleServices(&services);
        // These classes keep their state in statics. Without the resets, a level, gem count or
        // trail position from an earlier test would decide what the screens show here.
        CampaignData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        LoadingScreen::ResetClassState();
        MapTrail::Reset();
        ArmoryMenuUI::justCameFromMap = false;
        camera.SetScreenSizePx(1280, 720);
        camera.MakeMain();
        input.MakeCurrent();
        RegisterCampaignScenes();
        // These scenes are only destinations here. Empty builders let a screen ask for them
        // without a menu or a battle being set up.
        for (const char* scene : {"MainMenu", "Game"})
            SceneManager::Register(scene, [] {});
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        CampaignData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
        // The pointers cleared from here on refer to members of this fixture, which are destroyed
        // right after TearDown and must not stay reachable through the globals.
        SetBattleServices(nullptr);
        PreferenceStore::instance = nullptr;
        Localization::instance = nullptr;
        Input::current = nullptr;
        Camera::main = nullptr;
        GameUI::levelToLoad = "Level1";
    }

    /// A campaign record in `slot`.
    static void SaveRecord(int slot, int level, int difficulty, float time, bool isFinished = false)
    {
        // The order matters: the slot is chosen first, Load then fills the fields from it, and the
        // new values go in after that so Load cannot overwrite them. The slot stays selected
        // afterwards, so a test that saves several records ends up on the last one.
        CampaignData::SetSaveSlot(slot);
        CampaignData::Load();
        CampaignData::SetDifficulty(difficulty);
        CampaignData::level = level;
        CampaignData::time = time;
        CampaignData::isCampaignFinished = isFinished;
        CampaignData::Save();
    }
    // Loads a scene and runs two frames so that the new screen is up before the test looks at it.
    // A failed assertion here leaves only this helper; the calling test goes on.
    void Open(const char* scene)
    {
        ASSERT_TRUE(SceneManager::Load(scene));
        Frames(2);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Input opens its frame before the loop runs, in the same order as in Tap, so both see
            // the same frame sequence.
            input.BeginFrame(FRAME_SECONDS);
            FrameLoop::RunFrame(FRAME_SECONDS);
        }
    }
    /// A finger down on the middle of the widget named `name`, and up on the next frame.
    void Tap(const char* name)
    {
        GameObject* widget = Find(name);
        ASSERT_NE(widget, nullptr) << name;
        auto* graphic = widget->GetComponent<UiGraphic>();
        ASSERT_NE(graphic, nullptr) << name;
        // The point is taken once, before the finger goes down, so the release lands on the same
        // spot even if the press moves or resizes the widget.
        const Vec2 at = graphic->ScreenRect().Center();
        for (TouchAction action : {TouchAction::DOWN, TouchAction::UP})
        {
            input.BeginFrame(FRAME_SECONDS);
            // The touch is reported after BeginFrame and before RunFrame, so it belongs to the
            // frame that handles it. Down and up get a frame each, and one more frame follows for
            // what the tap set off.
            input.OnTouch(1, action, at);
            FrameLoop::RunFrame(FRAME_SECONDS);
        }
        Frames(1);
    }
    // Searches the four campaign layouts in this order and returns the first match, or null when
    // no open screen has the widget. Hidden widgets are found too, since tests ask whether they
    // are active.
    static GameObject* Find(const char* name)
    {
        for (const char* root : {"CampaignMenu", "Map", "Armory", "EndOfGame"})
            if (GameObject* layout = GameObject::Find(root))
                if (GameObject* widget = FindWidgetObject(*layout, name))
                    return widget;
        return nullptr;
    }
    static std::string TextOf(GameObject& object, const char* name)
    {
        auto* text = FindWidget<UiText>(object, name);
        // A missing widget gives "(none)", which keeps it apart from a text that is there but
        // empty.
        return text ? text->Text() : std::string("(none)");
    }
    static std::string SceneAsked()
    {
        // The scene of the pending load, or an empty string while no load has been asked for.
        const SceneLoad* load = LoadingScreen::loadingAsyncOperation();
        return load ? load->sceneName : std::string{};
    }

    Localization texts;
    PreferenceStore store;
    LiveBattleServices services;
    Camera camera;
    Input input;
    LogCapture log;
};
} // namespace

// ---- the campaign menu

TEST_F(CampaignScreensTest, WithNoSaveTheMenuOpensOnTheDifficultyAndANewCampaignStartsInSlotZero)
{
    Open("CampaignMenu");
    ASSERT_TRUE(Find("StartNewGame")->IsActiveInHierarchy());
    EXPECT_FALSE(Find("PickSaveSlots")->IsActiveInHierarchy());
    Tap("HardButton");
    // Progress 1 means the campaign stands at its first level, and difficulty 1 is hard. Both are
    // read back from slot 0, which shows that the tap wrote a save.
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(0), 1);
    EXPECT_EQ(CampaignData::GetSaveSlotDifficulty(0), 1);
    EXPECT_TRUE(CampaignData::isTrackingTotalPlayTime);
    EXPECT_EQ(GameUI::levelToLoad, "Level1");
    EXPECT_EQ(SceneAsked(), "Game");
}

TEST_F(CampaignScreensTest, EachSlotShowsItsProgressAndDeletingAsksFirst)
{
    // 754 s is 12 minutes and 34 seconds, shown as 12:34 on the slot; the 65 s of the finished
    // campaign read 01:05.
    SaveRecord(1, 7, 1, 754.f);
    SaveRecord(2, 12, 0, 65.f, true);
    // SaveRecord left slot 2 selected. Going back to 0 makes sure that the index 2 expected at the
    // end comes from pressing the slot.
    CampaignData::SetSaveSlot(0);
    Open("CampaignMenu");
    ASSERT_TRUE(Find("PickSaveSlots")->IsActiveInHierarchy()) << "a campaign is saved: the slots show";
    GameObject* slots = Find("Slots");
    ASSERT_EQ(slots->Children().size(), 3u);
    GameObject& empty = *slots->Children()[0];
    GameObject& inProgress = *slots->Children()[1];
    GameObject& finished = *slots->Children()[2];
    EXPECT_EQ(TextOf(empty, "TitleText"), "New Campaign");
    EXPECT_FALSE(FindWidgetObject(empty, "DeleteButton")->IsActiveSelf());
    EXPECT_EQ(TextOf(inProgress, "TitleText"), "Continue Campaign (12:34)");
    EXPECT_EQ(TextOf(inProgress, "CurrentProgressText"), "Level 7 (Hard)");
    EXPECT_EQ(TextOf(inProgress, "PreviewLabel"), "Level 7");
    EXPECT_TRUE(FindWidgetObject(finished, "CampaignFinishedText")->IsActiveSelf());
    EXPECT_FALSE(FindWidgetObject(finished, "TitleText")->IsActiveSelf());
    EXPECT_EQ(TextOf(finished, "CurrentProgressText"), "Normal (01:05)");

    // Delete asks first; cancel keeps the campaign; confirm empties the slot.
    auto* row = inProgress.GetComponent<SaveSlot>();
    ASSERT_NE(row, nullptr);
    row->DeleteSaveSlot();
    EXPECT_TRUE(row->confirmDeletion->IsActiveSelf());
    EXPECT_FALSE(row->deleteButton->Object().IsActiveSelf());
    row->CancelDeletion();
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(1), 7);
    row->DeleteSaveSlot();
    row->ConfirmDeletion();
    // A slot without a campaign reports -1, as opposed to 1 for a campaign that has just begun.
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(1), -1);
    EXPECT_EQ(TextOf(inProgress, "TitleText"), "New Campaign");
    EXPECT_FALSE(row->confirmDeletion->IsActiveSelf());

    // Tapping the finished slot continues on the map.
    finished.GetComponent<SaveSlot>()->OnButtonPress();
    EXPECT_EQ(CampaignData::saveSlotIndex, 2);
    EXPECT_TRUE(CampaignData::isCampaignFinished);
    EXPECT_EQ(SceneAsked(), "Map");
}

// ---- the map

TEST_F(CampaignScreensTest, OnlyTheNewStretchMarchesAndThenTheFlagLands)
{
    SaveRecord(0, 3, 0, 100.f);
    // The value counts from zero: 1 stands for level 2, so with the record at level 3 only the
    // stretch at index 2 is new.
    MapTrail::levelDisplayedTo = 1; // this run showed the map at level 2 before
    Open("Map");
    MapTrail* trail = MapTrail::instance;
    ASSERT_NE(trail, nullptr);
    ASSERT_EQ(trail->trail.size(), 12u);
    // Counts the visible dots of one stretch. It captures the trail pointer by reference, so after
    // the map is reopened it counts on the new screen's trail.
    auto shown = [&trail](int k)
    {
        int n = 0;
        for (GameObject* dot : trail->trail[static_cast<std::size_t>(k)])
            n += dot->IsActiveSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(shown(0), static_cast<int>(trail->trail[0].size()));
    EXPECT_EQ(shown(1), static_cast<int>(trail->trail[1].size()));
    const int marching = static_cast<int>(trail->trail[2].size());
    // With more than two dots, the stretch is still unfinished at the checks for one dot and for
    // two.
    ASSERT_GT(marching, 2);
    EXPECT_EQ(shown(2), 1) << "one dot at once";
    EXPECT_FALSE(trail->playButton->IsActiveSelf()) << "no flag while the army marches";
    // Open has already run 2 frames, so about 24 frames or 0.4 s have passed: beyond the 0.35 s of
    // the second dot and well short of the 0.7 s of a third.
    Frames(22); // 0.37 s
    EXPECT_EQ(shown(2), 2) << "the next 0.35 s later";
    // Sixty frames, or one second, per dot is ample at 0.35 s a dot, and leaves time for the flag
    // to land.
    Frames(60 * marching);
    EXPECT_EQ(shown(2), marching);
    EXPECT_EQ(shown(3), 0) << "nothing beyond the level reached";
    EXPECT_TRUE(trail->playButton->IsActiveSelf());
    EXPECT_TRUE(log.Has("Map: the flag stands at level 3"));
    // The march has moved the mark on to index 2, level 3, which is why the next visit has nothing
    // left to animate.
    EXPECT_EQ(MapTrail::levelDisplayedTo, 2);

    // Back on the map later: the whole trail at once, no march.
    log.Clear();
    Open("Map");
    // Opening the map again builds a new screen, so the old pointer must be replaced before the
    // trail is read.
    trail = MapTrail::instance;
    EXPECT_EQ(shown(2), marching);
    EXPECT_TRUE(trail->playButton->IsActiveSelf());
    EXPECT_FALSE(log.Has("Map: the flag stands")) << "no landing without a march";
    Tap("PlayButton");
    EXPECT_EQ(GameUI::levelToLoad, "Level3");
    EXPECT_EQ(SceneAsked(), "Game");
}

TEST_F(CampaignScreensTest, TheLastBattleIsPlayedFromTheMapLikeEveryOther)
{
    SaveRecord(0, 12, 0, 100.f);
    // Index 11 is level 12, so the whole trail counts as shown and the flag stands without a march
    // to wait for.
    MapTrail::levelDisplayedTo = 11;
    Open("Map");
    ASSERT_TRUE(CampaignScreens::IsLevelPlayable(12));
    EXPECT_TRUE(ScreenKit::FindButton(*GameObject::Find("Map"), "PlayButton")->isInteractable);
    EXPECT_FALSE(Find("LevelSoon")->IsActiveSelf());
    MapTrail::instance->PlayButton();
    EXPECT_EQ(GameUI::levelToLoad, "Level12");
    EXPECT_EQ(SceneAsked(), "Game");
}

TEST_F(CampaignScreensTest, AFinishedCampaignPlaysTheLevelChosenOnTheMap)
{
    SaveRecord(0, 12, 0, 1000.f, true);
    Open("Map");
    ASSERT_TRUE(Find("TapToPlayAnyLevel")->IsActiveInHierarchy()) << "the notice, the first time";
    Tap("CloseButton");
    EXPECT_FALSE(Find("TapToPlayAnyLevel")->IsActiveInHierarchy());
    Tap("LevelButton2");
    EXPECT_EQ(CampaignData::finishedCampaignLevelSelected, 2);
    // One second of frames for the flag to glide from its old place to the chosen level.
    Frames(60);
    // The points are indexed by the level chosen, with index 0 as the camp, so level 2 is found at
    // index 2. A distance under 1 counts as arrived.
    const Vec2 flag = Find("PlayFlag")->GetComponent<UiRect>()->anchoredPosition;
    EXPECT_NEAR((flag - MapTrail::instance->campaignPoints[2]).Length(), 0.f, 1.f) << "the flag glides there";
    Tap("PlayButton");
    EXPECT_EQ(GameUI::levelToLoad, "Level2");
    // The camp, the first point, plays level 1; the notice does not come back.
    CampaignFinishedMap::SelectLevel(0);
    EXPECT_EQ(CampaignData::finishedCampaignLevelSelected, 1);
    // The tap on the flag left a load of the battle pending. It is dropped here before the map is
    // opened a second time.
    LoadingScreen::ResetClassState();
    Frames(30);
    Open("Map");
    EXPECT_FALSE(Find("TapToPlayAnyLevel")->IsActiveInHierarchy());
}

// ---- the armory

TEST_F(CampaignScreensTest, TheArmoryShowsWhatTheLevelReachedAndSpendsAPointPerLevel)
{
    SaveRecord(0, 3, 0, 100.f);
    // SaveRecord has already written the record, so the points need a save of their own to be part
    // of it.
    CampaignData::upgradePoints = 2;
    CampaignData::Save();
    Open("Armory");
    auto* armory = GameObject::Find("Armory")->GetComponent<ArmoryMenuUI>();
    ASSERT_NE(armory, nullptr);
    // A box shows only when its minimum level lies below the level reached: at level 3 a box with
    // minimum 2 is visible and one with minimum 3 is not. The barricade box stays hidden whatever
    // its minimum, as this is a campaign.
    for (auto& [box, button] : armory->upgradeButtons)
        EXPECT_EQ(box->Object().IsActiveSelf(),
                  box->minLevel < 3 && box != armory->endlessDeadsBarricadeUpgrade)
            << box->upgrade;
    EXPECT_TRUE(armory->archer->Object().IsActiveSelf());
    EXPECT_FALSE(armory->zovuvazi->Object().IsActiveSelf());
    EXPECT_FALSE(armory->giant->Object().IsActiveSelf());
    EXPECT_TRUE(armory->miner->Object().IsActiveSelf());

    Tap("Upgrade_miner_bag");
    EXPECT_EQ(armory->SelectedItem(), "miner_bag");
    EXPECT_EQ(armory->title->Text(), "Miner Bag");
    EXPECT_FALSE(ScreenKit::FindButton(*GameObject::Find("Armory"), "Upgrade_miner_bag")->isInteractable)
        << "the chosen box stands out";
    // The first tap only chose the box; this one buys. One of the two points goes and the bag
    // rises from 0 to 1, shown as 1 / 3.
    Tap("UpgradeButton");
    EXPECT_EQ(CampaignData::GetUpgradeLevel("miner_bag"), 1);
    EXPECT_EQ(CampaignData::upgradePoints, 1);
    EXPECT_EQ(armory->levelText->Text(), "1 / 3");

    // Points left: Continue asks first; "go on" leaves for the map.
    Tap("ReadyButton");
    ASSERT_TRUE(armory->youHavePointsLeftToSpend->IsActiveSelf());
    // While the question is open no scene may have been asked for; leaving takes the second tap.
    EXPECT_EQ(SceneAsked(), "");
    Tap("GoOnButton");
    EXPECT_EQ(SceneAsked(), "Map");
}

TEST_F(CampaignScreensTest, TheSwordReadsWithoutItsFreeLevelAndABoxFilledUpShowsItsFullLook)
{
    SaveRecord(0, 4, 0, 100.f);
    CampaignData::upgrades["ruriduzuze_sword"] = 1; // the free level of level 4
    CampaignData::upgradePoints = 3;
    CampaignData::Save();
    Open("Armory");
    auto* armory = GameObject::Find("Armory")->GetComponent<ArmoryMenuUI>();
    Tap("Upgrade_ruriduzuze_sword");
    // The stored level is 1, but the free level is left out of the display, so the sword reads 0
    // of the 3 that can be bought.
    EXPECT_EQ(armory->levelText->Text(), "0 / 3");
    UpgradeBox* sword = Find("Upgrade_ruriduzuze_sword")->GetComponent<UpgradeBox>();
    // Three purchases use up the three points and lift the stored level from 1 to 4. The text then
    // changes to the localized word for the maximum instead of a count.
    for (int i = 0; i < 3; ++i)
        Tap("UpgradeButton");
    EXPECT_EQ(CampaignData::GetUpgradeLevel("ruriduzuze_sword"), 4);
    EXPECT_TRUE(sword->IsShownUpgraded());
    EXPECT_TRUE(FindWidgetObject(sword->Object(), "Full")->IsActiveSelf());
    EXPECT_EQ(armory->levelText->Text(), texts.Get("armory_max"));
    Tap("ReadyButton");
    EXPECT_EQ(SceneAsked(), "Map") << "no points left: straight on";
}

TEST_F(CampaignScreensTest, TheWayToTheMapPassesTheShopWhileTheRemoteSwitchAsksForIt)
{
    // SetUp does not register the shop, and this is the test that leads there, so it adds an empty
    // scene under that name.
    SceneManager::Register("Shop", [] {});
    SaveRecord(0, 2, 0, 100.f);
    struct Case
    {
        bool cameFromMap;
        const char* expected;
    };
    for (const Case c : {Case{false, "Shop"}, Case{true, "Map"}})
    {
        Open("Armory");
        // Set once the screen is open and just before the button is pressed. Coming from the map
        // skips the shop; coming from elsewhere goes through it.
        ArmoryMenuUI::justCameFromMap = c.cameFromMap;
        GameObject::Find("Armory")->GetComponent<ArmoryMenuUI>()->MapButton();
        EXPECT_EQ(SceneAsked(), c.expected) << c.cameFromMap;
        // Gives the load asked for in this case time to play out before the next case opens the
        // Armory again.
        Frames(30);
    }
    // The shop expected in the first case depends on this switch being on.
    EXPECT_TRUE(RemoteTuningVariables::Current().isForcingsUsersThroughShopInCampaign) << "the default";
}

TEST_F(CampaignScreensTest, TheArmorysReadyButtonNamesTheBattleItLeadsTo)
{
    struct Case
    {
        const char* mode;
        // Puts the game into the mode under test and runs just before the Armory opens. The cases
        // share one fixture with no reset in between, so each must select its own mode or slot.
        std::function<void()> enter;
        const char* label;
        bool hasMapButton;
    };
    const Case cases[] = {
        {"campaign", [] { SaveRecord(0, 5, 0, 100.f); }, "Level 5", true},
        {"finished campaign: the map offers every level", [] { SaveRecord(0, 12, 0, 100.f, true); },
         "Continue", true},
        {"zaruduz urizu: no map, the next night",
         []
         {
             EndlessDeadsData::SwitchToEndlessDeadsMode();
             // Days count from zero, so day 2 is labelled Night 3.
             EndlessDeadsData::_currentDay = 2;
         },
         "Night 3", false},
        {"tournament: no map, the round",
         []
         {
             // The Armory recognises a tournament by its reserved save slot; the tier then
             // supplies the name of the round.
             CampaignData::SetSaveSlot(CampaignData::TOURNAMENT_SAVE_SLOT);
             TournamentData::tier = TournamentData::FIRST_ROUND_TIER;
         },
         "First round", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        c.enter();
        Open("Armory");
        EXPECT_EQ(TextOf(*Find("ReadyButton"), "Label"), c.label);
        EXPECT_EQ(Find("MapButton")->IsActiveSelf(), c.hasMapButton);
        Frames(2);
    }
    // TearDown does not reset these two modes, so the test does it itself to keep them out of
    // later tests.
    EndlessDeadsData::ResetToProgramStart();
    TournamentData::ResetToProgramStart();
}

// ---- the end of the game

TEST_F(CampaignScreensTest, TheEndOfTheCampaignGivesItsGemsOncePerDifficulty)
{
    struct Case
    {
        int difficulty;
        // The balance after the case, not the gems it pays. The store is kept across the loop:
        // normal pays 500, its repeat pays 0, and hard adds 1000 to make 1500.
        int gemsAfter;
    };
    // Normal, normal again (nothing more), then hard.
    for (const Case c : {Case{0, 500}, Case{0, 500}, Case{1, 1500}})
    {
        SaveRecord(0, 12, c.difficulty, 3725.f, true);
        Open("EndOfGame");
        // 3725 s is 62 minutes and 5 seconds. Minutes run on past 59 instead of turning into
        // hours.
        EXPECT_EQ(TextOf(*GameObject::Find("EndOfGame"), "TimeToFinishValue"), "62:05");
        // 120 frames are 2 s, enough to pass the 1.5 s delay.
        Frames(120); // the reward comes 1.5 s after the screen
        EXPECT_EQ(ShopData::GetGems(), c.gemsAfter) << c.difficulty;
    }
    // A paid reward is remembered in the preference store under a key for its difficulty, which is
    // what makes the repeated normal case pay nothing.
    EXPECT_EQ(store.GetInt(EndOfGameGemsReward::RewardKey(0), 0), 1);
    EXPECT_EQ(EndOfGameGemsReward::RewardFor(2), 1500);
    // A difficulty outside the known ones earns 0 gems.
    EXPECT_EQ(EndOfGameGemsReward::RewardFor(7), 0);
    // Fractions of a second are cut off, not rounded: 65.5 s reads 01:05.
    EXPECT_EQ(EndOfGame::FormatTime(65.5f), "01:05");
}
