// The battle HUD through the front door: a headless battle of the game's own levels with the HUD
// built from its layout, played by fingers and keys on the platform's input (the event system routes
// them to the widgets), and read back from the widgets and the teams.

#include "control/Hud.h"

#include "AllocationCounter.h"
#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/LiveBattleServices.h"
#include "battle/HealthBar.h"
#include "battle/HealthTick.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "campaign/UnitUnlocked.h"
#include "control/BattleHudScreens.h"
#include "control/BattleMap.h"
#include "control/DefeatMenu.h"
#include "control/HudUnitButton.h"
#include "control/PauseMenuUI.h"
#include "control/StartOfGameScroll.h"
#include "control/TutorialArrow.h"
#include "control/UserInterface.h"
#include "control/WinMenu.h"
#include "EngineFixture.h"
#include "LogCapture.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/input/Input.h"
#include "shell/flow/LoadingScreen.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/sound/SoundSettingsData.h"
#include "tournament/TournamentData.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
/// Sound switches kept in memory.
class MemorySettings final : public SettingsStore
{
public:
    // A key that was not written before gives the caller's default, so each test starts with the
    // sound code's own defaults until a switch is tapped. The test may also read `values` directly
    // to see what was saved.
    int GetInt(std::string_view key, int defaultValue) override
    {
        const auto it = values.find(std::string(key));
        return it == values.end() ? defaultValue : it->second;
    }
    void SetInt(std::string_view key, int value) override { values[std::string(key)] = value; }
    void Flush() override {}
    std::map<std::string, int> values;
};

// Each test gets one battle made of global pieces: settings store, services, screens, texts, input
// and camera. SetUp points the globals at members of this fixture and TearDown takes them away
// again, because the members die with the fixture while the globals outlive it. `gameUI` exists
// from SetUp on; `hud` stays null until Build has run.
class HudTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        engine::RegisterPlatformBehaviours();
        engine::RegisterSceneryBehaviours();
        engine::RegisterUiBehaviours();
        RegisterBattleBehaviours();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        ASSERT_TRUE(texts.Load(TORVANE_ASSETS_DIR, "English"));
        engine::Localization::instance = &texts;
        // The store is swapped before the class state is reset, so whatever the settings read from
        // here on comes from the map in memory and not from a store left by someone else.
        SoundSettingsData::SetStore(&settings);
        SoundSettingsData::ResetClassState();
        SetBattleServices(&services);
        GameUI::SetScreens(&screens);
        CampaignData::isCampaignFinished = false;
        // Both tip flags are global and count as already shown here, so that no tip opens by
        // itself in the middle of a battle. The tip test calls the screens directly instead.
        CampaignData::hasShownAttackTip = true; // stance tips stay out of these battles
        CampaignData::hasShownDefendTip = true;

        camera = std::make_unique<engine::Camera>();
        camera->MakeMain();
        camera->SetOrthographicSize(5.f);
        // Some tests give raw pixels and rely on this size: the arrow test takes 640 as the middle
        // of the width, and the drag test starts at {900, 400}. Tests that need another screen set
        // it after this and before Build.
        camera->SetScreenSizePx(1280, 720);
        input.MakeCurrent();

        engine::GameObject* driver = engine::GameObject::Create("GameUI");
        // The object stays inactive while the component is added and its fields are filled, so
        // that on activation GameUI finds both screen edges in place and the set-up flag already
        // raised.
        driver->SetActive(false);
        gameUI = driver->AddComponent<GameUI>();
        // The edges are plain objects with a box 2 units wide. At x -36 and 36 they stand 72 units
        // apart, which gives the battle a field much wider than one screen, so there is room to
        // scroll.
        auto makeEdge = [](const char* name, float x)
        {
            engine::GameObject* edge = engine::GameObject::Create(name);
            edge->GetTransform().SetPosition({x, 0.f, 0.f});
            edge->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
            return edge;
        };
        gameUI->screenEdgeLeft = makeEdge("ScreenEdgeLeft", -36.f);
        gameUI->screenEdgeRight = makeEdge("ScreenEdgeRight", 36.f);
        // A raised flag tells GameUI that there is nothing left to set up, so the warm-up frames
        // below pass without a battle starting by itself.
        gameUI->isSetUp = true; // the test decides when the battle is set up
        driver->SetActive(true);
        engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
        // Timer stamps start at 0: battles start well after the clock does.
        Frames(60);
        // The flag drops only after the warm-up. Build calls SetUp before it runs a frame, so the
        // battle is set up there, with the level the test has chosen.
        gameUI->isSetUp = false;
    }

    void TearDown() override
    {
        // Several tests end with a menu or result screen up and the time scale at 0. The scale is
        // global, so it has to go back to 1 or the next test would start with its clock stopped.
        engine::Time::SetTimeScale(1.f);
        GameUI::SetScreens(nullptr);
        SetBattleServices(nullptr);
        // Build overwrites this global with the level's name, so a later test would otherwise
        // inherit the level of this one.
        GameUI::levelToLoad = "Training";
        // The screens and services are detached before the base teardown, while the camera, input
        // and texts are let go only after it, so that they still exist for anything that runs
        // while the engine takes the scene down.
        EngineTest::TearDown();
        engine::Physics2D::Reset();
        camera.reset();
        engine::Input::current = nullptr;
        engine::Localization::instance = nullptr;
        SoundSettingsData::SetStore(nullptr);
        SoundSettingsData::ResetClassState();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    /// Builds the HUD from its layout and sets up the battle of level `name`, whose level `edit` may
    /// change first. With `unitsFolder`, the unit templates come from that data folder instead of the
    /// game's (for kinds the game has no template of yet).
    template <class Edit> void Build(const char* name, Edit edit, const char* unitsFolder = nullptr)
    {
        // The other folder is in force only while the asset cache loads its templates. The game's
        // folder is set again right after, so the layout and the level are the game's own even
        // when the unit templates are fixtures.
        if (unitsFolder)
            engine::Assets::SetDataFolder(unitsFolder);
        AssetCache::Init(false);
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        hud = Hud::Create("Layouts/BattleHud");
        ASSERT_NE(hud, nullptr);
        Level* level = Level::Load(name);
        ASSERT_NE(level, nullptr) << name;
        // The edit runs after the HUD and level exist but before the level is activated and the
        // battle set up, so set-up already sees the changes. An edit may therefore also change
        // `hud`, as the health bar test does with its boundary band.
        edit(*level);
        level->Object().SetActive(true);
        GameUI::levelToLoad = name;
        ASSERT_TRUE(gameUI->SetUp());
        // One step after set-up lets the HUD show the new battle and gives the widgets a frame
        // before a test reads or taps them.
        Frames(1);
    }
    void Build(const char* name)
    {
        Build(name, [](Level&) {});
    }

    /// Closes the briefing with its button and lets the battle start.
    void CloseBriefing()
    {
        // The button is tapped and not called, so this also proves that the briefing can be
        // reached by a finger. The tap uses three frames, so a little time has passed when this
        // returns.
        Tap(*hud->startOfGameScroll->closeButton);
        ASSERT_TRUE(gameUI->hasStarted);
    }

    void Frames(int count)
    {
        // Input's frame is opened before the engine's frame runs, the same order Tap and PressKey
        // keep. Sixty frames make one second of real time; game time advances by that times the
        // time scale, so with a scale of 0 the frames pass but the battle stands still.
        for (int i = 0; i < count; ++i)
        {
            input.BeginFrame(FRAME_SECONDS);
            engine::FrameLoop::RunFrame(FRAME_SECONDS);
        }
    }

    /// A finger goes down on the middle of `widget` and up again on the next frame.
    void Tap(const engine::UiGraphic& widget)
    {
        // The point is taken once and used for both the press and the release, so a widget that
        // moves in between does not turn the tap into a drag. The events go in between BeginFrame
        // and RunFrame, so the frame that follows handles them.
        const engine::Vec2 at = widget.ScreenRect().Center();
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(1, engine::TouchAction::DOWN, at);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(1, engine::TouchAction::UP, at);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        // A further frame lets read-outs and counts catch up with what the tap did, so tests can
        // read them at once. A tap is therefore three frames long, which matters where a test
        // counts time.
        Frames(1);
    }

    void PressKey(engine::Key key)
    {
        // Down and up fall in separate frames, so the key is seen as pressed once and then
        // released. Unlike Tap there is no extra frame afterwards.
        input.BeginFrame(FRAME_SECONDS);
        input.OnKey(key, true);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        input.BeginFrame(FRAME_SECONDS);
        input.OnKey(key, false);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
    }

    // The kind must be one the HUD has a button for. ButtonFor gives null for others, such as the
    // statue, and the result is dereferenced here unchecked.
    engine::UiButton& BuildButton(UnitType kind) const { return *hud->ButtonFor(kind)->button; }
    // To be used after Build, when the battle has been set up with its two teams.
    Team& Player() const { return *gameUI->friendlyTeam; }

    LiveBattleServices services;
    BattleHudScreens screens;
    MemorySettings settings;
    engine::Localization texts;
    engine::Input input;
    std::unique_ptr<engine::Camera> camera;
    GameUI* gameUI = nullptr;
    Hud* hud = nullptr;
};

// A button counts only when its parents are active too, so a button inside a hidden bar is not
// counted as shown.
int ShownBuildButtons(const Hud& hud)
{
    int shown = 0;
    for (const HudUnitButton* button : hud.unitBuildButtons)
        shown += button->Object().IsActiveInHierarchy() ? 1 : 0;
    return shown;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: spans 0 to 10
// and 10 to 20 fail on 10 < 10 and give false.
bool Overlaps(const engine::UiScreenRect& a, const engine::UiScreenRect& b)
{
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
} // namespace

TEST_F(HudTest, ALevelAllowingMinersAndSwordsmenShowsExactlyThoseTwoButtonsWithThePlayersPrice)
{
    // The level's list of kinds is replaced before set-up, so the two buttons follow from what the
    // level allows and not from what this level happens to contain.
    Build("Training",
          [](Level& level) {
              level.friendlyTeam.unitTypes = {UnitType::MINER, UnitType::RURIDUZUZE};
          });
    EXPECT_EQ(ShownBuildButtons(*hud), 2);
    for (UnitType kind : {UnitType::MINER, UnitType::RURIDUZUZE})
    {
        const HudUnitButton& button = *hud->ButtonFor(kind);
        ASSERT_TRUE(button.Object().IsActiveInHierarchy());
        EXPECT_TRUE(button.button->isInteractable);
        // The expected price comes from the unit data, through the player's variant of the cost,
        // so changing a unit's price does not break the test; showing a different figure on the
        // button does.
        EXPECT_EQ(button.cost->Text(), std::to_string(Unit::GetUnitData(kind)->GetCost(true)));
        EXPECT_FALSE(button.cancelButton->Object().IsActiveInHierarchy()) << "nothing is queued yet";
    }
    // The two stand side by side in the top bar, clear of the read-outs, the stances and the pause button.
    const engine::UiScreenRect miner = BuildButton(UnitType::MINER).ScreenRect();
    const engine::UiScreenRect swordsman = BuildButton(UnitType::RURIDUZUZE).ScreenRect();
    EXPECT_FALSE(Overlaps(miner, swordsman));
    // The three widgets have different types, and a braced list in a range loop needs one common
    // element type, hence the casts to the shared base.
    for (const engine::UiGraphic* other : {static_cast<const engine::UiGraphic*>(hud->pauseButton),
                                           static_cast<const engine::UiGraphic*>(hud->attackButton),
                                           static_cast<const engine::UiGraphic*>(hud->gold)})
        EXPECT_FALSE(Overlaps(miner, other->ScreenRect()) || Overlaps(swordsman, other->ScreenRect()));
}

TEST_F(HudTest, SixBuildButtonsTheirCancelButtonsAndDoneFitEveryScreenWithoutTouchingTheRest)
{
    struct Case
    {
        int widthPx, heightPx;
    };
    for (const Case c : {Case{1024, 768}, Case{1280, 720}, Case{2400, 1080}, Case{2520, 1080}})
    {
        SCOPED_TRACE(fmt::format("{}x{}", c.widthPx, c.heightPx));
        // The size is set before Build so the layout is laid out for this screen from its first
        // frame. It has to be set in each pass because SetUp puts the camera back to 1280x720.
        camera->SetScreenSizePx(c.widthPx, c.heightPx);
        Build("Warband"); // every kind the player can build
        ASSERT_EQ(ShownBuildButtons(*hud), 6);
        // Something of every kind queued, so every cancel button shows.
        Player().gold = 100000;
        // The units are queued on the team itself, not by tapping, because the briefing is still
        // up and its veil would catch the finger. The gold above is far more than six units cost,
        // so no kind is refused for want of money.
        for (UnitType kind : Hud::BUILD_ORDER)
            ASSERT_TRUE(Player().QueueUnit(kind));
        hud->selectedUnit->SetActive(true); // the Done button's panel, as under direct control
        Frames(1);
        const engine::UiScreenRect screen{{0.f, 0.f}, {static_cast<float>(c.widthPx), static_cast<float>(c.heightPx)}};
        auto inside = [&](const engine::UiScreenRect& r)
        { return r.min.x >= screen.min.x && r.min.y >= screen.min.y && r.max.x <= screen.max.x && r.max.y <= screen.max.y; };
        // The rest of the band: the read-outs, the map strip, the pause button and the stance toggles.
        std::vector<std::pair<const char*, engine::UiScreenRect>> rest = {
            {"gold", engine::UiRect::ScreenRectOf(hud->goldAnimator->Object())},
            {"population", engine::UiRect::ScreenRectOf(hud->populationAnimator->Object())},
            {"pause", hud->pauseButton->ScreenRect()},
            {"garrison", hud->garrisonButton->ScreenRect()},
            {"defend", hud->defendButton->ScreenRect()},
            {"attack", hud->attackButton->ScreenRect()},
        };
        // The strip is added after the list because its pointer must be checked before it is
        // dereferenced.
        ASSERT_NE(hud->battleMap, nullptr);
        rest.emplace_back("map", hud->battleMap->ScreenRect());
        // The item bar's column down the right side: its toggle, cards and shop button.
        if (hud->inventoryHud)
        {
            std::vector<engine::UiButton*> itemButtons;
            hud->inventoryHud->GetComponentsInChildren<engine::UiButton>(itemButtons, false);
            for (const engine::UiButton* item : itemButtons)
                rest.emplace_back("item bar", item->ScreenRect());
        }
        // Each button is compared only with those placed before it, so every pair is looked at
        // once: the sixth is held against the ten rectangles of the first five. A button and its
        // own cancel button are not compared with each other.
        std::vector<engine::UiScreenRect> placed;
        for (const HudUnitButton* button : hud->unitBuildButtons)
        {
            ASSERT_TRUE(button->cancelButton->Object().IsActiveInHierarchy());
            const engine::UiScreenRect own = button->button->ScreenRect();
            const engine::UiScreenRect cancel = button->cancelButton->ScreenRect();
            EXPECT_TRUE(inside(own) && inside(cancel)) << UnitTypeName(button->unitType);
            for (const auto& [name, r] : rest)
                EXPECT_FALSE(Overlaps(own, r) || Overlaps(cancel, r)) << UnitTypeName(button->unitType) << " on " << name;
            for (const engine::UiScreenRect& other : placed)
                EXPECT_FALSE(Overlaps(own, other) || Overlaps(cancel, other)) << UnitTypeName(button->unitType);
            placed.push_back(own);
            placed.push_back(cancel);
            // The limit scales with the screen: 7% of the height is about 54 px at 768, 50 px at
            // 720 and 76 px at 1080.
            EXPECT_GE(cancel.Height(), 0.07f * static_cast<float>(c.heightPx)) << "a cancel button a thumb can hit";
        }
        for (const auto& [name, r] : rest)
            EXPECT_TRUE(inside(r)) << name;
        const engine::UiScreenRect done = hud->deselectButton->ScreenRect();
        EXPECT_GE(done.Height(), 0.07f * static_cast<float>(c.heightPx));
        EXPECT_TRUE(inside(done));
        for (const engine::UiScreenRect& r : placed)
            EXPECT_FALSE(Overlaps(done, r)) << "Done clear of the build row";
        // One font size per row: the kinds' names, the stances' labels, the two read-outs.
        auto labelOf = [](const engine::GameObject& object, std::string_view name)
        { return engine::FindWidget<engine::UiText>(object, name); };
        // Labels are compared with the first of their own row only, so the names and the stances
        // may differ in size from each other but not among themselves.
        std::vector<const engine::UiText*> names, stances;
        for (const HudUnitButton* button : hud->unitBuildButtons)
            names.push_back(labelOf(button->Object(), "Name"));
        for (const engine::UiToggle* toggle : {hud->garrisonButton, hud->defendButton, hud->attackButton})
            stances.push_back(labelOf(toggle->Object(), "Label"));
        for (const auto& row : {names, stances})
            for (const engine::UiText* label : row)
            {
                EXPECT_FLOAT_EQ(label->fontSize, row.front()->fontSize);
                EXPECT_FALSE(label->isAutoShrinking) << "a shrunk label would stand out of its row";
            }
        EXPECT_FLOAT_EQ(hud->gold->fontSize, hud->population->fontSize);
        // The fixture is taken down and built anew by hand so the next screen size gets a fresh
        // battle. The last pass ends with SetUp as well, which leaves gtest's own TearDown a
        // complete fixture to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(HudTest, EveryBuildableKindGetsItsButtonInTheFixedOrder)
{
    // The level lists the kinds out of order on purpose, so buttons that simply followed the
    // level's list would fail the left-to-right check below.
    Build(
        "Training",
        [](Level& level) {
            level.friendlyTeam.unitTypes = {UnitType::GIANT, UnitType::ARCHER, UnitType::MINER,
                                            UnitType::ZOVUVAZI};
        },
        TORVANE_FIXTURES_DIR "/team");
    EXPECT_EQ(ShownBuildButtons(*hud), 4);
    // Shown left to right in the fixed order, whatever order the level lists them in.
    const UnitType order[] = {UnitType::MINER, UnitType::ARCHER, UnitType::ZOVUVAZI, UnitType::GIANT};
    for (int i = 1; i < 4; ++i)
        EXPECT_LT(BuildButton(order[i - 1]).ScreenRect().max.x, BuildButton(order[i]).ScreenRect().min.x)
            << i;
    // A kind the level does not allow still has a button, only hidden, while the statue has none
    // at all. Callers of ButtonFor must tell the two apart.
    EXPECT_FALSE(hud->ButtonFor(UnitType::RURIDUZUZE)->Object().IsActiveInHierarchy());
    EXPECT_EQ(hud->ButtonFor(UnitType::STATUE), nullptr);
}

TEST_F(HudTest, TappingABuildButtonQueuesWhenAffordableAndFlashesTheGoldWhenNot)
{
    Build("Training", [](Level& level) { level.friendlyTeam.startingGold = 200; });
    CloseBriefing();
    const int price = Unit::GetUnitData(UnitType::MINER)->GetCost(true);
    // The rest of the test needs a price above 100 and at most 200, so that 200 gold buys exactly
    // one miner. At 150, for example, the first leaves 50 and the second must be refused. If the
    // price is tuned out of that range, these lines say so before anything confusing fails.
    ASSERT_LE(price, 200);
    ASSERT_GT(2 * price, 200);
    // Taken before the order, because a queued unit counts towards the population at once and not
    // only when it leaves the queue: the read-out below is expected one higher straight after the
    // tap.
    const int population = Player().GetPopulation();

    Tap(BuildButton(UnitType::MINER));
    EXPECT_EQ(Player().NumberInBuildQueue(UnitType::MINER), 1);
    EXPECT_EQ(Player().gold, 200 - price);
    EXPECT_EQ(hud->gold->Text(), std::to_string(200 - price)) << "the read-out follows on the next step";
    EXPECT_EQ(hud->population->Text(), std::to_string(population + 1) + "/40");
    EXPECT_NE(hud->goldAnimator->CurrentStateName(), "NotEnough");

    // What is left buys no second one: the button says so before the tap, dimmed, its price in red.
    HudUnitButton& miner = *hud->ButtonFor(UnitType::MINER);
    EXPECT_FALSE(miner.IsShownAffordable());
    EXPECT_TRUE(miner.IsCostShownShort());
    EXPECT_TRUE(miner.dim->IsActiveInHierarchy());
    EXPECT_TRUE(hud->ButtonFor(UnitType::RURIDUZUZE)->IsCostShownShort()) << "same price, same gold";
    // Kept while the price is still shown as too high, to be compared with the colour after the
    // gold has come back.
    const engine::Color shortColor = miner.cost->color;
    Tap(BuildButton(UnitType::MINER));
    EXPECT_EQ(Player().NumberInBuildQueue(UnitType::MINER), 1) << "too dear: nothing more is queued";
    EXPECT_EQ(Player().gold, 200 - price) << "and nothing is spent";
    EXPECT_EQ(hud->goldAnimator->CurrentStateName(), "NotEnough");
    // Only the thing that is missing flashes. The checks on the population and on the other button
    // make sure that a refusal does not shake the whole HUD.
    EXPECT_NE(hud->populationAnimator->CurrentStateName(), "NotEnough");
    EXPECT_EQ(miner.animator->CurrentStateName(), "NotEnough") << "the refused button shakes itself";
    EXPECT_NE(hud->ButtonFor(UnitType::RURIDUZUZE)->animator->CurrentStateName(), "NotEnough");

    // Gold enough again: the button lights up.
    Player().gold += price;
    Frames(1);
    EXPECT_TRUE(miner.IsShownAffordable());
    EXPECT_FALSE(miner.IsCostShownShort());
    EXPECT_FALSE(miner.dim->IsActiveInHierarchy());
    EXPECT_NE(miner.cost->color, shortColor) << "the price back in its own colour";
}

TEST_F(HudTest, AFullArmyFlashesThePopulationReadOut)
{
    Build("Training");
    CloseBriefing();
    // With plenty of gold and the population set to the limit, room is the only reason left for a
    // refusal, so the right read-out has to flash.
    Player().gold = 100000;
    Player().population = GameUI::POPULATION_LIMIT;
    Frames(1);
    // No room in the army: dimmed, but the price is not what is missing.
    const HudUnitButton& miner = *hud->ButtonFor(UnitType::MINER);
    // The two questions differ: being affordable covers gold and room together, while the price
    // marked as short speaks of gold alone. A full army therefore dims the button but leaves the
    // price as it was.
    EXPECT_FALSE(miner.IsShownAffordable());
    EXPECT_FALSE(miner.IsCostShownShort());
    Tap(BuildButton(UnitType::MINER));
    EXPECT_EQ(Player().NumberInBuildQueue(UnitType::MINER), 0);
    EXPECT_EQ(hud->populationAnimator->CurrentStateName(), "NotEnough");
    EXPECT_NE(hud->goldAnimator->CurrentStateName(), "NotEnough");
    EXPECT_EQ(miner.animator->CurrentStateName(), "NotEnough");
}

TEST_F(HudTest, BuildOrdersAreIgnoredUnlessTheGameRunsAtNormalSpeed)
{
    Build("Training");
    CloseBriefing();
    const int gold = Player().gold;
    struct Case
    {
        const char* name;
        float timeScale;
    };
    for (const Case c : {Case{"paused", 0.f}, Case{"slow motion", 0.5f}, Case{"fast", 2.f}})
    {
        engine::Time::SetTimeScale(c.timeScale);
        // The orders are called directly, past the widgets, so it is the HUD's own rule on the
        // time scale that is tested here. The second part below covers the other barrier, the menu
        // that lies over the button.
        hud->BuildMiner();
        hud->BuildRuriduzuze();
        EXPECT_EQ(Player().buildQueue.size(), 0u) << c.name;
        EXPECT_EQ(Player().gold, gold) << c.name;
    }
    // Back to normal speed first, so that the refused tap afterwards is due to the pause menu and
    // not to a scale left over from the cases.
    engine::Time::SetTimeScale(1.f);
    // With the pause menu up, the finger meets the menu's veil, not the button under it.
    hud->pauseMenu->Show(true);
    Frames(1);
    Tap(BuildButton(UnitType::MINER));
    EXPECT_EQ(Player().buildQueue.size(), 0u);
    EXPECT_EQ(Player().gold, gold);
}

TEST_F(HudTest, TwoSpearmenBehindAMinerShowTwoAndAFullGaugeWhileTheMinersGaugeEmpties)
{
    // The unit templates come from the fixtures folder, as this kind is among those the default
    // data may lack. The gold is ample, so the three orders below all go through.
    Build(
        "Training",
        [](Level& level)
        {
            level.friendlyTeam.unitTypes = {UnitType::MINER, UnitType::ZOVUVAZI};
            level.friendlyTeam.startingGold = 5000;
        },
        TORVANE_FIXTURES_DIR "/team");
    CloseBriefing();
    Tap(BuildButton(UnitType::MINER));
    Tap(BuildButton(UnitType::ZOVUVAZI));
    Tap(BuildButton(UnitType::ZOVUVAZI));
    ASSERT_EQ(Player().buildQueue.size(), 3u);

    const HudUnitButton& spearmen = *hud->ButtonFor(UnitType::ZOVUVAZI);
    const HudUnitButton& miners = *hud->ButtonFor(UnitType::MINER);
    EXPECT_EQ(spearmen.queueCount->Text(), "2");
    EXPECT_TRUE(spearmen.queueCount->Object().IsActiveInHierarchy());
    // Only the unit at the front of the queue trains. The gauge shows what is left of its
    // training, so a kind that is waiting stands at full however long it waits.
    EXPECT_FLOAT_EQ(spearmen.buildTimer->FillAmount(), 1.f) << "waiting behind the miner: full";
    EXPECT_TRUE(spearmen.cancelButton->Object().IsActiveInHierarchy());
    EXPECT_EQ(miners.queueCount->Text(), "1");
    const float minerFill = miners.buildTimer->FillAmount();
    EXPECT_LT(minerFill, 1.f);
    Frames(30);
    EXPECT_LT(miners.buildTimer->FillAmount(), minerFill) << "the miner trains: its gauge empties";
    EXPECT_FLOAT_EQ(spearmen.buildTimer->FillAmount(), 1.f);

    // Once the miner is out, its count, gauge and cancel button go; the first spearman trains.
    const float minerSeconds = Player().buildQueue.front().timeRemaining;
    // The division gives the frames still needed and the cast cuts off the fraction. With 4 s left
    // that is 240 frames and 5 more, which make up for the cut and let the first spearman's gauge
    // drop below full.
    Frames(static_cast<int>(minerSeconds / FRAME_SECONDS) + 5);
    EXPECT_FALSE(miners.queueCount->Object().IsActiveInHierarchy());
    EXPECT_FALSE(miners.cancelButton->Object().IsActiveInHierarchy());
    EXPECT_EQ(miners.NumToShow(), 0);
    EXPECT_LT(spearmen.buildTimer->FillAmount(), 1.f);
}

TEST_F(HudTest, TheCancelButtonTakesTheNewestUnitOffTheQueueAndRefundsIt)
{
    Build("Training", [](Level& level) { level.friendlyTeam.startingGold = 1000; });
    CloseBriefing();
    Tap(BuildButton(UnitType::RURIDUZUZE));
    Tap(BuildButton(UnitType::RURIDUZUZE));
    // Read after both purchases, so the difference to the gold after the cancel is the refund
    // alone. It has to be the whole price of one swordsman.
    const int goldAfterBuying = Player().gold;
    const HudUnitButton& swordsmen = *hud->ButtonFor(UnitType::RURIDUZUZE);
    ASSERT_EQ(swordsmen.queueCount->Text(), "2");
    Tap(*swordsmen.cancelButton);
    EXPECT_EQ(Player().NumberInBuildQueue(UnitType::RURIDUZUZE), 1);
    EXPECT_EQ(Player().gold, goldAfterBuying + Unit::GetUnitData(UnitType::RURIDUZUZE)->GetCost(true));
    EXPECT_EQ(swordsmen.queueCount->Text(), "1");
}

TEST_F(HudTest, TappingAStanceToggleChangesTheArmysStance)
{
    Build("Training");
    CloseBriefing();
    ASSERT_EQ(Player().stance, Team::Stance::DEFEND);
    EXPECT_TRUE(hud->defendButton->IsOn()) << "the toggles start on the team's stance";
    struct Case
    {
        engine::UiToggle* toggle;
        Team::Stance stance;
    };
    // Starting from DEFEND, each case differs from the stance before it, so every tap has to cause
    // a change. The list ends on ATTACK, which the repeated tap further down relies on.
    for (const Case c :
         {Case{hud->attackButton, Team::Stance::ATTACK}, Case{hud->garrisonButton, Team::Stance::GARRISON},
          Case{hud->defendButton, Team::Stance::DEFEND}, Case{hud->attackButton, Team::Stance::ATTACK}})
    {
        Tap(*c.toggle);
        EXPECT_EQ(Player().stance, c.stance);
        EXPECT_TRUE(c.toggle->IsOn());
        // The toggles are switches of one group: the three states added up must give 1, so a tap
        // turns the former one off as well.
        EXPECT_EQ(static_cast<int>(hud->attackButton->IsOn()) + hud->defendButton->IsOn() +
                      hud->garrisonButton->IsOn(),
                  1);
    }
    // Tapping the stance already held changes nothing.
    const float stanceChangedAt = Player().timeOfStanceChange;
    Frames(10);
    Tap(*hud->attackButton);
    EXPECT_EQ(Player().stance, Team::Stance::ATTACK);
    EXPECT_EQ(Player().timeOfStanceChange, stanceChangedAt);
}

TEST_F(HudTest, TheBriefingHoldsTheBattleUntilItIsClosed)
{
    Build("Training");
    StartOfGameScroll& briefing = *hud->startOfGameScroll;
    ASSERT_TRUE(briefing.IsShown());
    EXPECT_EQ(briefing.title->Text(), texts.Get("Training_title"));
    EXPECT_EQ(briefing.objective->Text(), texts.Get("Training_to_win"));
    EXPECT_NE(briefing.description->Text().find("miners"), std::string::npos);
    EXPECT_NE(briefing.description->Text().find('\n'), std::string::npos)
        << "a long description is broken into lines";

    // Two seconds of real time pass below. With a time scale of 0 nothing is added to the game
    // clock, so the comparison can be exact although the value is a double.
    const double gameTime = engine::Time::GameTime();
    Frames(120);
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    EXPECT_EQ(engine::Time::GameTime(), gameTime);
    EXPECT_FALSE(gameUI->hasStarted);
    EXPECT_EQ(Player().units.size(), 1u) << "only the statue before the start";
    // The build buttons under the briefing's veil cannot be reached.
    Tap(BuildButton(UnitType::MINER));
    EXPECT_TRUE(Player().buildQueue.empty());

    Tap(*briefing.closeButton);
    EXPECT_FALSE(briefing.IsShown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_TRUE(gameUI->hasStarted);
    // The starting units join only when the briefing closes: before that the team holds the statue
    // alone, afterwards the statue and the level's list.
    EXPECT_EQ(Player().units.size(), 1u + gameUI->level->friendlyTeam.startingUnits.size());
    EXPECT_GT(engine::Time::GameTime(), gameTime);
}

TEST_F(HudTest, ThePauseMenuStopsGameTimeAndClosingItResumesAtNormalSpeed)
{
    Build("Training");
    CloseBriefing();
    // The same key opens and closes the menu. Both ways of pausing, key and button, are tried,
    // because each has to stop the clock and start it again.
    PressKey(engine::Key::ESCAPE);
    ASSERT_TRUE(hud->pauseMenu->IsShown());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    const double pausedAt = engine::Time::GameTime();
    Frames(60);
    EXPECT_EQ(engine::Time::GameTime(), pausedAt);
    EXPECT_TRUE(hud->pauseMenu->campaignMenu->IsActiveInHierarchy()) << "a campaign level shows its section";

    PressKey(engine::Key::ESCAPE);
    EXPECT_FALSE(hud->pauseMenu->IsShown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    Frames(10);
    EXPECT_GT(engine::Time::GameTime(), pausedAt);

    // The pause button opens it, the resume button closes it.
    Tap(*hud->pauseButton);
    ASSERT_TRUE(hud->pauseMenu->IsShown());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    Tap(*hud->pauseMenu->resumeButton);
    EXPECT_FALSE(hud->pauseMenu->IsShown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(HudTest, QuitFromThePauseMenuStopsTheBattleAndGoesBackToTheMenus)
{
    // An empty scene under this name gives the loader somewhere to go without building the real
    // menus.
    engine::SceneManager::Register("MainMenu", [] {});
    Build("Training");
    CloseBriefing();
    Tap(*hud->pauseButton);
    Tap(*hud->pauseMenu->quitButton);
    ASSERT_TRUE(LoadingScreen::IsLoading());
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation()->sceneName, "MainMenu");
    EXPECT_FALSE(gameUI->backgroundMusic->IsPlaying());
    // The load is begun within the tap but carried out over later frames, so the active scene is
    // looked at only after half a second.
    Frames(30);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(HudTest, ClosingThePauseMenuOverTheBriefingKeepsTheBattleHeld)
{
    Build("Training");
    PressKey(engine::Key::ESCAPE);
    ASSERT_TRUE(hud->pauseMenu->IsShown());
    PressKey(engine::Key::ESCAPE);
    EXPECT_FALSE(hud->pauseMenu->IsShown());
    // Two things hold the clock here, the briefing and the pause menu. Closing the menu must not
    // simply set the scale to 1, or the battle would run behind a briefing nobody has closed.
    EXPECT_EQ(engine::Time::TimeScale(), 0.f) << "the briefing is still up";
    EXPECT_FALSE(gameUI->hasStarted);
    CloseBriefing();
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(HudTest, ATournamentRoundSkipsTheBriefingAndItsPauseMenuHasNoRestart)
{
    const int slot = CampaignData::saveSlotIndex;
    // The save slot is global and marks the battle as a tournament round while it is being set up.
    // It is put back right after Build, so the missing restart button later on has to come from
    // what set-up kept, not from the slot.
    CampaignData::saveSlotIndex = CampaignData::TOURNAMENT_SAVE_SLOT;
    Build("Training");
    CampaignData::saveSlotIndex = slot;
    EXPECT_FALSE(hud->startOfGameScroll->IsShown());
    Frames(5); // the round starts itself after a moment of real time
    EXPECT_TRUE(gameUI->hasStarted);
    Tap(*hud->pauseButton);
    ASSERT_TRUE(hud->pauseMenu->IsShown());
    EXPECT_FALSE(hud->pauseMenu->restartButton->Object().IsActiveInHierarchy());
    EXPECT_TRUE(hud->pauseMenu->resumeButton->Object().IsActiveInHierarchy());
}

TEST_F(HudTest, ThePauseMenusSwitchesKeepTheSoundSettingsAndMoveTheMixer)
{
    Build("Training");
    CloseBriefing();
    Tap(*hud->pauseButton);
    PauseMenuUI& menu = *hud->pauseMenu;
    ASSERT_TRUE(menu.toggleMusic->IsOn()) << "shows the saved setting: on by default";
    EXPECT_TRUE(menu.restartButton->Object().IsActiveInHierarchy()) << "a campaign level can be restarted";
    Tap(*menu.toggleMusic);
    EXPECT_FALSE(SoundSettingsData::IsMusicEnabled());
    EXPECT_EQ(settings.values["isMusicEnabled"], 0);
    // The mixer has a snapshot for each mix of the two switches: music off alone gives this one,
    // both off the one below, and both on the one at the end of the test.
    EXPECT_EQ(engine::AudioMixer::Main().CurrentSnapshotName(), "EffectsWithNoMusic");
    Tap(*menu.toggleSound);
    EXPECT_FALSE(SoundSettingsData::IsSoundEnabled());
    EXPECT_EQ(engine::AudioMixer::Main().CurrentSnapshotName(), "NoMusicNoEffects");

    // Shown again, the switches read the saved settings.
    Tap(*menu.resumeButton);
    // The setting is changed while the menu is closed, so a menu that kept its old toggle state
    // would show music as off when it opens again.
    SoundSettingsData::SetMusicEnabled(true);
    Tap(*hud->pauseButton);
    EXPECT_TRUE(menu.toggleMusic->IsOn());
    EXPECT_FALSE(menu.toggleSound->IsOn());
    // Music goes off and on again and sound goes on, so both end up on. Going through the taps
    // makes the mixer follow, which the last check reads.
    Tap(*menu.toggleMusic);
    Tap(*menu.toggleMusic);
    Tap(*menu.toggleSound);
    EXPECT_EQ(engine::AudioMixer::Main().CurrentSnapshotName(), "MusicWithEffects");
}

TEST_F(HudTest, AWinShowsTheWinScreenWithTimeAndMessageAndContinueLeavesTheBattle)
{
    engine::SceneManager::Register("Armory", [] {});
    Build("Training");
    CloseBriefing();
    Frames(65 * 60); // a minute and five seconds of play
    gameUI->Win();
    // The result appears 4 s, or 240 frames, after the win. These 180 frames and the 5 of the tap
    // and key below make 185, still too early; the 90 that follow bring it to 275, safely past.
    Frames(3 * 60);
    // Once the battle is decided neither the pause button nor the back key opens the menu.
    Tap(*hud->pauseButton);
    PressKey(engine::Key::ESCAPE);
    EXPECT_FALSE(hud->pauseMenu->IsShown());
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    EXPECT_FALSE(hud->winScreen->Object().IsActiveInHierarchy()) << "the result waits 4 s";
    Frames(90);
    ASSERT_TRUE(hud->winScreen->Object().IsActiveInHierarchy());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    EXPECT_FALSE(hud->gold->Object().IsActiveInHierarchy()) << "the rest of the HUD is hidden";
    EXPECT_FALSE(hud->pauseButton->Object().IsActiveInHierarchy());
    EXPECT_EQ(hud->winScreen->winMessageText->Text(), texts.Get("Training_win"));
    EXPECT_FALSE(hud->winScreen->opponentPortrait->IsActiveSelf()) << "no opponent, no portrait";
    // The clock keeps running until the screen comes up, so 65 s and 4 s give 69 s, shown as
    // 01:09. The few extra frames of the briefing's tap stay below a full second.
    EXPECT_EQ(hud->winScreen->timeText->Text(), "01:09") << "65 s of play and the 4 s before the result";
    // The back key no longer opens the pause menu once there is a winner.
    PressKey(engine::Key::ESCAPE);
    EXPECT_FALSE(hud->pauseMenu->IsShown());

    Tap(*hud->winScreen->continueButton);
    ASSERT_TRUE(LoadingScreen::IsLoading());
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation()->sceneName, "Armory") << "a won campaign battle";
}

TEST_F(HudTest, ATournamentWinShowsTheBeatenOpponentsPortraitBesideItsLastWord)
{
    const std::shared_ptr<const Personality> biker = TournamentData::GetPersonality(Personality::Type::BIKER);
    ASSERT_NE(biker, nullptr);
    // The opponent is handed over through a global that has to be set before Build. It is let go
    // only after the result screen is up, together with the save slot.
    GameUI::personalityToLoad = biker;
    const int slot = CampaignData::saveSlotIndex;
    CampaignData::saveSlotIndex = CampaignData::TOURNAMENT_SAVE_SLOT;
    Build("Tournament/Meadow");
    Frames(5); // the round starts itself
    gameUI->Win();
    Frames(5 * 60);
    CampaignData::saveSlotIndex = slot;
    GameUI::personalityToLoad.reset();
    ASSERT_TRUE(hud->winScreen->Object().IsActiveInHierarchy());
    const WinMenu& win = *hud->winScreen;
    // The opponent has several last words and any one of them may be chosen, so the text is looked
    // up in the list and not compared with a fixed line.
    EXPECT_NE(std::find(biker->aiLost.begin(), biker->aiLost.end(), win.winMessageText->Text()), biker->aiLost.end())
        << win.winMessageText->Text();
    ASSERT_TRUE(win.opponentPortrait->IsActiveInHierarchy());
    std::vector<std::string> shown;
    // The portrait holds one child for each face. Comparing the whole list of active names proves
    // that the right face is on and that no other is.
    for (const engine::GameObject* child : win.opponentPortrait->Children())
        if (child->IsActiveSelf())
            shown.push_back(child->Name());
    EXPECT_EQ(shown, std::vector<std::string>{"biker"});
    const engine::UiScreenRect portrait = engine::UiRect::ScreenRectOf(*win.opponentPortrait);
    const engine::UiScreenRect message = engine::UiRect::ScreenRectOf(win.winMessageText->Object());
    EXPECT_GT(portrait.Width(), 40.f);
    EXPECT_GT(message.min.x, portrait.max.x) << "the line starts past the portrait";
    const engine::UiScreenRect panel = engine::UiRect::ScreenRectOf(*engine::FindWidgetObject(win.Object(), "Panel"));
    EXPECT_LT(message.max.x, panel.max.x);
    // A won round is not played again (restarting a round leaves the tournament): continue alone.
    EXPECT_FALSE(win.restartButton->Object().IsActiveInHierarchy());
    // With the restart button gone, the one left over has to move to the middle of the panel,
    // within a pixel.
    EXPECT_NEAR(win.continueButton->ScreenRect().Center().x, panel.Center().x, 1.f);
    // The tournament data is shared by the whole program, so it goes back to its starting state
    // for the tests that follow.
    TournamentData::ResetToProgramStart();
}

TEST_F(HudTest, NoTapSelectsAUnitWhileAScreenIsUpOrOnceTheBattleIsDecided)
{
    Build("Training");
    // The fixture does not create the object that handles selection, so this test adds one. The
    // other tests run without it and their taps on the field select nobody.
    auto* selection = engine::GameObject::Create("UserInterface")->AddComponent<UserInterface>();
    CloseBriefing();
    Frames(30);
    Unit* swordsman = nullptr;
    for (Unit* unit : Player().units)
        if (unit->type == UnitType::RURIDUZUZE)
            swordsman = unit;
    ASSERT_NE(swordsman, nullptr);
    auto tapOnIt = [&]
    {
        // The point is worked out anew for each tap, since the soldier and the view may have
        // moved. It aims 0.9 units above his position to land on the body.
        const engine::Vec2 at = camera->WorldToScreen(swordsman->Position().XY() + engine::Vec2{0.f, 0.9f});
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(2, engine::TouchAction::DOWN, at);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(2, engine::TouchAction::UP, at);
        engine::FrameLoop::RunFrame(FRAME_SECONDS); // looked at right away: a selection of one frame counts
    };
    tapOnIt();
    // This first tap is the control: it shows that the aim and the selection work, so the nulls
    // below mean that the tap was refused and not that it missed.
    ASSERT_EQ(selection->unitSelected, swordsman) << "a tap on the field takes a soldier over";
    selection->DeselectUnit();
    Frames(60);

    Tap(*hud->pauseButton);
    tapOnIt();
    EXPECT_EQ(selection->unitSelected, nullptr) << "under the pause menu";
    // Resume's press goes down while the clock stands still and lifts once it runs again.
    Tap(*hud->pauseMenu->resumeButton);
    EXPECT_EQ(selection->unitSelected, nullptr) << "the release of Resume";

    gameUI->Win();
    // Between the win and the result screen no menu covers the field and the clock still runs, so
    // the refusal here has to come from the battle being decided.
    tapOnIt();
    EXPECT_EQ(selection->unitSelected, nullptr) << "in the seconds before the result";
    Frames(5 * 60);
    ASSERT_TRUE(hud->winScreen->Object().IsActiveInHierarchy());
    tapOnIt();
    EXPECT_EQ(selection->unitSelected, nullptr) << "on the win screen";
}

TEST_F(HudTest, TheUnlockCardsComeOneByOneOverTheStoppedBattleAndTheLastOneLeavesIt)
{
    engine::SceneManager::Register("Armory", [] {});
    Build("Training");
    CloseBriefing();
    gameUI->Win();
    Frames(5 * 60);
    // Two unlocks are put in line, so the test can see both the step from one card to the next and
    // the end after the last. The menu is then opened directly, not by the battle's own flow.
    UnitUnlocked::AddUnitToUnlock(UnitUnlocked::UnitType::ARCHER);
    UnitUnlocked::AddUnitToUnlock(UnitUnlocked::UnitType::CASTLE_ARCHER);
    screens.ShowUnitUnlockedMenu();
    ASSERT_NE(hud->unitUnlockedMenu, nullptr);
    engine::GameObject& cards = *hud->unitUnlockedMenu;
    auto* unlocked = cards.GetComponent<UnitUnlocked>();
    ASSERT_NE(unlocked, nullptr);
    EXPECT_FALSE(hud->winScreen->Object().IsActiveInHierarchy()) << "in place of the win screen";
    EXPECT_TRUE(engine::FindWidgetObject(cards, "UnlockedArcherStuff")->IsActiveSelf());
    EXPECT_FALSE(engine::FindWidgetObject(cards, "UnlockedCastleArcherStuff")->IsActiveSelf());
    ASSERT_TRUE(unlocked->lock->IsActiveSelf());
    // That is 190 frames, a little over 3 s. The time scale is 0 all along, so an animation driven
    // by game time would leave the lock closed.
    Frames(3 * 60 + 10);
    EXPECT_FALSE(unlocked->lock->IsActiveSelf()) << "the lock opens in real time, the battle's clock stopped";
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);

    Tap(*unlocked->continueButton);
    EXPECT_TRUE(engine::FindWidgetObject(cards, "UnlockedCastleArcherStuff")->IsActiveSelf());
    EXPECT_FALSE(engine::FindWidgetObject(cards, "UnlockedArcherStuff")->IsActiveSelf());
    EXPECT_TRUE(unlocked->lock->IsActiveSelf()) << "each card opens its own lock";
    EXPECT_FALSE(LoadingScreen::IsLoading());
    // The first card was passed with its button and the last one with this key, so both ways of
    // going on are covered. Only the last may start the load.
    PressKey(engine::Key::ESCAPE); // the back key continues too
    EXPECT_FALSE(cards.IsActiveSelf());
    ASSERT_TRUE(LoadingScreen::IsLoading()) << "the last card leaves the battle";
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation()->sceneName, "Armory");
}

TEST_F(HudTest, ALossShowsTheDefeatScreenAndRetryPlaysTheSameLevel)
{
    Build("Level2");
    CloseBriefing();
    // The pause menu open when the result arrives goes with the rest of the HUD; the clock stays stopped.
    Tap(*hud->pauseButton);
    ASSERT_TRUE(hud->pauseMenu->IsShown());
    gameUI->Lose();
    // Called by hand to bring the result at once instead of waiting for it. The pause menu has
    // stopped the clock, so waiting in game time would not get there.
    gameUI->DelayedLose();
    Frames(1);
    ASSERT_TRUE(hud->defeatScreen->Object().IsActiveInHierarchy());
    EXPECT_FALSE(hud->pauseMenu->IsShown());
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    // Only a handful of frames have run since the briefing closed, less than one second, so the
    // time reads zero.
    EXPECT_EQ(hud->defeatScreen->timeText->Text(), "00:00");
    Tap(*hud->defeatScreen->retryButton);
    EXPECT_EQ(GameUI::levelToLoad, "Level2");
    // The retry has to start the clock again, as the defeat screen had stopped it and the new
    // battle would otherwise stand still.
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
}

TEST_F(HudTest, ControlSetsAreShownOneAtATimeByKind)
{
    std::map<std::string, engine::GameObject*> sets;
    // The sets are stand-alone objects found by name, so they have to exist before Build runs;
    // set-up then hides them.
    for (std::string_view name : Hud::CONTROL_SET_NAMES)
        sets[std::string(name)] = engine::GameObject::Create(name);
    Build("Training");
    for (const auto& [name, set] : sets)
        EXPECT_FALSE(set->IsActiveSelf()) << name << " hidden at set-up";
    struct Case
    {
        UnitType kind;
        const char* set;
    };
    // The last two kinds share one set, so the kind alone does not name its controls. Going from
    // one to the other also checks that the shared set stays shown.
    const Case cases[] = {
        {UnitType::ARCHER, "ArcherControls"},         {UnitType::ZOVUVAZI, "ZovuvaziControls"},
        {UnitType::ZAVAZEZO, "ZavazezoControls"},     {UnitType::MINER, "MinerControls"},
        {UnitType::RURIDUZUZE, "RuriduzuzeControls"}, {UnitType::GIANT, "RuriduzuzeControls"}};
    for (const Case& c : cases)
    {
        hud->ActivateUnitControls(c.kind);
        EXPECT_EQ(hud->currentControls, sets[c.set]);
        // Each set is compared in both directions, shown if it is the wanted one and hidden if
        // not, so a set left on from the case before is caught.
        for (const auto& [name, set] : sets)
            EXPECT_EQ(set->IsActiveSelf(), name == c.set) << name << " for " << c.set;
    }
    hud->HideUnitControls();
    EXPECT_EQ(hud->currentControls, nullptr);
    for (const auto& [name, set] : sets)
        EXPECT_FALSE(set->IsActiveSelf()) << name;
}

namespace
{
/// The player's selection as a test sets it; the sounds played, by name.
class SelectionServices final : public BattleServices
{
public:
    Unit* PlayerUnit() const override { return playerUnit; }
    void PlaySound(std::string_view sound, engine::Vec3, float, int, MIXER_GROUP, bool) override
    {
        // Only the name is kept; position, volume and the rest are ignored. The order of the list
        // is the order of playing, and CountSound counts repeats.
        sounds.emplace_back(sound);
    }
    int CountSound(std::string_view sound) const
    {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }
    Unit* playerUnit = nullptr;
    std::vector<std::string> sounds;
};
} // namespace

TEST_F(HudTest, TheControlledUnitsPanelComesAndGoesWithTheSelection)
{
    SelectionServices selection;
    // The local services replace the fixture's before Build, so the HUD asks them for the
    // controlled unit from its first frame. They die when the test body ends, before TearDown,
    // which is why the fixture's own are put back in the last line.
    SetBattleServices(&selection);
    Build("Training");
    CloseBriefing();
    ASSERT_FALSE(hud->selectedUnit->IsActiveInHierarchy());
    Unit* swordsman = nullptr;
    for (Unit* unit : Player().units)
        if (unit->type == UnitType::RURIDUZUZE)
            swordsman = unit;
    ASSERT_NE(swordsman, nullptr);
    selection.playerUnit = swordsman;
    // The HUD is not told about the selection; it looks it up as it steps. One frame is therefore
    // enough, and also needed, for the panel to follow.
    Frames(1);
    EXPECT_TRUE(hud->selectedUnit->IsActiveInHierarchy());
    EXPECT_TRUE(hud->deselectButton->Object().IsActiveInHierarchy());
    EXPECT_EQ(hud->selectedUnitName->Text(), texts.Get("unit_ruriduzuze"));
    selection.playerUnit = nullptr;
    Frames(1);
    EXPECT_FALSE(hud->selectedUnit->IsActiveInHierarchy());
    SetBattleServices(&services);
}

TEST_F(HudTest, TheTipShowsItsTextAndTheArrowPointsAtTheToggleForASecond)
{
    Build("Training");
    CloseBriefing();
    screens.ShowTutorialMessage("tip_attack");
    EXPECT_TRUE(hud->tutorialMessage->IsActiveInHierarchy());
    EXPECT_EQ(hud->tutorialMessageText->Text(), texts.Get("tip_attack"));
    screens.PointTutorialArrowAt("attack");
    TutorialArrow& arrow = *hud->tutorialArrow;
    ASSERT_TRUE(arrow.Object().IsActiveInHierarchy());
    // Its tip stands a world unit and a half short of the toggle, on the line from the screen's middle.
    const engine::UiScreenRect target = hud->attackButton->ScreenRect();
    const engine::UiScreenRect shown = arrow.rectTransform->ScreenRect();
    const engine::Vec2 gap = target.Center() - shown.Center();
    // The arrow turns about its centre, so half its length lies between centre and tip. With the
    // centre 250 px from the toggle's middle and a length of 200 px, the tip would be 150 px away.
    const float tipGapPx = gap.Length() - shown.Size().x / 2.f;
    EXPECT_NEAR(tipGapPx, 1.5f * camera->PixelsPerUnit(), 2.f);
    EXPECT_LT(shown.Center().x, 640.f);
    EXPECT_NEAR(arrow.AngleDegrees(), std::atan2(gap.y, gap.x) * 180.f / 3.14159265f, 1.f);
    Frames(30);
    EXPECT_TRUE(arrow.Object().IsActiveInHierarchy());
    // The first 30 frames are half a second, with the arrow still up. These 40 bring the total to
    // about 1.17 s, past the second it is meant to last.
    Frames(40);
    EXPECT_FALSE(arrow.Object().IsActiveInHierarchy()) << "gone after its second";
    screens.HideTutorialMessage();
    EXPECT_FALSE(hud->tutorialMessage->IsActiveInHierarchy());
}

TEST_F(HudTest, StatueHealthBarsStayBelowTheHudsBand)
{
    struct Case
    {
        const char* what;
        float bandPoints; // height of the HUD's boundary band, design points; 0: as authored
        bool isLowered;
    };
    const Case cases[] = {{"the authored HUD leaves the bars where they stand", 0.f, false},
                          {"a band reaching below the statues' heads", 460.f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Build("Training",
              [&](Level&)
              {
                  // Changing the band here works because Build creates the HUD before it calls the
                  // edit. The battle is set up afterwards, and the statues' bars are placed by the
                  // band as it is then.
                  if (c.bandPoints > 0.f)
                      hud->hudBoundary->sizeDelta.y = c.bandPoints;
              });
        float boundaryY = 0.f;
        ASSERT_TRUE(gameUI->HudBoundaryWorldY(boundaryY));
        for (const Statue* statue : {gameUI->friendlyStatue, gameUI->enemyStatue})
        {
            const float barY = statue->GetHealthBar()->Object().GetTransform().Position().y;
            EXPECT_LE(barY, boundaryY + 1e-3f);
            // A lowered bar must sit on the boundary itself, while an untouched one must keep more
            // than 0.2 units of distance. Without the second check, a HUD that always pulled the
            // bars down would pass.
            if (c.isLowered)
                EXPECT_NEAR(barY, boundaryY, 1e-3f);
            else
                EXPECT_LT(barY, boundaryY - 0.2f) << "clear of the band";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(HudTest, TheStatuesIncomePopUpRisesNoHigherThanTheStanceColumnsLowerEdge)
{
    for (const engine::Vec2 size : {engine::Vec2{1024.f, 768.f}, engine::Vec2{2520.f, 1080.f}})
    {
        SCOPED_TRACE(fmt::format("{}x{}", size.x, size.y));
        camera->SetScreenSizePx(static_cast<int>(size.x), static_cast<int>(size.y));
        Build("Training");
        CloseBriefing();
        // The player's statue pays every 5 s, its pop-up a little right of its middle; the view starts
        // on it.
        const float popUpX = gameUI->friendlyStatue->BoxBoundsFromTransform().Center().x + 0.3f;
        HealthTick* amount = nullptr;
        std::vector<engine::GameObject*> effects;
        // Seven seconds are more than one payment interval, so an income pop-up has to appear in
        // that time. The loop stops at the first one, which makes the frames counted afterwards
        // start at its birth.
        for (int frame = 0; frame < 7 * 60 && !amount; ++frame)
        {
            Frames(1);
            effects.clear();
            engine::GameObject::FindAllWithTag("Effect", effects);
            for (engine::GameObject* effect : effects)
                if (std::fabs(effect->GetTransform().Position().x - popUpX) < 0.01f)
                    if (HealthTick* tick = effect->GetComponentInChildren<HealthTick>();
                        tick && tick->text.View().starts_with("+"))
                        amount = tick;
        }
        ASSERT_NE(amount, nullptr) << "no income pop-up over the statue";
        Frames(57); // to the top of its rise, where it holds
        // Screen y grows downwards, so the top of the text is its middle minus half the font size
        // and the outline. Those are in points of a 720 high design: the factor is about 1.07 at a
        // height of 768 and 1.5 at 1080.
        const float textTopPx = camera->WorldToScreen(amount->ObjectTransform().Position().XY()).y -
                                (amount->text.fontSize * 0.5f + amount->outlineSize) * size.y / 720.f;
        const engine::UiScreenRect stances = engine::UiRect::ScreenRectOf(*engine::FindWidgetObject(hud->Object(), "Stances"));
        EXPECT_GE(textTopPx, stances.max.y - 1.f);
        EXPECT_LT(camera->WorldToScreen(amount->ObjectTransform().Position().XY()).y,
                  camera->WorldToScreen(gameUI->friendlyStatue->Position().XY()).y)
            << "still over the statue";
        TearDown();
        SetUp();
    }
}

TEST_F(HudTest, TheMapStripShowsBothStatuesHealthBothArmiesAndTheViewAndATapMovesTheViewThere)
{
    Build("Training");
    CloseBriefing();
    Frames(5);
    BattleMap& map = *hud->battleMap;
    // Gather fills the same picture again on each call, so the values read after a change need a
    // new call first.
    BattleMap::Picture picture;
    map.Gather(picture);
    ASSERT_TRUE(picture.hasBattle);
    const auto& [ours, theirs] = picture.statues;
    ASSERT_TRUE(ours.isShown && theirs.isShown);
    EXPECT_LT(ours.xPx, theirs.xPx) << "the player's statue at the left end";
    EXPECT_FLOAT_EQ(ours.healthFraction, 1.f);
    gameUI->enemyStatue->health = gameUI->enemyStatue->maxHealth * 0.25f;
    map.Gather(picture);
    EXPECT_NEAR(picture.statues[1].healthFraction, 0.25f, 1e-4f);
    // One dot per soldier and miner of each side (statues are drawn as statues), each at its side.
    int friendlyDots = 0, enemyDots = 0;
    for (int i = 0; i < picture.dotCount; ++i)
    {
        const BattleMap::Dot& dot = picture.dots[static_cast<std::size_t>(i)];
        (dot.isFriendly ? friendlyDots : enemyDots) += 1;
        EXPECT_GE(dot.centerPx.x, picture.fieldMinPx);
        EXPECT_LE(dot.centerPx.x, picture.fieldMaxPx);
        EXPECT_GE(dot.centerPx.y, picture.bandTopPx);
        EXPECT_LE(dot.centerPx.y, picture.bandBottomPx);
    }
    // The team's list includes its statue, which the strip draws in another way, hence one dot
    // less than there are units.
    EXPECT_EQ(friendlyDots, static_cast<int>(Player().units.size()) - 1);
    EXPECT_EQ(enemyDots, static_cast<int>(gameUI->enemyTeam->units.size()) - 1);
    // The view starts at the player's end, its frame as wide as the screen's share of the field.
    const float fieldWidth = gameUI->FieldRightX() - gameUI->FieldLeftX();
    EXPECT_NEAR(picture.viewMinPx, picture.fieldMinPx, 1.f);
    // Both sides are shares of the whole, one in strip pixels and one in world units, so the check
    // holds for any width of the strip.
    EXPECT_NEAR((picture.viewMaxPx - picture.viewMinPx) / (picture.fieldMaxPx - picture.fieldMinPx),
                GameUI::ScreenWidth() / fieldWidth, 0.01f);

    // A tap three quarters along the strip brings that part of the field into the middle of the view.
    const engine::UiScreenRect strip = map.ScreenRect();
    const engine::Vec2 at{strip.min.x + strip.Width() * 0.75f, strip.Center().y};
    // The camera cannot leave its bounds, so near the ends the tapped spot does not reach the
    // middle of the screen. The expected position is held to the same bounds, and worked out
    // before the touch moves the view.
    const float wanted = std::clamp(map.WorldXAt(at.x), gameUI->cameraBounds.min.x, gameUI->cameraBounds.max.x);
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(1, engine::TouchAction::DOWN, at);
    engine::FrameLoop::RunFrame(FRAME_SECONDS);
    // The view jumps on the press already; no release is needed.
    EXPECT_NEAR(camera->Position().x, wanted, 0.05f);
    // Sliding the finger back slides the view with it; nothing under the strip is touched.
    for (int i = 1; i <= 10; ++i)
    {
        input.BeginFrame(FRAME_SECONDS);
        // Ten steps of 4% move the finger back by 40% of the strip, from 75% to 35% of its width.
        // The release comes at that same point and must not move the view any further.
        input.OnTouch(1, engine::TouchAction::MOVE, at - engine::Vec2{strip.Width() * 0.04f * static_cast<float>(i), 0.f});
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
    }
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(1, engine::TouchAction::UP, at - engine::Vec2{strip.Width() * 0.4f, 0.f});
    engine::FrameLoop::RunFrame(FRAME_SECONDS);
    EXPECT_NEAR(camera->Position().x,
                std::clamp(map.WorldXAt(at.x - strip.Width() * 0.4f), gameUI->cameraBounds.min.x,
                           gameUI->cameraBounds.max.x),
                0.05f);
    map.Gather(picture);
    EXPECT_NEAR((picture.viewMinPx + picture.viewMaxPx) / 2.f, at.x - strip.Width() * 0.4f, strip.Width() * 0.01f);
}

TEST_F(HudTest, TheMapStripLeavesOutHiddenStatues)
{
    Build("LastManStanding");
    CloseBriefing();
    BattleMap::Picture picture;
    hud->battleMap->Gather(picture);
    // In this level neither statue is shown on the strip, yet the dots must still be there:
    // leaving out the statues must not leave out the armies.
    EXPECT_FALSE(picture.statues[0].isShown);
    EXPECT_FALSE(picture.statues[1].isShown);
    EXPECT_GT(picture.dotCount, 0);
}

TEST_F(HudTest, AControlledUnitsDeathIsToldAndLettingGoOfALiveOneIsNot)
{
    SelectionServices selection;
    SetBattleServices(&selection);
    Build("Training");
    CloseBriefing();
    Unit* swordsman = nullptr;
    for (Unit* unit : Player().units)
        if (unit->type == UnitType::RURIDUZUZE)
            swordsman = unit;
    ASSERT_NE(swordsman, nullptr);
    // Let go alive: no cue.
    selection.playerUnit = swordsman;
    // The HUD needs a frame with the unit selected before the selection is dropped, or it would
    // not know that somebody had been under control.
    Frames(1);
    selection.playerUnit = nullptr;
    Frames(1);
    EXPECT_FALSE(hud->controlLost->IsActiveInHierarchy());
    // Taken again and felled: the cue names the kind, with its sound, and goes after two seconds.
    selection.playerUnit = swordsman;
    Frames(1);
    // In both halves of the test the selection falls back to null; the only difference is that
    // here the unit has died first. That difference decides whether the cue is shown.
    swordsman->Kill(false, 1, false);
    selection.playerUnit = nullptr;
    Frames(1);
    ASSERT_TRUE(hud->controlLost->IsActiveInHierarchy());
    EXPECT_EQ(hud->controlLostText->Text(), texts.Format("hud_control_lost", texts.Get("unit_ruriduzuze")));
    // The line above would also hold if both sides were formatted wrongly in the same way. The
    // written-out sentence makes sure that the name really gets into the text.
    EXPECT_EQ(hud->controlLostText->Text(), "Your Ruriduzuze has fallen");
    EXPECT_EQ(selection.CountSound("Eliminate"), 1);
    EXPECT_FALSE(hud->selectedUnit->IsActiveInHierarchy());
    // This is 2.5 s, enough for the two seconds the cue stays up.
    Frames(150);
    EXPECT_FALSE(hud->controlLost->IsActiveInHierarchy());
    SetBattleServices(&services);
}

TEST_F(HudTest, DraggingTheFieldMovesTheCameraAcrossIt)
{
    Build("Training");
    CloseBriefing();
    const float startX = camera->Position().x;
    EXPECT_NEAR(startX, gameUI->cameraBounds.min.x, 1e-3f) << "the view starts at the friendly end";
    // A finger drags the field to the left over empty sky: the view moves right.
    const engine::Vec2 from{900.f, 400.f};
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(1, engine::TouchAction::DOWN, from);
    engine::FrameLoop::RunFrame(FRAME_SECONDS);
    // The finger moves in ten steps of 40 px, 400 px in all, from x 900 to 500, as a real drag
    // would. A single jump would not show that the view follows along the way.
    for (int i = 1; i <= 10; ++i)
    {
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(1, engine::TouchAction::MOVE, from - engine::Vec2{40.f * static_cast<float>(i), 0.f});
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
    }
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(1, engine::TouchAction::UP, from - engine::Vec2{400.f, 0.f});
    engine::FrameLoop::RunFrame(FRAME_SECONDS);
    EXPECT_GT(camera->Position().x, startX + 2.f);
    // One unit of slack is allowed beyond the bound, since the check looks right after the
    // release.
    EXPECT_LE(camera->Position().x, gameUI->cameraBounds.max.x + 1.f);
}

TEST_F(HudTest, FramesOfABattleWithTheHudAllocateNothingOnceWarm)
{
    Build("Training", [](Level& level) { level.friendlyTeam.startingGold = 5000; });
    CloseBriefing();
    for (int i = 0; i < 3; ++i)
        Tap(BuildButton(UnitType::RURIDUZUZE));
    // These two seconds also let buffers grow to their working size. What they allocate does not
    // count, as the counter starts only after them.
    Frames(120); // read-outs, counts and gauges change every step
    // Nothing but the frames may stand between Start and Stop, because an allocation by the test
    // itself would be counted too.
    alloc_counter::Start();
    Frames(60);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
}

TEST(HudLayout, ALayoutWithoutAPieceIsRefusedNamingIt)
{
    // This test stands outside the fixture, because it wants no battle and no HUD that works. It
    // therefore registers the behaviours it needs and resets the frame loop and data folder
    // itself, before and after.
    engine::FrameLoop::Reset();
    engine::RegisterPlatformBehaviours();
    engine::RegisterUiBehaviours();
    engine::Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/hud");
    // Created before the first attempt, so it catches the messages. The log has to name both the
    // missing piece and the layout, which is what somebody editing a layout needs to find the
    // mistake.
    LogCapture log;
    EXPECT_EQ(Hud::Create("Layouts/HudWithoutPauseMenu"), nullptr);
    EXPECT_TRUE(log.Has("PauseMenu"));
    EXPECT_TRUE(log.Has("HudWithoutPauseMenu"));
    // A refused HUD must not stay registered as the current one, or later code would work with a
    // half-built object.
    EXPECT_EQ(Hud::instance, nullptr);
    EXPECT_EQ(Hud::Create("Layouts/NoSuchLayout"), nullptr);
    EXPECT_TRUE(log.Has("Layouts/NoSuchLayout"));
    engine::FrameLoop::Reset();
    engine::Assets::SetDataFolder("");
}

