// The meta game's screens through the front door, headless: the achievement pop-up's queue, the stars
// pop-up, the chest opening's cards and the shop's skins section, with the game's data, an in-memory
// store and taps on the platform's input.

#include "EngineFixture.h"
#include "LogCapture.h"
#include "campaign/AwardStarsPopupUI.h"
#include "economy/AchievementScreens.h"
#include "economy/LootBoxData.h"
#include "economy/LootBoxScreens.h"
#include "economy/RewardEffects.h"
#include "economy/ShopData.h"
#include "economy/ShopUI.h"
#include "economy/SkinData.h"
#include "economy/SkinShopUI.h"
#include "battle/BattleServices.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>

using Type = AchievementsData::AchievementType;
using LootType = LootBoxData::LootBoxItem::LootType;

namespace
{

// Every test here gets an empty in-memory store, reset static records and scenes that build
// nothing, then drives the screens frame by frame. The screens reach this state through global
// pointers and static hooks, so SetUp and TearDown must stay mirror images.
class MetaScreensTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        ASSERT_TRUE(texts.Load(TORVANE_ASSETS_DIR, "English"));
        engine::Localization::instance = &texts;
        store.Open(":memory:");
        engine::PreferenceStore::instance = &store;
        // Without this mark the shop opens under its welcome, which covers the sections and takes
        // the taps. The welcome test at the end puts the value back to 0 before it opens the shop.
        store.SetInt("hasSeenShopWelcome", 1);
        ResetRecords();
        RegisterEconomyBehaviours();
        camera = std::make_unique<engine::Camera>();
        camera->MakeMain();
        camera->SetScreenSizePx(1280, 720);
        input.MakeCurrent();
        // The scenes are registered with empty builders, so that a Load by name runs the real
        // scene change and the tests see what survives it, without any menu or battle being built.
        for (const char* scene : {"MainMenu", "Map", "Shop", "Game"})
            engine::SceneManager::Register(scene, [] {});
        RegisterAchievementScreens();
        RegisterLootBoxScreens();
        // AwardStars reaches the pop-up through this hook. The stars test depends on it, because
        // it never creates AwardStarsPopupUI itself.
        LootBoxData::starsAwardedPlayer = &AwardStarsPopupUI::Init;
    }
    // The globals set in SetUp point at members of this fixture, which die right after this
    // method, so each of them is cleared here. A pointer left behind would dangle into the next
    // test.
    void TearDown() override
    {
        // The chests test ends with the loading screen still up, and that state is static, so it
        // has to be cleared for the next test.
        LoadingScreen::ResetClassState();
        EngineTest::TearDown();
        engine::SceneManager::Reset();
        camera.reset();
        engine::Input::current = nullptr;
        engine::Localization::instance = nullptr;
        ResetRecords();
        engine::PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
    }
    // The records are static and outlive the fixture object. Resetting at both ends keeps gems,
    // skins, chests and achievements of one test out of the next, whichever runs first. The
    // section flags are plain statics of ShopUI, so they are put back by hand.
    static void ResetRecords()
    {
        ShopData::ResetToProgramStart();
        SkinData::ResetToProgramStart();
        LootBoxData::ResetToProgramStart();
        AchievementsData::ResetToProgramStart();
        ShopUI::shouldOpenSkinShop = ShopUI::shouldOpenChestsShop = false;
        ShopUI::isBackButtonRedirectingToMap = false;
    }
    // Input opens its frame before the engine runs one, with the same step, so that widgets read
    // the input state of the frame they are updated in.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            input.BeginFrame(FRAME_SECONDS);
            engine::FrameLoop::RunFrame(FRAME_SECONDS);
        }
    }
    // Adding 0.5 before the cast rounds to the nearest frame. A plain cast cuts off, so a quotient
    // of 413.9999 would run 413 frames instead of 414 and shift the checks that sit close to a
    // time limit.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / FRAME_SECONDS + 0.5f)); }
    // Taps the centre of the widget through the same input path a player uses, so a widget that is
    // covered doesn't get the tap. The widget must already be laid out, since its screen rectangle
    // is read once at the start. A failed ASSERT in here leaves this helper, not the calling test.
    void Tap(const engine::GameObject& widget)
    {
        const engine::Vec2 at = engine::UiRect::ScreenRectOf(widget).Center();
        engine::InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(fmt::format("0 tap {} {}\n", at.x, at.y), "test", error)) << error;
        // The script is fed real time rather than game time, because the stars test taps its
        // button while the time scale is 0.
        const double start = engine::Time::RealTime();
        // The limit of 60 frames ends the loop even if the script never reports that it is
        // finished.
        for (int frame = 0; frame < 60 && !script.IsFinished(); ++frame)
        {
            input.BeginFrame(FRAME_SECONDS);
            script.Feed(input, static_cast<float>(engine::Time::RealTime() - start));
            engine::FrameLoop::RunFrame(FRAME_SECONDS);
        }
        // One more frame lets the screens act on the finished tap before the caller checks them.
        Frames(1);
    }
    static engine::GameObject& Find(const engine::GameObject& root, std::string_view name)
    {
        engine::GameObject* object = engine::FindWidgetObject(root, name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    // The section is picked by ShopUI's static flags, so a test sets shouldOpenSkinShop or
    // shouldOpenChestsShop before it calls this. The two frames let the new widgets start and be
    // laid out before a test taps them.
    ShopUI* OpenShop()
    {
        ShopUI* shop = ShopUI::Create(false);
        EXPECT_NE(shop, nullptr);
        Frames(2);
        return shop;
    }

    engine::Localization texts;
    engine::PreferenceStore store;
    engine::Input input;
    // Held by pointer because the camera is made in SetUp, after the engine is up, and is freed in
    // TearDown before the fixture itself goes.
    std::unique_ptr<engine::Camera> camera;
    LogCapture log;
};

} // namespace

// ---- the achievement pop-up

TEST_F(MetaScreensTest, UnlocksInOneMomentShowOnePopUpAfterAnotherSevenSecondsEach)
{
    // All four calls come before the first frame, so the pop-up has to queue them in the order of
    // unlocking. If the repeated one were queued as well, it would turn up between
    // ENDLESS_DEAD_10_DAY and ARCHER_CLAN and the later checks would fail.
    AchievementsData::Unlock(Type::ENDLESS_DEAD_1_DAY);
    AchievementsData::Unlock(Type::ENDLESS_DEAD_5_DAY);
    AchievementsData::Unlock(Type::ENDLESS_DEAD_10_DAY);
    AchievementsData::Unlock(Type::ENDLESS_DEAD_1_DAY); // once only
    Frames(2);
    AchievementPopupUI* popup = AchievementPopupUI::instance;
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsShowing());
    EXPECT_EQ(popup->Showing(), Type::ENDLESS_DEAD_1_DAY);
    EXPECT_EQ(engine::FindWidget<engine::UiText>(popup->Object(), "Title")->Text(), "Survived 1 Night");

    // The pop-up goes with the player from screen to screen, paused or not.
    engine::Time::SetTimeScale(0.f);
    engine::SceneManager::Load("MainMenu");
    // The waits add up to 6.9, 7.1, 14.1, 21.1 and 28.1 s. With seven seconds for each of four
    // pop-ups the changes fall at about 7, 14, 21 and 28 s, so each check lands a tenth of a
    // second to one side of a change. The time scale is 0 throughout, which proves that the pop-up
    // counts unscaled time.
    Seconds(6.9f);
    ASSERT_EQ(AchievementPopupUI::instance, popup);
    EXPECT_EQ(popup->Showing(), Type::ENDLESS_DEAD_1_DAY);
    AchievementsData::Unlock(Type::ARCHER_CLAN); // while one shows: it waits its turn
    Seconds(0.2f);
    EXPECT_EQ(popup->Showing(), Type::ENDLESS_DEAD_5_DAY);
    Seconds(7.f);
    EXPECT_EQ(popup->Showing(), Type::ENDLESS_DEAD_10_DAY);
    Seconds(7.f);
    EXPECT_EQ(popup->Showing(), Type::ARCHER_CLAN);
    Seconds(7.f);
    EXPECT_FALSE(popup->IsShowing());
    engine::Time::SetTimeScale(1.f);

    // A second pop-up never stays.
    engine::GameObject* extra = engine::GameObject::Create("ExtraAchievementPopup");
    extra->AddComponent<AchievementPopupUI>();
    // Marked at once; the end of the frame frees it, so `extra` is not read after the frame.
    EXPECT_TRUE(extra->IsDestroyed());
    Frames(1);
    EXPECT_EQ(AchievementPopupUI::instance, popup);
}

// ---- the stars pop-up

TEST_F(MetaScreensTest, StarsFlyInOneByOneAndTheTwentiethAnnouncesAChest)
{
    engine::Time::SetTimeScale(0.f); // the win holds the clock
    // Load has to come before the assignment below. The other way round, the stored record would
    // replace the 18 stars.
    LootBoxData::Load();
    LootBoxData::lootBoxSaveData = {18, 0};
    // 18 + 3 = 21 stars: the second of the three fills the bar of 20, and the third starts the
    // next one at 1/20. One award therefore shows both the chest announcement and the emptied bar.
    LootBoxData::AwardStars(3);
    Frames(1);
    AwardStarsPopupUI* popup = AwardStarsPopupUI::instance;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(engine::FindWidget<engine::UiText>(popup->Object(), "ProgressText")->Text(), "18/20");
    // 18 of 20 stars is 0.9 of the bar.
    EXPECT_NEAR(popup->ShownFill(), 0.9f, 1e-4f);
    Seconds(1.4f);
    EXPECT_EQ(popup->CurrentStars(), 18) << "the first star sets off after 1.5 s";
    // They set off 1.5-1.7 s, 2.04-2.24 s and 2.58-2.78 s in and land half a second later.
    Seconds(1.1f);
    // By the times above, the stars land at 2.0-2.2 s, 2.54-2.74 s and 3.08-3.28 s. The checks at
    // 2.5, 2.85 and 3.35 s fall into the gaps between these ranges, so the random part of the
    // start can't upset them. A change to the waits has to keep them there.
    EXPECT_EQ(popup->CurrentStars(), 19) << "2.5 s";
    EXPECT_EQ(AwardedChestPopup::instance, nullptr);
    Seconds(0.35f);
    EXPECT_EQ(popup->CurrentStars(), 20) << "2.9 s";
    ASSERT_NE(AwardedChestPopup::instance, nullptr) << "the full bar announces a chest";
    EXPECT_TRUE(AwardedChestPopup::instance->IsShowing());
    Seconds(0.5f);
    // CurrentStars counts on past the full bar, while the text below shows the remainder: 21 - 20
    // = 1.
    EXPECT_EQ(popup->CurrentStars(), 21) << "3.4 s";
    EXPECT_EQ(engine::FindWidget<engine::UiText>(popup->Object(), "ProgressText")->Text(), "1/20");
    // Waiting a whole animation length lets the bar come to rest. One star of 20 is 0.05, where a
    // bar that had not emptied would stand at its full width.
    Seconds(AwardStarsPopupUI::ANIMATION_LENGTH);
    EXPECT_NEAR(popup->ShownFill(), 0.05f, 1e-4f) << "the bar emptied for the next chest, then one star in";
    // 21 stars hold one full twenty, so one chest waits; the star left over doesn't count yet.
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 1);

    // The chest pop-up's button collects the star chest and opens it.
    Tap(Find(AwardedChestPopup::instance->Object(), "OpenButton"));
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 0);
    ASSERT_NE(OpenLootBoxScreen::instance, nullptr);
    EXPECT_TRUE(OpenLootBoxScreen::IsShowing());

    // The next screen starts without the stars.
    engine::SceneManager::Load("Map");
    Frames(2);
    EXPECT_EQ(AwardStarsPopupUI::instance, nullptr);
    engine::Time::SetTimeScale(1.f);
}

// ---- the chest opening

TEST_F(MetaScreensTest, TheCardsTurnInTurnAndGrantOnceAKnownSkinPayingItsPriceASecondLater)
{
    // Init fills the table of possible rewards. The box below holds pointers into that table, so
    // the table must not be rebuilt while the box is in use.
    LootBoxData::LootBoxItem::Init();
    const LootBoxData::LootBoxItem* gems = nullptr;
    const LootBoxData::LootBoxItem* skin = nullptr;
    const LootBoxData::LootBoxItem* other = nullptr;
    // Takes the first entry of 100 gems and the first two skins. The third branch asks for `skin`
    // to be set already, and a skin entry that sets it never reaches that branch, so `other` is a
    // different entry.
    for (const LootBoxData::LootBoxItem& entry : LootBoxData::LootBoxItem::items)
    {
        if (!gems && entry.lootType == LootType::GEM && entry.amount == 100)
            gems = &entry;
        else if (!skin && entry.lootType == LootType::SKIN)
            skin = &entry;
        else if (skin && !other && entry.lootType == LootType::SKIN)
            other = &entry;
    }
    ASSERT_TRUE(gems && skin && other);
    // Both skins are owned before the box opens, so their cards pay gems instead of giving the
    // skin.
    SkinData::Purchase(*skin->skin, true);
    SkinData::Purchase(*other->skin, true);
    LootBoxData::LootBox box;
    box.items = {gems, skin, other};

    OpenLootBoxScreen* screen = OpenLootBoxScreen::Show();
    ASSERT_NE(screen, nullptr);
    screen->OpenLootBox(box);
    Frames(1);
    // The screen has four card places, and a smaller box leaves the rest inactive instead of
    // removing them.
    ASSERT_EQ(screen->Cards().size(), 4u);
    EXPECT_FALSE(screen->Cards()[3]->Object().IsActiveSelf()) << "a box of three deals three";
    EXPECT_TRUE(OpenLootBoxScreen::IsShowing());
    // The extra 0.05 s carries the check just past the turn of the first card, while the second is
    // still face down.
    Seconds(OpenLootBoxScreen::FIRST_CARD_SECONDS + 0.05f);
    EXPECT_TRUE(screen->Cards()[0]->IsRevealed());
    EXPECT_FALSE(screen->Cards()[1]->IsRevealed());
    EXPECT_EQ(ShopData::GetGems(), 100) << "granted as it shows";
    Seconds(OpenLootBoxScreen::CARD_GAP_SECONDS);
    ASSERT_TRUE(screen->Cards()[1]->IsRevealed());
    EXPECT_FALSE(screen->Cards()[1]->HasGranted()) << "a known skin's price comes a second later";
    Seconds(ChestItemCard::OWNED_SKIN_GEMS_SECONDS + 0.05f);
    // The exact sum also shows that the third card, although face up, has not paid yet. That
    // leaves its payment open for the early close below.
    EXPECT_EQ(ShopData::GetGems(), 100 + skin->skin->cost);
    EXPECT_TRUE(Find(screen->Cards()[1]->Object(), "AlreadyOwned").IsActiveSelf());
    EXPECT_TRUE(screen->Cards()[2]->IsRevealed());

    // Closed before the third card's second: its gems come at once, and only once.
    screen->Close();
    Frames(2);
    EXPECT_EQ(ShopData::GetGems(), 100 + skin->skin->cost + other->skin->cost);
    EXPECT_EQ(OpenLootBoxScreen::instance, nullptr);
    // A delayed payment that Close had failed to cancel would arrive within these frames and raise
    // the sum a second time.
    Frames(60);
    EXPECT_EQ(ShopData::GetGems(), 100 + skin->skin->cost + other->skin->cost);
}

TEST_F(MetaScreensTest, TheChestsSectionOpensABoxAndTheShopWaitsForItBeforeGoingBack)
{
    // Two chests let the test open one from the shop and the next from the opening screen itself.
    // The count goes 2, 1, 0, and each chest leaves the inventory as it opens, not when its cards
    // are done.
    ShopData::GiveItem(ShopData::Item::BASIC_LOOT_BOX, 2);
    ShopUI::shouldOpenChestsShop = true;
    ShopUI* shop = OpenShop();
    ASSERT_EQ(shop->CurrentSection(), ShopUI::Section::CHESTS);
    EXPECT_EQ(engine::FindWidget<engine::UiText>(shop->Object(), "ChestsOwnedText")->Text(), "2");
    Tap(Find(shop->Object(), "OpenChestButton"));
    ASSERT_TRUE(OpenLootBoxScreen::IsShowing());
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX), 1);
    Frames(1);
    EXPECT_EQ(engine::FindWidget<engine::UiText>(OpenLootBoxScreen::instance->Object(), "BoxesText")->Text(),
              "1 chest left");
    shop->Back();
    EXPECT_FALSE(LoadingScreen::IsLoading()) << "back waits while a chest is open";
    // The pause gives the first box time to deal its cards before the next one is asked for.
    Seconds(4.f);
    OpenLootBoxScreen::instance->OpenNext();
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(ShopData::Item::BASIC_LOOT_BOX), 0);
    Seconds(4.f);
    EXPECT_FALSE(Find(OpenLootBoxScreen::instance->Object(), "OpenNextButton").IsActiveSelf()) << "none left";
    OpenLootBoxScreen::instance->Close();
    // The closed screen is gone after these frames. Until then the shop would still count a chest
    // as open and refuse to go back.
    Frames(2);
    shop->Back();
    EXPECT_TRUE(LoadingScreen::IsLoading());
}

// ---- the skins section

TEST_F(MetaScreensTest, TheSkinsSectionSortsByPriceBuysWearsAndKeepsWearingOutOfABattle)
{
    // Loading first keeps the 400 gems set below from being replaced by the stored balance when
    // the shop opens.
    ShopData::Load();
    ShopData::gems = 400;
    ShopUI::shouldOpenSkinShop = true;
    ShopUI* shop = OpenShop();
    ASSERT_EQ(shop->CurrentSection(), ShopUI::Section::SKINS);
    auto* skins = Find(shop->Object(), "SkinsSection").GetComponent<SkinShopUI>();
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(skins->SelectedUnit(), UnitType::MINER);
    Tap(Find(shop->Object(), "UnitSkinDisplay1"));
    ASSERT_EQ(skins->SelectedUnit(), UnitType::RURIDUZUZE);
    ASSERT_EQ(skins->Cards().size(), 6u);
    // Compares each card with the one before it, starting at index 1 so that i - 1 stays in range.
    // Equal prices may stand in either order.
    for (std::size_t i = 1; i < skins->Cards().size(); ++i)
        EXPECT_LE(skins->Cards()[i - 1]->skin->cost, skins->Cards()[i]->skin->cost);
    EXPECT_EQ(skins->SelectedSkin()->name, "ruriduzuzeDefault") << "the worn one is chosen";

    // Too dear: nothing happens but the error.
    const SkinCard* royal = nullptr;
    const SkinCard* frost = nullptr;
    for (const SkinCard* card : skins->Cards())
    {
        if (card->skin->name == "ruriduzuzeRoyal")
            royal = card;
        if (card->skin->name == "ruriduzuzeFrost")
            frost = card;
    }
    // Both cards are used by pointer through several taps, so choosing or buying a skin of the
    // same unit must leave the list of cards standing.
    ASSERT_TRUE(royal && frost);
    Tap(royal->Object());
    ASSERT_EQ(skins->SelectedSkin(), royal->skin);
    engine::GameObject& buy = Find(shop->Object(), "BuySkinButton");
    ASSERT_TRUE(buy.IsActiveSelf());
    // The button stays active for a skin the player can't pay for; the refusal comes on the tap.
    // 400 gems must lie below the royal skin's price and at or above the frost one's, or the two
    // halves of this test lose their meaning.
    Tap(buy);
    EXPECT_EQ(ShopData::GetGems(), 400);
    EXPECT_FALSE(SkinData::IsPurchased(royal->skin));

    // Bought: paid, owned, worn, its card checked and priced no more.
    Tap(frost->Object());
    Tap(buy);
    EXPECT_EQ(ShopData::GetGems(), 400 - frost->skin->cost);
    EXPECT_EQ(SkinData::GetCurrentSkin(UnitType::RURIDUZUZE).name, "ruriduzuzeFrost");
    EXPECT_TRUE(Find(shop->Object(), "EquippedLabel").IsActiveSelf());
    EXPECT_FALSE(buy.IsActiveSelf());

    // Owned but not worn: worn with its button, except during a battle.
    const SkinCard* plain = skins->Cards().front();
    Tap(plain->Object());
    engine::GameObject& equip = Find(shop->Object(), "EquipButton");
    ASSERT_TRUE(equip.IsActiveSelf());
    Tap(equip);
    EXPECT_EQ(SkinData::GetCurrentSkin(UnitType::RURIDUZUZE).name, "ruriduzuzeDefault");

    engine::SceneManager::Load("Game"); // the shop over a battle
    Frames(1);
    // The shop and its section are fetched anew, since the earlier pointers belong to the shop
    // from before the scene change. No flag is set this time, so the section is shown by a direct
    // call.
    shop = OpenShop();
    skins = Find(shop->Object(), "SkinsSection").GetComponent<SkinShopUI>();
    shop->ShowSection(ShopUI::Section::SKINS);
    Frames(2);
    skins->SelectUnit(UnitType::RURIDUZUZE);
    // Frost is owned but not worn, the same state that offered the equip button a moment ago. The
    // battle is the one thing that differs, so it must be what hides the button.
    for (const SkinCard* card : skins->Cards())
        if (card->skin->name == "ruriduzuzeFrost")
            skins->SelectSkin(*card->skin);
    EXPECT_FALSE(Find(shop->Object(), "EquipButton").IsActiveSelf());
    EXPECT_TRUE(Find(shop->Object(), "BattleNotice").IsActiveSelf());
}

TEST_F(MetaScreensTest, TheShopsWelcomeCoversTheSkinsSectionAndItsFigures)
{
    // Overrides the mark from SetUp, and has to do so before the shop is created.
    store.SetInt("hasSeenShopWelcome", 0);
    ShopUI::shouldOpenSkinShop = true;
    ShopUI* shop = OpenShop();
    engine::GameObject& welcome = Find(shop->Object(), "Welcome");
    ASSERT_TRUE(welcome.IsActiveSelf());
    auto* skins = Find(shop->Object(), "SkinsSection").GetComponent<SkinShopUI>();
    ASSERT_NE(skins, nullptr);

    // Only the welcome's own pieces draw over its fade: not the section, its figures or the cards made
    // for the chosen unit after the welcome was laid out.
    std::vector<engine::Drawable*> order;
    engine::DrawSystem::CollectInOrder(order);
    const engine::Drawable* fade = Find(welcome, "Fade").GetComponent<engine::UiPanel>();
    const auto fadeAt = std::find(order.begin(), order.end(), fade);
    // Stops here if the fade isn't drawn at all. The loop below starts one past it, which would be
    // out of range for the end iterator.
    ASSERT_NE(fadeAt, order.end());
    // Climbs from the object through its parents, so the welcome itself and anything below it
    // count as inside. It gives false once the root has been passed.
    auto isInWelcome = [&](const engine::GameObject* object)
    {
        for (; object; object = object->Parent())
            if (object == &welcome)
                return true;
        return false;
    };
    for (auto it = fadeAt + 1; it != order.end(); ++it)
        EXPECT_TRUE(isInWelcome(&(*it)->Object())) << (*it)->Object().Name() << " draws over the welcome";

    // A tap on a card under it chooses nothing.
    const Torvane::Skin* chosen = skins->SelectedSkin();
    // The tap goes to the card's own centre, where it would choose that skin if nothing covered
    // it. The choice is compared by pointer, so it must be the very same skin as before.
    Tap(skins->Cards().back()->Object());
    EXPECT_EQ(skins->SelectedSkin(), chosen);
}
