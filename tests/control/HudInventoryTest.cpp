// The battle's item bar through the front door: a headless battle of Training with the HUD built from
// its layout, the player's items in an in-memory store, fingers on the platform's input (scripted
// input for the taps), and the cards, the team and the inventory read back.

#include "control/HudInventory.h"

#include "../battle/BattleTestSupport.h"
#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "campaign/CampaignData.h"
#include "control/BattleHudScreens.h"
#include "control/Hud.h"
#include "control/HudUnitButton.h"
#include "control/PauseMenuUI.h"
#include "control/StartOfGameScroll.h"
#include "economy/ShopUI.h"
#include "EngineFixture.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/data/Templates.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/draw/Camera.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "units/Spell.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>

using Item = ShopData::Item;

namespace
{

// Builds a battle of Training with the real HUD layout, and drives its item bar with taps on the
// screen positions of its widgets. SetUp stops short of the battle: a test first fills the
// inventory and then calls BuildBattle, so the bar is built from what the player owns. The
// services, texts, store and input are members that static pointers refer to, which is why
// TearDown has to clear those pointers.
class HudInventoryTest : public EngineTest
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
        store.Open(":memory:");
        engine::PreferenceStore::instance = &store;
        // Shop data is static and outlives a test, so it is reset here and again in TearDown;
        // items left by one test would change the cards of the next.
        ShopData::ResetToProgramStart();
        SetBattleServices(&services);
        GameUI::SetScreens(&screens);
        CampaignData::hasShownAttackTip = true; // stance tips stay out of these battles
        CampaignData::hasShownDefendTip = true;

        camera = std::make_unique<engine::Camera>();
        camera->MakeMain();
        camera->SetOrthographicSize(5.f);
        camera->SetScreenSizePx(1280, 720);
        input.MakeCurrent();

        engine::GameObject* driver = engine::GameObject::Create("GameUI");
        // Kept inactive until its edges and flag are filled in, so that GameUI does not come to
        // life half set up.
        driver->SetActive(false);
        gameUI = driver->AddComponent<GameUI>();
        auto makeEdge = [](const char* name, float x)
        {
            engine::GameObject* edge = engine::GameObject::Create(name);
            edge->GetTransform().SetPosition({x, 0.f, 0.f});
            // The edges sit at -36 and 36 and are 2 wide, so their inner faces are at -35 and 35.
            edge->AddComponent<engine::BoxCollider2D>()->size = {2.f, 10.f};
            return edge;
        };
        gameUI->screenEdgeLeft = makeEdge("ScreenEdgeLeft", -36.f);
        gameUI->screenEdgeRight = makeEdge("ScreenEdgeRight", 36.f);
        // Claims that the battle is set up while the clock runs its 60 frames. The flag is taken
        // back afterwards, and BuildBattle then calls SetUp itself.
        gameUI->isSetUp = true; // the test decides when the battle is set up
        driver->SetActive(true);
        engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
        Frames(60); // timer stamps start at 0: battles start well after the clock does
        gameUI->isSetUp = false;
    }

    void TearDown() override
    {
        // The time scale is global, and a test can end with the battle paused or decided.
        engine::Time::SetTimeScale(1.f);
        GameUI::SetScreens(nullptr);
        SetBattleServices(nullptr);
        // Comes before the camera, texts and store are taken away, so that whatever the base class
        // destroys can still reach them.
        EngineTest::TearDown();
        engine::Physics2D::Reset();
        camera.reset();
        // The input, texts and store die with the fixture, and these static pointers would be left
        // dangling.
        engine::Input::current = nullptr;
        engine::Localization::instance = nullptr;
        ShopData::ResetToProgramStart();
        engine::PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    /// The HUD and the battle of Training (a miner and swordsmen on the player's side), the briefing
    /// closed.
    void BuildBattle()
    {
        AssetCache::Init(false);
        // The HUD comes before the battle's own SetUp, and its item bar is then found through the
        // static instance.
        hud = Hud::Create("Layouts/BattleHud");
        ASSERT_NE(hud, nullptr);
        bar = HudInventory::instance;
        ASSERT_NE(bar, nullptr) << "the layout's item bar";
        Level* level = Level::Load("Training");
        ASSERT_NE(level, nullptr);
        level->Object().SetActive(true);
        GameUI::levelToLoad = "Training";
        ASSERT_TRUE(gameUI->SetUp());
        // Gives the layout a frame before the close button's rectangle is read for the tap.
        Frames(1);
        Tap(hud->startOfGameScroll->closeButton->ScreenRect().Center());
        // The battle starts only when the briefing is closed, so this also proves that taps reach
        // the HUD.
        ASSERT_TRUE(gameUI->hasStarted);
    }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            input.BeginFrame(FRAME_SECONDS);
            engine::FrameLoop::RunFrame(FRAME_SECONDS);
        }
    }
    /// Plays `text` (InputScript lines, times from now) until it is done, then one more frame.
    void Play(const std::string& text)
    {
        engine::InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(text, "item-bar", error)) << error;
        // Real time and not game time: scripts are also played while the battle is paused, when
        // game time cannot be relied on to move.
        const double start = engine::Time::RealTime();
        // Gives up after 600 frames, 10 s at 60 a second, so a script that does not finish cannot
        // hang the test.
        for (int frame = 0; frame < 600 && !script.IsFinished(); ++frame)
        {
            input.BeginFrame(FRAME_SECONDS);
            script.Feed(input, static_cast<float>(engine::Time::RealTime() - start));
            engine::FrameLoop::RunFrame(FRAME_SECONDS);
        }
        Frames(1);
    }
    void Tap(engine::Vec2 at) { Play(fmt::format("0 tap {} {}\n", at.x, at.y)); }
    // Goes through the screen like a finger, so a card that is covered or folded away is not
    // reached. The item must have a card, as the pointer is not checked.
    void TapCard(Item item) { Tap(bar->CardFor(item)->button->ScreenRect().Center()); }

    static std::size_t Index(Item item) { return static_cast<std::size_t>(item); }
    Team& Player() const { return *gameUI->friendlyTeam; }

    RecordingServices services;
    BattleHudScreens screens;
    engine::Localization texts;
    engine::PreferenceStore store;
    engine::Input input;
    std::unique_ptr<engine::Camera> camera;
    GameUI* gameUI = nullptr;
    Hud* hud = nullptr;
    HudInventory* bar = nullptr;
};

bool Overlaps(const engine::UiScreenRect& a, const engine::UiScreenRect& b)
{
    // The comparisons are strict, so rectangles that only share an edge do not overlap: one from 0
    // to 10 and one from 10 to 20 pass.
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

} // namespace

TEST_F(HudInventoryTest, ACardShowsForEachItemOwnedOrOfferedWithItsCount)
{
    // Given before the battle is built, so the counts must come from the stored inventory and not
    // from an update during play.
    ShopData::GiveItem(Item::RURIDUZUZE_RAGE, 2);
    ShopData::GiveItem(Item::THE_ELITE, 1);
    ShopData::GiveItem(Item::BASIC_LOOT_BOX, 3);
    BuildBattle();
    struct Case
    {
        Item item;
        bool isShown;
        const char* count; // empty: the buy marker instead
    };
    const Case cases[] = {
        {Item::MINER_GOLD_RUSH, true, ""}, // offered even with none
        {Item::RURIDUZUZE_RAGE, true, "2"},
        {Item::DUDIDARI_RAIN, true, ""},
        {Item::ZOVUVAZI_MADNESS, false, ""},
        {Item::THE_ELITE, true, "1"},
        {Item::THE_ANCIENT_GIANT, false, ""},
        {Item::BASIC_LOOT_BOX, false, ""}, // a chest is no battle item
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(ShopData::ItemName(c.item));
        const InventoryCard* card = bar->CardFor(c.item);
        // Asked of every case before its visibility: an item that is not shown, even the chest,
        // still has a card, only an inactive one.
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->Object().IsActiveInHierarchy(), c.isShown);
        if (!c.isShown)
            continue;
        // The first character is zero when a case has no count. The count and the buy marker
        // exclude each other, so exactly one of them shows on a visible card.
        EXPECT_EQ(card->countText->Object().IsActiveSelf(), *c.count != 0);
        EXPECT_EQ(card->buyMarker->IsActiveSelf(), *c.count == 0);
        if (*c.count)
        {
            EXPECT_EQ(card->countText->Text(), c.count);
        }
        EXPECT_FALSE(card->picture->shape.empty()) << "its picture";
        EXPECT_FALSE(card->activated->IsActiveSelf());
    }
    EXPECT_FALSE(bar->inventoryPrefab->IsActiveSelf()) << "the template stays hidden";
}

TEST_F(HudInventoryTest, TappingACardCastsTheItemAndTheCardCoolsDownUntilItEnds)
{
    ShopData::GiveItem(Item::RURIDUZUZE_RAGE, 2);
    BuildBattle();
    // Puts a unit on the field for the rage to work on, since an item with nobody to affect is
    // refused.
    Player().BuildUnit(UnitType::RURIDUZUZE, true);
    InventoryCard& card = *bar->CardFor(Item::RURIDUZUZE_RAGE);

    TapCard(Item::RURIDUZUZE_RAGE);
    ASSERT_TRUE(Player().IsSpellActive(Item::RURIDUZUZE_RAGE));
    // The item is spent at the moment of the cast, from 2 to 1, and not when the spell ends.
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::RURIDUZUZE_RAGE), 1);
    EXPECT_EQ(card.countText->Text(), "1");
    // The card points at the team's own spell and keeps no copy, so the two cannot disagree about
    // the time left.
    EXPECT_EQ(card.GetAttachedSpell(), Player().GetSpell(Item::RURIDUZUZE_RAGE));
    EXPECT_TRUE(card.activated->IsActiveSelf());
    EXPECT_FALSE(card.CanCast());
    EXPECT_EQ(services.CountSound("SpellActivate"), 1);
    // A frame or more has passed since the cast, so the picture is nearly full but not quite.
    EXPECT_GT(card.cooldownImage->FillAmount(), 0.95f);

    // Copied while the spell is active, because the spell is no longer attached once it has ended.
    const float cooldown = Player().GetSpell(Item::RURIDUZUZE_RAGE)->cooldown;
    // The fill falls evenly from 1 to 0, so half the time leaves 0.5. A cooldown of 20 s, for
    // example, would make this 600 frames at 60 a second.
    Frames(static_cast<int>(cooldown / 2.f / FRAME_SECONDS));
    EXPECT_NEAR(card.cooldownImage->FillAmount(), 0.5f, 0.05f);
    TapCard(Item::RURIDUZUZE_RAGE);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::RURIDUZUZE_RAGE), 1) << "nothing while cooling down";
    // Still the one sound of the first cast; the refused tap adds none.
    EXPECT_EQ(services.CountSound("SpellActivate"), 1);

    // The ten extra frames make up for the halves being cut down to whole frames, so the cooldown
    // is surely over.
    Frames(static_cast<int>(cooldown / 2.f / FRAME_SECONDS) + 10);
    EXPECT_FALSE(Player().IsSpellActive(Item::RURIDUZUZE_RAGE));
    EXPECT_EQ(card.GetAttachedSpell(), nullptr);
    EXPECT_FALSE(card.activated->IsActiveSelf());
    EXPECT_FLOAT_EQ(card.cooldownImage->FillAmount(), 0.f);
    EXPECT_TRUE(card.CanCast());
}

TEST_F(HudInventoryTest, AnItemThatCannotWorkNowOrIsNotOwnedTakesNothing)
{
    ShopData::GiveItem(Item::ZOVUVAZI_MADNESS, 1); // Training has no spearmen
    BuildBattle();
    TapCard(Item::ZOVUVAZI_MADNESS);
    // A refused cast leaves the stock as it was: the item is checked for use before it is taken.
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::ZOVUVAZI_MADNESS), 1);
    EXPECT_FALSE(Player().IsSpellActive(Item::ZOVUVAZI_MADNESS));
    EXPECT_EQ(services.CountSound("Error"), 1);

    // None owned, the card offered anyway: the shop button blinks to show where to get one.
    TapCard(Item::DUDIDARI_RAIN);
    EXPECT_FALSE(Player().IsSpellActive(Item::DUDIDARI_RAIN));
    // The count runs over the whole test: one error from the spearmen's item and one from this
    // tap.
    EXPECT_EQ(services.CountSound("Error"), 2);
    EXPECT_EQ(bar->shopButtonAnimator->CurrentStateName(), "Blink");
}

TEST_F(HudInventoryTest, NothingIsCastWhilePausedOrOnceTheBattleIsDecided)
{
    ShopData::GiveItem(Item::SPAWN_ZEZAZ, 2);
    BuildBattle();
    hud->pauseMenu->Show(true);
    Frames(1);
    ASSERT_TRUE(GameUI::IsPaused());
    // Called directly and not tapped, so the refusal has to be the bar's own and not the pause
    // menu catching the finger.
    bar->UseItem(Item::SPAWN_ZEZAZ);
    EXPECT_FALSE(Player().IsSpellActive(Item::SPAWN_ZEZAZ));
    // The pause is lifted first, so that in the second half only the decided battle can be the
    // reason for refusing.
    hud->pauseMenu->Show(false);
    Frames(1);

    gameUI->Win();
    TapCard(Item::SPAWN_ZEZAZ);
    EXPECT_FALSE(Player().IsSpellActive(Item::SPAWN_ZEZAZ));
    // Both of the two given are left, so neither attempt used one up.
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::SPAWN_ZEZAZ), 2);
}

TEST_F(HudInventoryTest, TheToggleFoldsTheCardsAwayAndBringsThemBack)
{
    ShopData::GiveItem(Item::STATUE_TURRET, 1);
    BuildBattle();
    const InventoryCard& card = *bar->CardFor(Item::STATUE_TURRET);
    ASSERT_TRUE(card.Object().IsActiveInHierarchy());
    Tap(bar->toggleButton->ScreenRect().Center());
    EXPECT_FALSE(bar->IsShown());
    // Asked in the hierarchy, since a card can be hidden through a parent while its own flag stays
    // on.
    EXPECT_FALSE(card.Object().IsActiveInHierarchy());
    // Owning more while folded changes the count, not the fold.
    ShopData::GiveItem(Item::STATUE_TURRET, 1);
    bar->UpdateInventory();
    EXPECT_FALSE(card.Object().IsActiveInHierarchy());
    Tap(bar->toggleButton->ScreenRect().Center());
    EXPECT_TRUE(card.Object().IsActiveInHierarchy());
    // One from before the battle and one given while folded: the count was kept current although
    // nobody could see it.
    EXPECT_EQ(card.countText->Text(), "2");
    bar->SetButtonInteraction(false);
    EXPECT_FALSE(bar->toggleButton->isInteractable);
}

TEST_F(HudInventoryTest, EveryCardFitsBesideTheHudsOtherButtonsOnPhoneAndTabletScreens)
{
    // One of everything makes the bar as full as it gets, which is the hardest case for the space
    // beside the other buttons.
    for (const auto& item : ShopData::ITEM_NAMES)
        ShopData::GiveItem(item.value, 1);
    BuildBattle();
    // The shapes are 16:9, a longer 20:9 phone and a squarer 4:3 tablet.
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}})
    {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        camera->SetScreenSizePx(width, height);
        // The layout needs a frame at the new size; rectangles read sooner would belong to the
        // previous screen.
        Frames(1);
        std::vector<const engine::UiGraphic*> others = {hud->pauseButton, hud->attackButton, hud->gold};
        for (const auto* button : hud->unitBuildButtons)
            if (button->Object().IsActiveInHierarchy())
                others.push_back(button->button);
        std::vector<engine::UiScreenRect> mine = {bar->shopButton->ScreenRect(), bar->toggleButton->ScreenRect()};
        // The table can hold null for an item, so the pointer is tested before the card is asked
        // anything.
        for (const InventoryCard* card : bar->itemToButtons)
            if (card && card->Object().IsActiveInHierarchy())
                mine.push_back(card->button->ScreenRect());
        // The shop button, the toggle and nine cards. Without this count, a bar that showed no
        // cards would pass all the overlap checks below.
        EXPECT_EQ(mine.size(), 2u + 9u);
        // Screen y grows downward, so max.y is a widget's lower edge. It has to stay above 64 % of
        // the height, which is 460.8 pixels on the 720-pixel screen.
        for (std::size_t i = 0; i < mine.size(); ++i)
        {
            EXPECT_GE(mine[i].min.x, 0.f);
            EXPECT_LE(mine[i].max.x, static_cast<float>(width));
            // Above the direct-control buttons of the bottom corners.
            EXPECT_LT(mine[i].max.y, 0.64f * static_cast<float>(height));
            // Starting after i compares each pair once and no widget with itself: 55 pairs for the
            // 11 rectangles.
            for (std::size_t j = i + 1; j < mine.size(); ++j)
                EXPECT_FALSE(Overlaps(mine[i], mine[j])) << i << " and " << j;
            for (const engine::UiGraphic* other : others)
                EXPECT_FALSE(Overlaps(mine[i], other->ScreenRect())) << i << " overlaps " << other->Object().Name();
        }
    }
}

TEST_F(HudInventoryTest, TheGemButtonOpensTheShopOverTheBattleAndBackResumesIt)
{
    // The shop's scene is registered with a builder that does nothing, the welcome is marked as
    // seen so that it does not come up, and the gems pay for the purchase below.
    engine::SceneManager::Register("Shop", [] {});
    store.SetInt("hasSeenShopWelcome", 1);
    ShopData::GiveGems(40);
    BuildBattle();
    ASSERT_TRUE(bar->shopButton->isInteractable);
    Tap(bar->shopButton->ScreenRect().Center());
    // An assertion, because the rest of the test works on the open shop and reads through its
    // static instance.
    ASSERT_TRUE(gameUI->IsShopOpen());
    ASSERT_NE(ShopUI::instance, nullptr);
    EXPECT_TRUE(ShopUI::instance->isOverBattle);
    EXPECT_TRUE(GameUI::IsPaused());

    // The HUD under the shop takes no taps: the pause button stays shut.
    Tap(hud->pauseButton->ScreenRect().Center());
    EXPECT_FALSE(hud->pauseMenu->Object().IsActiveSelf());
    // The back key closes the shop, not the pause menu behind it.
    ShopUI& shop = *ShopUI::instance;
    // The first tap picks the item and the second buys it. The `shop` reference must not be used
    // once the shop has closed, when the instance is null.
    Tap(shop.CardFor(Item::DUDIDARI_RAIN)->button->ScreenRect().Center());
    Tap(shop.buyButton->ScreenRect().Center());
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::DUDIDARI_RAIN), 1);
    // The key is pressed in one frame and let go in the next, so that the game sees a whole key
    // stroke; the extra frame after it lets the shop finish closing.
    input.BeginFrame(FRAME_SECONDS);
    input.OnKey(engine::Key::ESCAPE, true);
    engine::FrameLoop::RunFrame(FRAME_SECONDS);
    input.BeginFrame(FRAME_SECONDS);
    input.OnKey(engine::Key::ESCAPE, false);
    engine::FrameLoop::RunFrame(FRAME_SECONDS);
    Frames(1);
    EXPECT_FALSE(gameUI->IsShopOpen());
    EXPECT_EQ(ShopUI::instance, nullptr);
    // One press must close one thing only: the shop uses it up and the pause menu does not open
    // from the same key.
    EXPECT_FALSE(hud->pauseMenu->Object().IsActiveSelf());
    EXPECT_FALSE(GameUI::IsPaused());
    // The test does not call UpdateInventory here, so the bar has to refresh itself when the shop
    // closes.
    EXPECT_EQ(bar->CardFor(Item::DUDIDARI_RAIN)->countText->Text(), "1") << "the bar shows what was bought";
    // And the HUD takes taps again.
    Tap(hud->pauseButton->ScreenRect().Center());
    // The same tap as under the shop, now with effect, which shows that it was the shop that held
    // it back and not a tap that missed.
    EXPECT_TRUE(hud->pauseMenu->Object().IsActiveSelf());
}
