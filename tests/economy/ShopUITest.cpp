// The shop screen through the front door: the layout built headless with the game's data, an in-memory
// store, fingers on the platform's input, and the balance, the inventory and the widgets read back.

#include "economy/ShopUI.h"

#include "EngineFixture.h"
#include "LogCapture.h"
#include "battle/BattleServices.h"
#include "campaign/ArmoryMenuUI.h"
#include "economy/RewardEffects.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/draw/Camera.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/flow/RemoteTuningVariables.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>

using Item = ShopData::Item;

namespace
{

// Drives the shop screen as a player would, then checks the gem balance, the inventory and the
// widgets. SetUp points the engine's global pointers at fixture members and resets static state,
// which outlives a single test. A test that needs a certain balance, flag or previous scene sets
// it before Open builds the screen. Tap turns a widget's place on screen into scripted touches and
// runs frames until they are used up, while Frames lets easing, flying gems and scene loads move
// on. TearDown clears the global pointers before the members they point at are destroyed.
class ShopUITest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        ASSERT_TRUE(texts.Load(TORVANE_ASSETS_DIR, "English"));
        engine::Localization::instance = &texts;
        // The in-memory store starts empty, so a welcome marked as seen in one test is unknown to
        // the next.
        store.Open(":memory:");
        engine::PreferenceStore::instance = &store;
        ShopData::ResetToProgramStart();
        ShopUI::shouldOpenGemShop = ShopUI::isBackButtonRedirectingToMap = false;
        camera = std::make_unique<engine::Camera>();
        camera->MakeMain();
        camera->SetScreenSizePx(1280, 720);
        input.MakeCurrent();
        // Empty builders are enough: a load can finish and take the shop's place, and the tests
        // check just the scene's name.
        for (const char* scene : {"MainMenu", "Map", "Shop"})
            engine::SceneManager::Register(scene, [] {});
    }
    void TearDown() override
    {
        ShopUI::shouldOpenGemShop = ShopUI::isBackButtonRedirectingToMap = false;
        LoadingScreen::ResetClassState();
        EngineTest::TearDown();
        engine::SceneManager::Reset();
        camera.reset();
        engine::Input::current = nullptr;
        engine::Localization::instance = nullptr;
        // As in SetUp, this reset runs while a store is installed, so keep it ahead of the line
        // that clears the pointer.
        ShopData::ResetToProgramStart();
        engine::PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
    }

    /// The shop as a screen of its own (or over a battle), past its welcome when `hasSeenWelcome`.
    void Open(bool hasSeenWelcome = true, bool isOverBattle = false)
    {
        // The mark has to be in the store before the screen is created. Passing false does not
        // erase a mark left by an earlier Open in the same test.
        if (hasSeenWelcome)
            store.SetInt("hasSeenShopWelcome", 1);
        shop = ShopUI::Create(isOverBattle);
        ASSERT_NE(shop, nullptr);
        Frames(1);
    }
    // Input and engine advance by the same step, so a test converts seconds to frames by dividing
    // by FRAME_SECONDS.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            input.BeginFrame(FRAME_SECONDS);
            engine::FrameLoop::RunFrame(FRAME_SECONDS);
        }
    }
    // Aims at the centre of the widget's current screen rectangle, so the touch goes through the
    // real input path and a covered or misplaced widget can make a test fail.
    void Tap(const engine::GameObject& widget)
    {
        const engine::Vec2 at = engine::UiRect::ScreenRectOf(widget).Center();
        engine::InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(fmt::format("0 tap {} {}\n", at.x, at.y), "shop", error)) << error;
        const double start = engine::Time::RealTime();
        // The cap of 60 frames keeps a script that does not finish from hanging the test.
        for (int frame = 0; frame < 60 && !script.IsFinished(); ++frame)
        {
            // The order matters: the input frame opens, the script adds its touches to it, and
            // then the engine frame reacts to them. Script times count from the start of this tap,
            // hence the subtraction.
            input.BeginFrame(FRAME_SECONDS);
            script.Feed(input, static_cast<float>(engine::Time::RealTime() - start));
            engine::FrameLoop::RunFrame(FRAME_SECONDS);
        }
        Frames(1);
    }
    // A fatal assertion leaves just this helper, so on a null widget the tap is skipped and the
    // calling test carries on.
    void Tap(const engine::UiGraphic* widget)
    {
        ASSERT_NE(widget, nullptr);
        Tap(widget->Object());
    }
    engine::GameObject& Widget(std::string_view name) const
    {
        engine::GameObject* object = engine::FindWidgetObject(shop->Object(), name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    std::string ShownText(std::string_view name) const { return Widget(name).GetComponent<engine::UiText>()->Text(); }

    engine::Localization texts;
    engine::PreferenceStore store;
    engine::Input input;
    std::unique_ptr<engine::Camera> camera;
    // Not owned by the fixture. Once a scene load has landed the screen is gone, and a test must
    // call Open again before using this pointer.
    ShopUI* shop = nullptr;
    LogCapture log;
};

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at x = 100 and one starting at x = 100 give false.
bool Overlaps(const engine::UiScreenRect& a, const engine::UiScreenRect& b)
{
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

} // namespace

TEST_F(ShopUITest, EveryBattleItemHasACardWithItsPriceAndTheChosenOneIsDescribed)
{
    ShopData::GiveItem(Item::DUDIDARI_RAIN, 2);
    Open();
    std::size_t battleItems = 0;
    // Counts from the catalogue, while the loop below walks the separate shopOrder list.
    for (const ShopData::ItemData& entry : ShopData::data.items)
        battleItems += entry.isInGameSpell ? 1 : 0;
    ASSERT_EQ(battleItems, 9u);
    for (Item item : ShopData::shopOrder)
    {
        ShopItemCard* card = shop->CardFor(item);
        SCOPED_TRACE(ShopData::ItemName(item));
        if (item == Item::BASIC_LOOT_BOX)
        {
            EXPECT_EQ(card, nullptr) << "chests are bought on their own screen";
            continue;
        }
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(engine::FindWidget<engine::UiText>(card->Object(), "Cost")->Text(),
                  std::to_string(ShopData::GetItemData(item)->cost));
        EXPECT_FALSE(card->picture->shape.empty());
    }
    EXPECT_EQ(engine::FindWidget<engine::UiText>(shop->CardFor(Item::DUDIDARI_RAIN)->Object(), "Text")->Text(), "x2");

    Tap(shop->CardFor(Item::DUDIDARI_RAIN)->button);
    EXPECT_EQ(shop->Selected(), Item::DUDIDARI_RAIN);
    EXPECT_EQ(shop->selectedTitle->Text(), "Dudidari Rain");
    EXPECT_EQ(shop->selectedDescription->Text(), texts.Get("item_dudidari_rain_description"));
    EXPECT_EQ(shop->selectedOwned->Text(), "You have 2");
    EXPECT_EQ(shop->buyPrice->Text(), "30");
}

TEST_F(ShopUITest, BuyingTakesTheGemsAndShortGemsAreRefusedOnTheButton)
{
    ShopData::GiveGems(45);
    Open();
    Tap(shop->CardFor(Item::DUDIDARI_RAIN)->button); // 30 gems
    EXPECT_EQ(shop->buyLabel->Text(), "Buy");
    Tap(shop->buyButton);
    EXPECT_EQ(ShopData::GetGems(), 15);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::DUDIDARI_RAIN), 1);
    EXPECT_EQ(shop->selectedOwned->Text(), "You have 1");
    // The button's label follows the balance on a later frame, so give it time before reading it.
    Frames(2);
    EXPECT_EQ(shop->buyLabel->Text(), "Not enough gems") << "15 left for a 30-gem item";
    // A refused tap must leave both balance and inventory alone; its visible effect is the gem
    // counter's NotEnough animation.
    Tap(shop->buyButton);
    EXPECT_EQ(ShopData::GetGems(), 15);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::DUDIDARI_RAIN), 1);
    EXPECT_EQ(shop->gemsAnimator->CurrentStateName(), "NotEnough");
    // A cheaper item is still for sale.
    Tap(shop->CardFor(Item::MINER_GOLD_RUSH)->button);
    EXPECT_EQ(shop->buyLabel->Text(), "Not enough gems") << "20 is more than 15 too";
}

TEST_F(ShopUITest, TheCounterEasesToTheBalanceAndFlyingGemsLandInIt)
{
    Open(false);
    ASSERT_TRUE(Widget("Welcome").IsActiveInHierarchy());
    Tap(engine::FindWidget<engine::UiButton>(Widget("Welcome"), "OkButton"));
    // The gift is in the balance at once, while gemsToDisplay lags behind until the flying icons
    // have landed.
    EXPECT_EQ(ShopData::GetGems(), ShopData::WELCOME_GIFT_GEMS);
    EXPECT_FALSE(ShopData::IsWelcomeGiftDue());
    ASSERT_NE(shop->rewards, nullptr);
    EXPECT_GT(shop->rewards->IconsInFlight(), 0);
    EXPECT_LT(ShopData::gemsToDisplay, 40.f) << "the counter waits for the gems";
    Frames(static_cast<int>(3.5f / FRAME_SECONDS));
    EXPECT_EQ(shop->rewards->IconsInFlight(), 0);
    EXPECT_FLOAT_EQ(ShopData::gemsToDisplay, 40.f);
    // The welcome says its second line, then goes; the counter has caught up by then.
    EXPECT_TRUE(Widget("HereAreSomeGems").IsActiveInHierarchy());
    Frames(static_cast<int>(1.5f / FRAME_SECONDS));
    EXPECT_FALSE(Widget("Welcome").IsActiveInHierarchy());
    // ShownGems eases towards gemsToDisplay and may still be a fraction short, hence the
    // tolerance.
    EXPECT_NEAR(shop->ShownGems(), 40.f, 0.5f);
    EXPECT_EQ(ShownText("GemsText"), "40");
}

TEST_F(ShopUITest, ARewardFliesAsOneIconPerGemBelowAHundredAndFewerAbove)
{
    struct Case
    {
        int gems;
        int icons;
    };
    // The count drops at the threshold: 99 gems fly as 99 icons, but 100 gems as 32.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{99, 99}, Case{100, 32}, Case{24000, 450}})
        EXPECT_EQ(FlyingRewards::GemIconCount(c.gems), c.icons) << c.gems;
}

TEST_F(ShopUITest, TheGemSectionSellsNothingForMoneyAndShowsNoAdvert)
{
    Open();
    Tap(shop->gemsTab);
    EXPECT_EQ(shop->CurrentSection(), ShopUI::Section::GEMS);
    EXPECT_FALSE(shop->gemsTab->isInteractable) << "the tab on show";
    EXPECT_TRUE(shop->itemsTab->isInteractable);
    int packs = 0;
    // Inactive children are skipped, so the total can be matched against the catalogue's gem
    // packs.
    for (engine::GameObject* child : Widget("Packs").Children())
        if (child->IsActiveSelf())
        {
            ++packs;
            EXPECT_FALSE(engine::FindWidget<engine::UiButton>(*child, "Unavailable")->isInteractable);
        }
    EXPECT_EQ(packs, static_cast<int>(ShopData::data.gemPacks.size()));
    EXPECT_FALSE(shop->adCard->IsActiveSelf()) << "no advert is ever ready";
    EXPECT_FALSE(shop->merchButton->IsActiveSelf()) << "amazonLink is None";
    EXPECT_FALSE(shop->redeemPanel->IsActiveSelf()) << "nothing to redeem";
    // The item becomes redeemable while the shop is already open, so the panel has to notice it on
    // the next frame without a rebuild.
    ShopData::IntensifyRedeemItem("chest", "tx-1");
    Frames(1);
    EXPECT_TRUE(shop->redeemPanel->IsActiveSelf());
}

TEST_F(ShopUITest, AnotherScreenMayOpenTheGemSectionAndTheFlagsAreCleared)
{
    // With both flags set, the gem section wins, and opening the shop must still use up the skin
    // flag.
    ShopUI::shouldOpenGemShop = true;
    ShopUI::shouldOpenSkinShop = true;
    Open();
    EXPECT_EQ(shop->CurrentSection(), ShopUI::Section::GEMS);
    EXPECT_FALSE(ShopUI::shouldOpenGemShop || ShopUI::shouldOpenSkinShop || ShopUI::shouldOpenChestsShop);
}

TEST_F(ShopUITest, BackGoesWhereTheShopWasOpenedFrom)
{
    struct Case
    {
        const char* what;
        bool isOnTheWayToMap;
        const char* previous;
        const char* expected;
        bool isReadyShown;
    };
    // The previous scene decides where Back leads unless the shop is on the way to the map: the
    // last case comes from "Armory" yet goes to "Map". With no previous scene, Back falls back to
    // "MainMenu".
    const Case cases[] = {
        {"from the main menu", false, "MainMenu", "MainMenu", false},
        {"from the map", false, "Map", "Map", false},
        {"opened first", false, "", "MainMenu", false},
        {"on the way to the map", true, "Armory", "Map", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShopUI::isBackButtonRedirectingToMap = c.isOnTheWayToMap;
        LoadingScreen::previousLevel = c.previous;
        Open();
        EXPECT_EQ(shop->readyButton->Object().IsActiveSelf(), c.isReadyShown);
        Tap(shop->backButton);
        ASSERT_NE(LoadingScreen::loadingAsyncOperation(), nullptr);
        EXPECT_EQ(LoadingScreen::loadingAsyncOperation()->sceneName, c.expected);
        EXPECT_FALSE(ShopUI::isBackButtonRedirectingToMap);
        Frames(30); // the load lands: the new scene takes the shop's place
        EXPECT_EQ(ShopUI::instance, nullptr);
        // Clears the finished load, so the next case's check for a pending one cannot be met by
        // this one.
        LoadingScreen::ResetClassState();
    }
}

TEST_F(ShopUITest, TheArmorysWayToTheMapMakesBackLeadThere)
{
    // A one-shot flag: opening the shop takes it over and clears it. The way on is tested here
    // through the ready button, where the test above uses Back.
    ArmoryMenuUI::isShopOnTheWayToMap = true;
    Open();
    EXPECT_FALSE(ArmoryMenuUI::isShopOnTheWayToMap) << "read and cleared";
    EXPECT_TRUE(shop->readyButton->Object().IsActiveSelf());
    Tap(shop->readyButton);
    ASSERT_NE(LoadingScreen::loadingAsyncOperation(), nullptr);
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation()->sceneName, "Map");
}

TEST_F(ShopUITest, OnTheWayToTheMapTheShopComesFirstWhileTheRemoteSwitchIsOn)
{
    // Needs no open shop. The test leaves the remote switch untouched and so relies on its default
    // being on.
    ShopUI::OpenOnTheWayToMap();
    ASSERT_NE(LoadingScreen::loadingAsyncOperation(), nullptr);
    EXPECT_EQ(LoadingScreen::loadingAsyncOperation()->sceneName, "Shop");
    EXPECT_TRUE(ShopUI::isBackButtonRedirectingToMap);
}

TEST_F(ShopUITest, TheScreenFitsPhoneAndTabletShapes)
{
    Open();
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{2400, 1080}, std::pair{1024, 768}})
    {
        SCOPED_TRACE(fmt::format("{}x{}", width, height));
        // The size changes under an open shop, so one frame must be enough to lay it out again.
        camera->SetScreenSizePx(width, height);
        Frames(1);
        std::vector<engine::UiScreenRect> parts = {engine::UiRect::ScreenRectOf(Widget("Selection")),
                                                   shop->backButton->ScreenRect(), shop->itemsTab->ScreenRect(),
                                                   shop->gemsTab->ScreenRect(),
                                                   engine::UiRect::ScreenRectOf(Widget("Gems"))};
        // Items without a card, such as the basic loot box, are passed over.
        for (Item item : ShopData::shopOrder)
            if (ShopItemCard* card = shop->CardFor(item))
                parts.push_back(card->button->ScreenRect());
        for (std::size_t i = 0; i < parts.size(); ++i)
        {
            EXPECT_GE(parts[i].min.x, 0.f);
            EXPECT_LE(parts[i].max.x, static_cast<float>(width));
            EXPECT_LE(parts[i].max.y, static_cast<float>(height));
            // Starting at i + 1 compares each pair once and no part with itself.
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(Overlaps(parts[i], parts[j])) << i << " and " << j;
        }
    }
}

TEST_F(ShopUITest, FiveAdvertsMayBeWatchedInAnHourAndTheSixthWaitsForTheOldest)
{
    // Times are passed in as plain numbers, so the hour passes without waiting or touching a
    // clock.
    const std::int64_t start = 1'800'000'000; // seconds since 1970
    EXPECT_TRUE(RewardedAdverts::IsWatchAllowed(start)) << "nothing watched yet";
    for (int i = 0; i < RewardedAdverts::WATCHES_PER_HOUR; ++i)
    {
        const std::int64_t now = start + 60 * i;
        ASSERT_TRUE(RewardedAdverts::IsWatchAllowed(now)) << "watch " << i + 1;
        RewardedAdverts::RecordWatch(now);
    }
    // The watches were at 0, 60, 120, 180 and 240 seconds. At 300 the oldest still has about 3300
    // seconds to go, shown as 55 minutes.
    const std::int64_t sixth = start + 5 * 60;
    EXPECT_FALSE(RewardedAdverts::IsWatchAllowed(sixth));
    EXPECT_EQ(RewardedAdverts::CardText(sixth), "Next ad available in 55 minutes");
    // Thirty seconds before the full hour the card says 31, because it counts to second 3601, when
    // the oldest watch is more than an hour old.
    EXPECT_EQ(RewardedAdverts::CardText(start + 3600 - 30), "Next ad available in 31 seconds");
    // One expired watch is enough: the other four are still within the hour, which leaves room for
    // a fifth.
    EXPECT_TRUE(RewardedAdverts::IsWatchAllowed(start + 3601)) << "an hour after the oldest";
    EXPECT_EQ(RewardedAdverts::CardText(start + 3601), "Watch An Ad To Earn Gems");
}
