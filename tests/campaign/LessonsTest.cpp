// The campaign's lessons through the front door: the tutorial (the shipped Level1) and the ambush
// lesson (a fixture level), each a headless battle with the HUD built from its layout, the player's
// selection and unit controls, an in-memory store, and fingers on the platform's input. The steps are
// followed as a player follows them: the control the arrow shows, and nothing else, takes taps.

#include "EngineFixture.h"
#include "battle/AssetCache.h"
#include "battle/BattleTestSupport.h"
#include "battle/CastleArchers.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/TeamAIController.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "campaign/GiantBossLevel.h"
#include "campaign/LessonHud.h"
#include "campaign/ScriptedLevels.h"
#include "campaign/Tutorial.h"
#include "control/BattleHudScreens.h"
#include "control/Hud.h"
#include "control/HudInventory.h"
#include "control/HudUnitButton.h"
#include "control/PlayerControls.h"
#include "control/StartOfGameScroll.h"
#include "control/TutorialArrow.h"
#include "control/UnitControls.h"
#include "control/UserInterface.h"
#include "control/WinMenu.h"
#include "economy/ShopData.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "units/Mine.h"
#include "units/Miner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Item = ShopData::Item;

namespace
{
// Runs real battles headless, one frame at a time. SetUp installs the process-wide services,
// store, texts, input and camera and leaves a GameUI waiting; Play then builds the HUD around a
// named level, sets the battle up and closes its briefing. From there a test alternates between
// touches (Tap), passing time (Frames, Wait, WaitFor) and checks of the level's state pointer, its
// message and what the HUD lets through. Many of the globals point into this fixture's own
// members, so TearDown has to unhook them before the object dies.
class LessonsTest : public EngineTest
{
protected:
    // Prepares what every battle here shares but starts none. The statics of the shop and the
    // campaign are put to known values first, because they outlive a single test and the lessons
    // count items and read the difficulty.
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        engine::RegisterPlatformBehaviours();
        engine::RegisterSceneryBehaviours();
        engine::RegisterUiBehaviours();
        RegisterBattleBehaviours();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        engine::Assets::SetOverlayFolder(std::string(TORVANE_FIXTURES_DIR) + "/campaign/levels");
        ASSERT_TRUE(texts.Load(TORVANE_ASSETS_DIR, "English"));
        engine::Localization::instance = &texts;
        // The store is a member, and GoogleTest makes a new fixture object for each test, so a
        // seen flag written by one lesson is not there for the next. Tests that need the flag
        // write it themselves.
        store.Open(":memory:");
        engine::PreferenceStore::instance = &store;
        ShopData::ResetToProgramStart();
        CampaignData::SetSaveSlot(0);
        CampaignData::difficulty = 0;
        CampaignData::isCampaignFinished = false;
        CampaignData::hasShownAttackTip = true; // the stance tips stay out of these battles
        CampaignData::hasShownDefendTip = true;
        SetBattleServices(&services);
        GameUI::SetScreens(&screens);

        camera = std::make_unique<engine::Camera>();
        camera->MakeMain();
        camera->SetOrthographicSize(5.f);
        camera->SetScreenSizePx(1280, 720);
        input.MakeCurrent();

        engine::GameObject* driver = engine::GameObject::Create("GameUI");
        // Kept inactive while the component is added and its edges and isSetUp flag are filled in,
        // so that whatever GameUI does on becoming active already finds them in place.
        driver->SetActive(false);
        gameUI = driver->AddComponent<GameUI>();
        auto makeEdge = [](const char* name, float x)
        {
            engine::GameObject* edge = engine::GameObject::Create(name);
            edge->GetTransform().SetPosition({x, 0.f, 0.f});
            edge->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
            return edge;
        };
        gameUI->screenEdgeLeft = makeEdge("ScreenEdgeLeft", -36.f);
        gameUI->screenEdgeRight = makeEdge("ScreenEdgeRight", 36.f);
        gameUI->isSetUp = true; // the test decides when the battle is set up
        driver->SetActive(true);
        engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
        Frames(60); // timer stamps start at 0: battles start well after the clock does
        // Cleared only after the idle frames, which leaves the set-up to the explicit call in
        // Play, once the HUD and a level name exist.
        gameUI->isSetUp = false;
    }

    // Runs even after a failed assertion, so it assumes nothing about how far the test came. The
    // time scale goes back to 1 because the ambush lesson and the finale slow it and a test may
    // stop in the middle. The static pointers to services, screens, input, texts and store are
    // cleared because their targets are members that die with the fixture.
    void TearDown() override
    {
        engine::Time::SetTimeScale(1.f);
        GameUI::SetScreens(nullptr);
        SetBattleServices(nullptr);
        EngineTest::TearDown();
        engine::Physics2D::Reset();
        camera.reset();
        engine::Input::current = nullptr;
        engine::Localization::instance = nullptr;
        ShopData::ResetToProgramStart();
        engine::PreferenceStore::instance = nullptr;
        engine::Assets::SetOverlayFolder("");
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    /// The battle scene as the game builds it (HUD, unit controls, selection) for level `name`, its
    /// briefing closed. `beforeStart` runs once the battle is set up.
    template <class Edit> void Play(const char* name, Edit beforeStart)
    {
        AssetCache::Init(false);
        hud = Hud::Create("Layouts/BattleHud");
        ASSERT_NE(hud, nullptr);
        controls = LoadUnitControls(hud->Object());
        hud->unitControls = &controls;
        hud->FindControlSets();
        selection = engine::GameObject::Create("UserInterface")->AddComponent<UserInterface>();
        selection->unitControls = &controls;
        selection->selectedUnitPanel = hud->selectedUnit;
        services.hasUserInterface = true;
        GameUI::levelToLoad = name;
        ASSERT_TRUE(gameUI->SetUp()) << name;
        Frames(1);
        // The hook runs after set-up and one frame, but before the scroll is closed. It can
        // therefore still change the level, for example by giving it a friendlyAi, while the
        // battle has not started.
        beforeStart();
        Tap(*hud->startOfGameScroll->closeButton);
        ASSERT_TRUE(gameUI->hasStarted);
        Frames(4);
    }
    void Play(const char* name)
    {
        Play(name, [] {});
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The input opens its frame before the frame loop runs it, both with the same time
            // step. Tap and the loops that send touches by hand keep this order and put the touch
            // between the two calls.
            input.BeginFrame(FRAME_SECONDS);
            engine::FrameLoop::RunFrame(FRAME_SECONDS);
        }
    }
    /// Real seconds of frames (game time runs slower while a lesson slows it).
    void Wait(float seconds) { Frames(static_cast<int>(seconds / FRAME_SECONDS + 0.5f)); }
    /// Frames until `isDone` or `seconds` of real time; false when it never came.
    template <class Check> bool WaitFor(Check isDone, float seconds)
    {
        // The condition is tested before each frame, so one that already holds costs no time at
        // all, and once more after the last frame, so one that comes true on that frame still
        // counts.
        for (int i = 0; i < static_cast<int>(seconds / FRAME_SECONDS); ++i)
        {
            if (isDone())
                return true;
            Frames(1);
        }
        return isDone();
    }
    /// A finger down on the middle of `widget` and up again on the next frame, then frames enough for
    /// a physics step to see what it did.
    void Tap(const engine::UiGraphic& widget)
    {
        // The position is read from the layout at the moment of the tap, so the widget must
        // already be where the player would see it. Down and up each get a frame of their own;
        // with the three that follow, a tap costs five frames.
        const engine::Vec2 at = widget.ScreenRect().Center();
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(1, engine::TouchAction::DOWN, at);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(1, engine::TouchAction::UP, at);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        Frames(3);
    }

    Team& Player() const { return *gameUI->friendlyTeam; }
    Team& Enemy() const { return *gameUI->enemyTeam; }
    HudUnitButton& BuildButton(UnitType kind) const { return *hud->ButtonFor(kind); }
    bool IsArrowShown() const
    {
        // The pointer is tested first because there may be no arrow object yet; no arrow counts as
        // a hidden one.
        return TutorialArrow::instance && TutorialArrow::instance->Object().IsActiveSelf();
    }
    // Asks the whole hierarchy, so a button under a hidden panel counts as hidden too. Whether it
    // takes taps is a separate question, answered by isInteractable.
    static bool IsShown(const engine::Behaviour& widget) { return widget.Object().IsActiveInHierarchy(); }
    /// The tip the level shows now (its last one).
    const std::string& Message() const { return gameUI->level->currentMessage; }

    RecordingServices services;
    BattleHudScreens screens;
    engine::Localization texts;
    engine::PreferenceStore store;
    engine::Input input;
    std::unique_ptr<engine::Camera> camera;
    UnitControls controls;
    // This pointer and the two below do not own what they point to. The objects live in the scene,
    // and hud and selection stay null until Play has run.
    GameUI* gameUI = nullptr;
    Hud* hud = nullptr;
    UserInterface* selection = nullptr;
};
} // namespace

// Follows the tutorial from its first step to the first of its later tips, checking at each step
// both the state and the controls that are offered or held back. Slow stretches are shortened by
// hand: the miner is selected directly, its bag is filled by assignment and the camera is placed
// on the enemy statue.
TEST_F(LessonsTest, TheTutorialAsksForOneThingAtATimeWithOnlyThatControlTakingTaps)
{
    Play("Level1");
    // The cast is to a reference, so a level of another type throws and fails the test here
    // instead of giving a null pointer further down.
    auto& tutorial = dynamic_cast<Tutorial&>(*gameUI->level);
    EXPECT_TRUE(tutorial.isInRailsTutorial);
    EXPECT_FALSE(IsShown(*hud->skipTutorialButton)) << "no skip before the tutorial was finished once";
    EXPECT_FALSE(hud->inventoryHud->IsActiveInHierarchy()) << "no items in a first battle on normal";
    EXPECT_TRUE(Player().castleArchers->archers.empty()) << "the wall is manned from the next battle";
    EXPECT_FALSE(gameUI->friendlyStatue->isPassiveIncomeEnabled);

    // Build a Miner: the Miner button alone, the stances held back.
    EXPECT_EQ(tutorial.state, &Tutorial::BuildMiner);
    EXPECT_EQ(Message(), "tutorial_build_miner");
    EXPECT_TRUE(IsArrowShown());
    EXPECT_TRUE(IsShown(BuildButton(UnitType::MINER)));
    EXPECT_FALSE(IsShown(BuildButton(UnitType::RURIDUZUZE)));
    Tap(*hud->attackButton);
    EXPECT_EQ(Player().stance, Team::Stance::DEFEND) << "the stances wait for their step";
    Tap(*BuildButton(UnitType::MINER).button);
    ASSERT_TRUE(WaitFor([&] { return tutorial.state == &Tutorial::SelectMiner; }, 8.f));
    Miner* miner = nullptr;
    for (Unit* unit : Player().units)
        if (unit->type == UnitType::MINER)
            miner = dynamic_cast<Miner*>(unit);
    ASSERT_NE(miner, nullptr);
    // The miner has to stand four fifths of the way from the top edge of the field to the bottom
    // one: on a field running from 0 to 10 that would be 8.
    EXPECT_NEAR(miner->Position().y,
                GameUI::BATTLEFIELD_TOP + 0.8f * (GameUI::BATTLEFIELD_BOTTOM - GameUI::BATTLEFIELD_TOP),
                1e-3f);
    EXPECT_FALSE(dynamic_cast<MinerAIController&>(*miner->ai).isAbleToMine) << "it waits for the player";

    // Take it over: three strikes fill its bag (100 / 3 + 1 a strike), the block button stays away.
    selection->SetUnitSelected(miner);
    Frames(4);
    EXPECT_EQ(tutorial.state, &Tutorial::MineGold);
    // The extra 1 makes up for whole-number division. A bag of 100 gives 33 + 1 = 34 a strike, and
    // three strikes bring 102, enough to fill it; 33 a strike would stop at 99 and need a fourth.
    EXPECT_EQ(miner->amountMinedPerHit, miner->bagSize / 3 + 1);
    EXPECT_FALSE(controls.minerControls->blockButton->IsActiveSelf());
    // Filling the bag by assignment stands in for the strikes. The tutorial looks at the bag's
    // content, so on the next frames it moves on and gives the miner its own rate back.
    miner->goldInBag = miner->BagCapacity();
    Frames(4);
    EXPECT_EQ(tutorial.state, &Tutorial::DeselectMiner);
    EXPECT_EQ(miner->amountMinedPerHit, tutorial.originalAmountMinedPerHit) << "its own rate is back";
    EXPECT_TRUE(dynamic_cast<MinerAIController&>(*miner->ai).isAbleToMine);

    // Let go: gold for two Ruriduzuze, and only their button.
    Tap(*hud->deselectButton);
    EXPECT_EQ(tutorial.state, &Tutorial::BuildTwoRuriduzuze);
    EXPECT_EQ(Player().gold, 250);
    Frames(4);
    EXPECT_TRUE(IsShown(BuildButton(UnitType::RURIDUZUZE)));
    EXPECT_FALSE(IsShown(BuildButton(UnitType::MINER)));
    EXPECT_EQ(Message(), "tutorial_build_ruriduzuze_1");
    Player().gold = 300;
    Tap(*BuildButton(UnitType::RURIDUZUZE).button);
    EXPECT_EQ(Message(), "tutorial_build_ruriduzuze_2");
    Tap(*BuildButton(UnitType::RURIDUZUZE).button);
    EXPECT_EQ(Message(), "tutorial_build_ruriduzuze_3") << "both queued";
    EXPECT_EQ(tutorial.state, &Tutorial::BuildTwoRuriduzuze) << "but the step waits until both are out";
    ASSERT_TRUE(WaitFor([&] { return tutorial.state == &Tutorial::Attack; }, 12.f));

    // Attack, after a pause: only the attack toggle comes back.
    Wait(6.5f);
    EXPECT_EQ(Message(), "tutorial_attack");
    EXPECT_TRUE(hud->attackButton->isInteractable);
    EXPECT_FALSE(hud->defendButton->isInteractable);
    Tap(*hud->attackButton);
    EXPECT_EQ(Player().stance, Team::Stance::ATTACK);
    EXPECT_EQ(tutorial.state, &Tutorial::SwipeToMoveScreenAndLookAtEnemyCastle);
    EXPECT_TRUE(hud->garrisonButton->isInteractable) << "every stance from here on";

    // Looking at the enemy statue before the 8 s are up ends the step at once.
    Wait(2.5f);
    EXPECT_EQ(Message(), "tutorial_swipe");
    EXPECT_TRUE(hud->swipeAnimation->IsActiveSelf());
    // Counted before the camera moves, because ending the step brings one more archer. Comparing
    // with this number keeps the check independent of how many the enemy already had.
    const int enemyArchers = Enemy().NumberOfUnitsOfType(UnitType::ARCHER);
    // Placing the camera replaces the swipe, since the step ends on what is in view. Real swiping
    // fingers are used in the last test of the file.
    gameUI->SetCameraPosition(gameUI->enemyStatue->Position().x, 1.f);
    Frames(4);
    EXPECT_EQ(tutorial.state, &Tutorial::KillTheStatue);
    EXPECT_FALSE(hud->swipeAnimation->IsActiveSelf());
    EXPECT_EQ(Enemy().NumberOfUnitsOfType(UnitType::ARCHER), enemyArchers + 1) << "the enemy answers";

    // The statue is shown for five seconds; then every control and the tutorial counts as seen.
    Wait(5.5f);
    EXPECT_EQ(tutorial.state, &Tutorial::WaitToShowTipForBuildingUnits);
    EXPECT_TRUE(IsShown(BuildButton(UnitType::MINER)));
    EXPECT_TRUE(BuildButton(UnitType::MINER).button->isInteractable);
    EXPECT_EQ(store.GetInt(Tutorial::HAS_SEEN_KEY, 0), 1);
}

// Reaches the defend step by a short cut instead of a lost attack, then shows that its hold on the
// stances follows the size of the army from frame to frame and is not fixed when the step begins.
TEST_F(LessonsTest, TheTutorialsDefendStepHoldsBackTheOtherStancesOnlyWhileTheAttackFails)
{
    Play("Level1");
    auto& tutorial = dynamic_cast<Tutorial&>(*gameUI->level);
    tutorial.SkipTutorial();
    Tap(*hud->attackButton);
    ASSERT_EQ(Player().stance, Team::Stance::ATTACK);
    // Set by hand, and only after SkipTutorial, because the skip itself moves the state to Finish
    // and would overwrite this one.
    tutorial.state = &Tutorial::TipDefend;
    Player().unitsLost = 4;
    // Two swordsmen left of the skip's army, so at most two soldiers: the attack is failing.
    Frames(4);
    EXPECT_EQ(Message(), "tutorial_defend_tip");
    EXPECT_FALSE(hud->attackButton->isInteractable);
    EXPECT_FALSE(hud->garrisonButton->isInteractable);
    EXPECT_TRUE(hud->defendButton->isInteractable);
    // New soldiers come out: the player's stances come back, the lesson keeps waiting.
    Player().BuildUnit(UnitType::RURIDUZUZE, true);
    // The skip left two Ruriduzuze, so the new one makes three soldiers. That is above the two at
    // which the attack counts as failing.
    Frames(4);
    EXPECT_TRUE(hud->attackButton->isInteractable);
    EXPECT_EQ(tutorial.state, &Tutorial::TipDefend);
    Tap(*hud->defendButton);
    EXPECT_EQ(tutorial.state, &Tutorial::HideDefend);
    Wait(4.5f);
    EXPECT_EQ(tutorial.state, &Tutorial::Finish);
    // Coming to Finish through the lesson clears this flag, whereas coming there by the skip
    // leaves it set, as the next test checks.
    EXPECT_FALSE(tutorial.isInRailsTutorial) << "the stance tips may come again";
}

TEST_F(LessonsTest, TheSkipIsOfferedOnceTheTutorialWasSeenAndGoesOnceGoldIsSpent)
{
    // Has to be written before Play, because the skip is already on offer when the battle starts.
    store.SetInt(Tutorial::HAS_SEEN_KEY, 1);
    Play("Level1");
    auto& tutorial = dynamic_cast<Tutorial&>(*gameUI->level);
    EXPECT_TRUE(IsShown(*hud->skipTutorialButton));
    // Changing the gold stands in for spending it. Nothing is queued, so the offer disappears
    // while the lesson itself stays at its first step.
    Player().gold = 120;
    Frames(4);
    EXPECT_FALSE(IsShown(*hud->skipTutorialButton)) << "the player has started the lesson";
    EXPECT_EQ(tutorial.state, &Tutorial::BuildMiner);

    // The skip itself: both armies at once, every control, and the lesson over.
    Player().gold = 500;
    // The offer was withdrawn a moment ago, so it is brought back by hand to give the tap
    // something to hit.
    LessonHud::ShowSkipControl(true);
    Tap(*hud->skipTutorialButton);
    EXPECT_EQ(tutorial.state, &Tutorial::Finish);
    EXPECT_EQ(Player().NumberOfUnitsOfType(UnitType::RURIDUZUZE), 2);
    EXPECT_EQ(Player().NumberOfUnitsOfType(UnitType::MINER), 2);
    EXPECT_EQ(Enemy().NumberOfUnitsOfType(UnitType::ARCHER), 1);
    EXPECT_TRUE(hud->attackButton->isInteractable);
    EXPECT_TRUE(IsShown(BuildButton(UnitType::RURIDUZUZE)));
    EXPECT_TRUE(tutorial.isInRailsTutorial) << "after a skip the stance tips stay off";
}

TEST_F(LessonsTest, TheComputerAtThePlayersSideSkipsTheLesson)
{
    // The controller is handed over in the hook because it has to be there when the battle starts.
    // When Play returns the lesson is already at Finish, without a tap on the skip button.
    Play("Level1", [this] { gameUI->level->friendlyAi = std::make_unique<TeamAIController>(Player()); });
    auto& tutorial = dynamic_cast<Tutorial&>(*gameUI->level);
    EXPECT_EQ(tutorial.state, &Tutorial::Finish);
    EXPECT_EQ(Player().NumberOfUnitsOfType(UnitType::RURIDUZUZE), 2) << "the skip's army";
    EXPECT_TRUE(hud->attackButton->isInteractable);
}

// Plays the ambush lesson to its end, from the inventory and the free item to the garrison and
// back to defence. It checks three things side by side: which controls are open, whether enemy
// groups may come, and how fast the game runs while an asked action is outstanding.
TEST_F(LessonsTest, TheAmbushLessonTeachesTheFreeGoldRushAndTheGarrisonSlowingTimeWhileThePlayerWaits)
{
    Play("Ambush");
    auto& ambush = dynamic_cast<AmbushLevel&>(*gameUI->level);
    HudInventory& bar = *HudInventory::instance;
    EXPECT_EQ(ambush.state, &AmbushLevel::LetsGatherSomeResources);
    EXPECT_TRUE(ambush.pauseSpawnGroups);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::MINER_GOLD_RUSH), 1) << "the lesson's free item";
    // Counts the free items the level still has to take back: 1 while the gift is unused, 0 once
    // it is cast. Without the drop to 0 an item already used would be subtracted a second time;
    // the next test covers the case where the 1 is collected.
    EXPECT_EQ(ambush.hustlesToSubtract, 1);
    EXPECT_FALSE(bar.IsShown()) << "the player opens the bar";
    EXPECT_FALSE(hud->attackButton->isInteractable);
    EXPECT_FALSE(BuildButton(UnitType::MINER).button->isInteractable);
    EXPECT_FALSE(ambush.sun->IsActiveSelf()) << "no sunset clock through the lesson";

    Wait(4.5f);
    EXPECT_EQ(ambush.state, &AmbushLevel::WhatIsTheInventory);
    EXPECT_TRUE(bar.toggleButton->isInteractable);
    // Wait counts frames and not game time, so the slowdown it is meant to reveal does not make it
    // any longer.
    Wait(7.f);
    EXPECT_LT(engine::Time::TimeScale(), 0.5f) << "the game slows while the player hesitates";
    EXPECT_GT(engine::Time::TimeScale(), 0.f) << "but never stops outright";
    Tap(*bar.toggleButton);
    EXPECT_EQ(ambush.state, &AmbushLevel::CastMinerHustleToGiveYourWorkersATemproraryBoost);
    Frames(4);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f) << "back to normal speed once the asked action is done";
    EXPECT_TRUE(IsShown(*bar.CardFor(Item::MINER_GOLD_RUSH)));
    EXPECT_FALSE(IsShown(*bar.CardFor(Item::DUDIDARI_RAIN))) << "only the card the lesson is about";

    Wait(2.5f);
    EXPECT_EQ(Message(), "ambush_cast");
    Tap(*bar.CardFor(Item::MINER_GOLD_RUSH)->button);
    EXPECT_TRUE(Player().IsSpellActive(Item::MINER_GOLD_RUSH));
    EXPECT_EQ(ambush.state, &AmbushLevel::OhNoTheAmbushIsStarting);
    EXPECT_EQ(ambush.hustlesToSubtract, 0) << "used: it stays spent";
    EXPECT_TRUE(BuildButton(UnitType::RURIDUZUZE).button->isInteractable) << "the army may grow now";
    EXPECT_FALSE(hud->garrisonButton->isInteractable) << "the stances wait for the ambush";

    Wait(6.5f);
    EXPECT_FALSE(ambush.pauseSpawnGroups);
    EXPECT_EQ(Message(), "ambush_ambush");
    // The end of the warning is awaited and not timed, with 5 s as the limit; the step changes
    // when the wave is due, and the two frames after it let the enemies and the buttons catch up.
    ASSERT_TRUE(WaitFor([&] { return ambush.state == &AmbushLevel::GarrisonYourTroops; }, 5.f));
    Frames(2);
    EXPECT_GT(Enemy().militaryPopulation, 0) << "the first wave has come";
    EXPECT_TRUE(hud->garrisonButton->isInteractable);
    EXPECT_FALSE(hud->attackButton->isInteractable);
    Tap(*hud->garrisonButton);
    EXPECT_EQ(ambush.state, &AmbushLevel::WaitForArchersToKillTheOpponents);
    EXPECT_TRUE(ambush.pauseSpawnGroups) << "nobody else comes while the wall does its work";

    // Walks over a copy of the list, because a unit that dies may leave Enemy().units and that
    // would break a loop over the list itself. Units that are not soldiers are spared, as the
    // lesson waits only for the attackers to fall.
    for (Unit* unit : std::vector<Unit*>(Enemy().units))
        if (unit->IsMilitaryUnit())
            unit->Damage(100000.f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    Frames(3);
    EXPECT_EQ(Message(), "ambush_survived");
    EXPECT_TRUE(hud->defendButton->isInteractable);
    Tap(*hud->defendButton);
    EXPECT_EQ(ambush.state, &AmbushLevel::Ambush);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_EQ(store.GetInt(AmbushLevel::HAS_SEEN_KEY, 0), 1);
    Frames(4);
    EXPECT_TRUE(ambush.sun->IsActiveSelf()) << "the sunset clock is the player's now";
    EXPECT_GT(ambush.timeElapsed, 0.f);
}

TEST_F(LessonsTest, TheAmbushTakesItsFreeGoldRushBackWhenLeftUnused)
{
    Play("Ambush");
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::MINER_GOLD_RUSH), 1);
    // Destroying the level in the middle of the lesson stands for leaving the battle. The frame
    // after it lets the destruction take effect, and with it the return of the item.
    engine::GameObject::Destroy(&gameUI->level->Object());
    Frames(1);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::MINER_GOLD_RUSH), 0);
}

// Brings the finale about by two heavy blows, first on the statue and then on the king, and then
// checks that taps alone carry the scene forward. Game time is the measure: it nearly stops
// without taps and runs on after one.
TEST_F(LessonsTest, TheGiantKingsFinaleRunsOnlyWhileThePlayerTapsTellsItsLinesInOrderAndEndsOnTheWinScreen)
{
    Play("Boss");
    auto& boss = dynamic_cast<GiantBossLevel&>(*gameUI->level);
    Statue& statue = *gameUI->enemyStatue;
    // Takes 97 % of the health and leaves 3 %. The king's own tests find the statue standing at
    // 5.5 % and burst at 4.5 %, so this is well below the threshold without destroying the statue
    // outright.
    statue.Damage(0.97f * statue.maxHealth, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    ASSERT_TRUE(WaitFor([&] { return boss.isGiantAlive; }, 20.f));
    EXPECT_FALSE(statue.Object().FindChild("Body")->IsActiveSelf()) << "the statue lies in pieces";
    boss.giant->Damage(1e9f, 1.f, nullptr, false, false, Unit::DAMAGE_TYPE::NORMAL);
    ASSERT_TRUE(WaitFor([&] { return boss.state == &GiantBossLevel::WaitForAnimationToPlayOut; }, 30.f));
    EXPECT_FALSE(hud->attackButton->isInteractable) << "the finale takes no orders";

    // Past the first 2.5 s the scene slows to a standstill while nobody taps.
    Wait(4.f);
    EXPECT_TRUE(hud->tapPrompt->IsActiveInHierarchy());
    // From here two seconds of frames go by while game time may advance by less than 0.05 s. The
    // scale need not be exactly 0 for that, so the check allows a small remainder.
    const double frozenAt = engine::Time::GameTime();
    Wait(2.f);
    EXPECT_LT(engine::Time::GameTime() - frozenAt, 0.05) << "no taps, no story";

    // Each tap lets it run on for a moment; a player taps about twice a second until the fade.
    const engine::Vec2 middle{640.f, 360.f};
    int taps = 0;
    // The limit of 200 makes a finale that never ends fail at the check below instead of looping
    // for ever. At a little over half a second for each tap that is somewhat more than 100 s of
    // frames.
    for (; taps < 200 && boss.state == &GiantBossLevel::WaitForAnimationToPlayOut; ++taps)
    {
        const double before = engine::Time::GameTime();
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(1, engine::TouchAction::DOWN, middle);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(1, engine::TouchAction::UP, middle);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        Wait(0.5f);
        // Only the first tap is measured, because it is the one that starts from a standstill; the
        // later ones may find the scene still moving.
        if (taps == 0)
            EXPECT_GT(engine::Time::GameTime() - before, 0.2) << "a tap moves the scene on";
    }
    EXPECT_EQ(boss.state, &GiantBossLevel::FadeOut) << taps << " taps";
    EXPECT_GE(boss.totalTaps, 4.f);

    // Picks the finale's lines out of all the sounds of the battle, keeping their order and any
    // repeats. A line that is missing, told twice or out of turn therefore makes the comparison
    // fail.
    std::vector<std::string> lines;
    for (const std::string& sound : services.sounds)
        for (const char* line : {"EndSequence1", "GiantBossLaugh", "EndSequence2", "EndSequence3", "EndSequence4",
                                 "GiantBossDeath"})
            if (sound == line)
                lines.push_back(sound);
    EXPECT_EQ(lines, (std::vector<std::string>{"EndSequence1", "GiantBossLaugh", "EndSequence2", "EndSequence3",
                                               "EndSequence4", "GiantBossDeath"}));

    ASSERT_TRUE(WaitFor([&] { return hud->winScreen->Object().IsActiveInHierarchy(); }, 12.f));
    EXPECT_EQ(gameUI->winningTeam, gameUI->friendlyTeam.get());
}

// Plays a whole battle with a simulated finger. Each pass of the loop notes the lesson's step,
// sends at most one touch event chosen from what is on the screen, and then runs the frame;
// nothing but touches moves the battle on. The steps noted on the way are compared with the
// expected ones once the battle is won.
TEST_F(LessonsTest, ANewPlayerFinishesTheTutorialByTappingWhatTheArrowShowsAndWinsTheBattle)
{
    // The player reads nothing and knows nothing: they tap where the arrow points (or hold the stick
    // toward the mine when it points at the stick), swipe when the finger on the field swipes, and
    // once the lesson is over keep training Ruriduzuze and attacking until the battle is won.
    Play("Level1");
    auto& tutorial = dynamic_cast<Tutorial&>(*gameUI->level);
    const engine::Camera& camera = *engine::Camera::main;
    // The order the lesson has to keep. The tutorial also passes through states that are not
    // listed here, and these are filtered out before the comparison.
    const std::vector<Tutorial::State> steps = {
        &Tutorial::BuildMiner,          &Tutorial::SelectMiner, &Tutorial::MineGold, &Tutorial::DeselectMiner,
        &Tutorial::BuildTwoRuriduzuze,  &Tutorial::Attack,      &Tutorial::SwipeToMoveScreenAndLookAtEnemyCastle,
        &Tutorial::KillTheStatue,       &Tutorial::WaitToShowTipForBuildingUnits};
    std::vector<Tutorial::State> visited;
    // What the one finger is doing. Every press ends in a release before the next begins, so all
    // touches can share id 1, and only UP may start something new.
    enum class Finger
    {
        UP,
        TAPPING,
        ON_STICK,
        SWIPING
    } finger = Finger::UP;
    // lastTapped starts far outside the screen so that the first target always counts as a new
    // one. framesSinceTap starts at 1000 for the same reason: no waiting time holds back the first
    // tap.
    engine::Vec2 at{}, lastTapped{-1e9f, -1e9f}, stickFrom{};
    int framesSinceTap = 1000, swipeFrame = 0;
    const auto centreOf = [](const engine::GameObject& widget) { return engine::UiRect::ScreenRectOf(widget).Center(); };
    // Searches all the steps visited and not just the current one, so it stays true when later
    // tips change the state again.
    const auto lessonIsOver = [&] {
        return std::find(visited.begin(), visited.end(), &Tutorial::WaitToShowTipForBuildingUnits) != visited.end();
    };
    // Fifteen minutes of frames at most; a player who gets stuck ends in the failure message
    // below, which tells how many steps were reached.
    const int maxFrames = static_cast<int>(900.f / FRAME_SECONDS);
    int frame = 0;
    for (; frame < maxFrames && !hud->winScreen->Object().IsActiveInHierarchy(); ++frame, ++framesSinceTap)
    {
        // Adds an entry only when the state differs from the last one noted, so a step lasting
        // many frames appears once, while a step that is entered again later appears again.
        if (visited.empty() || visited.back() != tutorial.state)
            visited.push_back(tutorial.state);
        // The stand-in services answer "who is the player's unit" as the game's own do.
        services.playerUnit = selection->UnitSelected();
        input.BeginFrame(FRAME_SECONDS);
        const engine::GameObject* stick = LessonHud::MinerJoystick();
        // The arrow counts as pointing at the stick when its target, turned into pixels, lies
        // within 20 pixels of the stick's centre. The distinction matters because the stick has to
        // be held and dragged, where any other control is tapped.
        const bool isArrowOnStick = IsArrowShown() && stick && stick->IsActiveInHierarchy() &&
                                    (camera.WorldToScreen(TutorialArrow::instance->target.XY()) - centreOf(*stick))
                                            .Length() < 20.f;
        switch (finger)
        {
        case Finger::TAPPING:
            // A finger's press lasts a few frames: long enough for a held button to count.
            if (framesSinceTap >= 8)
            {
                input.OnTouch(1, engine::TouchAction::UP, at);
                finger = Finger::UP;
            }
            break;
        case Finger::ON_STICK:
            // Lets go as soon as the arrow moves on or no miner is selected. The second test also
            // protects the code below, which reads the miner's position.
            if (!isArrowOnStick || !tutorial.minerSelected)
            {
                input.OnTouch(1, engine::TouchAction::UP, at);
                finger = Finger::UP;
                break;
            }
            {
                // Toward the nearest mine, as the player sees it on the screen.
                const engine::Vec2 miner = camera.WorldToScreen(tutorial.minerSelected->Position().XY());
                engine::Vec2 best{};
                float bestDistance = 1e9f;
                for (Mine* mine : gameUI->mines)
                {
                    const engine::Vec2 p = camera.WorldToScreen(mine->Object().GetTransform().Position().XY());
                    if ((p - miner).Length() < bestDistance)
                    {
                        bestDistance = (p - miner).Length();
                        best = p;
                    }
                }
                const engine::Vec2 toward = best - miner;
                // Puts the finger 60 pixels from where it went down, whatever the distance to the
                // mine: an offset of (300, 400) is 500 long and becomes (36, 48). The lower bound
                // of 1 prevents a division by zero when miner and mine meet on the screen.
                at = stickFrom + toward * (60.f / std::max(toward.Length(), 1.f));
                input.OnTouch(1, engine::TouchAction::MOVE, at);
            }
            break;
        case Finger::SWIPING:
            // Moves 40 pixels to the left each frame, from 1060 on the first to 300 on the
            // twentieth, where the finger is lifted. The counter is raised here, so the lines
            // below already see the new value.
            at = {1100.f - 40.f * static_cast<float>(++swipeFrame), 300.f};
            input.OnTouch(1, swipeFrame < 20 ? engine::TouchAction::MOVE : engine::TouchAction::UP, at);
            if (swipeFrame >= 20)
                finger = Finger::UP;
            break;
        case Finger::UP:
            // The order of these cases is a priority: the stick, then any other arrow, then the
            // swipe, and free play only when the lesson shows nothing and is over.
            if (isArrowOnStick)
            {
                // stickFrom keeps the point of the press, because every later move is measured
                // from it and not from the finger's last place.
                stickFrom = at = centreOf(*stick);
                input.OnTouch(1, engine::TouchAction::DOWN, at);
                finger = Finger::ON_STICK;
            }
            else if (IsArrowShown())
            {
                // The same control again only after a moment (a mine's strikes, the second swordsman).
                const engine::Vec2 target = camera.WorldToScreen(TutorialArrow::instance->target.XY());
                // A target more than 5 pixels from the last one is tapped at once; the same one
                // has to wait more than 40 frames. The tolerance keeps a slightly moving target
                // from being taken for a new control on every frame.
                if ((target - lastTapped).Length() > 5.f || framesSinceTap > 40)
                {
                    at = lastTapped = target;
                    input.OnTouch(1, engine::TouchAction::DOWN, at);
                    finger = Finger::TAPPING;
                    framesSinceTap = 0;
                }
            }
            else if (hud->swipeAnimation && hud->swipeAnimation->IsActiveSelf())
            {
                at = {1100.f, 300.f};
                swipeFrame = 0;
                input.OnTouch(1, engine::TouchAction::DOWN, at);
                finger = Finger::SWIPING;
            }
            else if (lessonIsOver() && framesSinceTap > 50)
            {
                // Attacking comes first whenever the stance is something else and the button takes
                // taps; otherwise the tap goes to training.
                const bool attack = Player().stance != Team::Stance::ATTACK && hud->attackButton->isInteractable;
                at = centreOf(attack ? hud->attackButton->Object() : BuildButton(UnitType::RURIDUZUZE).button->Object());
                input.OnTouch(1, engine::TouchAction::DOWN, at);
                finger = Finger::TAPPING;
                framesSinceTap = 0;
            }
            break;
        }
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
    }

    ASSERT_TRUE(hud->winScreen->Object().IsActiveInHierarchy())
        << "no win after " << frame * FRAME_SECONDS << " s; the lesson stood at step " << visited.size();
    EXPECT_EQ(gameUI->winningTeam, gameUI->friendlyTeam.get());
    std::vector<Tutorial::State> lesson;
    for (Tutorial::State step : visited)
        if (std::find(steps.begin(), steps.end(), step) != steps.end())
            lesson.push_back(step);
    // Cuts the record to the nine expected steps, so a return to one of them after the lesson does
    // not matter. The minimum keeps a shorter record from being padded with empty steps, and a
    // step repeated within the first nine still shifts the rest and fails.
    lesson.resize(std::min(lesson.size(), steps.size()));
    EXPECT_EQ(lesson, steps) << "every step, in order, each once";
    EXPECT_EQ(store.GetInt(Tutorial::HAS_SEEN_KEY, 0), 1);
}
