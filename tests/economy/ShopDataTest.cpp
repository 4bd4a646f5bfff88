/*
 * Checks the shop's rules for its catalogue, the saved balance and inventory, gems, items and the
 * redemption record, without any screen. ShopData is static, so each test starts from a reset and
 * an empty in-memory store. A change made through ShopData is then looked for in its getters, in
 * the raw stored text, or after Restart, which forgets the memory and loads again. Reports are
 * read back from the log files in a scratch folder, and the effects on screen are replaced by
 * small lambdas that record their arguments.
 */
#include "economy/ShopData.h"

#include "campaign/CampaignData.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"
#include "platform/services/Analytics.h"
#include "platform/services/GameServices.h"
#include "LogCapture.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using engine::PreferenceStore;
using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::ScratchFolder;
using Item = ShopData::Item;

namespace
{

// Ends in a slash because file and folder names are appended to it directly.
const std::string FIXTURES = std::string(TORVANE_FIXTURES_DIR) + "/economy/shop/";

/// A fresh process with the game's data folder, an empty in-memory store and a user data folder of
/// its own for the analytics and game-services logs.
class ShopDataTest : public ::testing::Test
{
protected:
    // The fixed seed makes the random draws repeat from run to run: the gems of a win, the choice
    // of an offer and the delays of flying items.
    void SetUp() override
    {
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        store.Open(":memory:");
        PreferenceStore::instance = &store;
        ShopData::ResetToProgramStart();
        CampaignData::ResetToProgramStart();
        engine::Random::Game().Seed(7);
    }
    void TearDown() override
    {
        // -1 ends the pinned clock. The tests that pin it do this themselves too, but a test that
        // stops at a failed ASSERT gets no further than its own line.
        engine::Time::SetUtcNowOverride(-1);
        ShopData::ResetToProgramStart();
        CampaignData::ResetToProgramStart();
        PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
    }

    // Reads through the obscured getter, since a plain GetString gives an empty text for this
    // record.
    std::string StoredItems() const { return store.GetObscuredString(ShopData::ITEMS_KEY); }
    void StoreItemsFixture(const std::string& file)
    {
        const std::string text = ReadWholeFile(FIXTURES + file);
        // An empty fixture would look like one more damaged record and let a test pass for the
        // wrong reason, so it fails here by name.
        ASSERT_FALSE(text.empty()) << file;
        store.SetObscuredString(ShopData::ITEMS_KEY, text);
    }
    /// A new run of the game on the same store.
    static void Restart()
    {
        // The reset comes first, so whatever is there after the load can have come from the store
        // alone.
        ShopData::ResetToProgramStart();
        ShopData::Load();
    }
    std::string AnalyticsLog() const { return ReadWholeFile(dataHome / engine::Analytics::FILE_NAME); }
    std::string ServicesLog() const { return ReadWholeFile(dataHome / engine::GameServices::FILE_NAME); }
    /// Where a damaged record goes at the tests' pinned clock (2024-03-01 12:00:00 UTC).
    static constexpr const char* DAMAGED_COPY_KEY = "items.damaged-20240301T120000Z";
    // The same moment as in the key above: 1709251200 is midnight of that day, and 43200 s bring
    // it to noon. The two constants have to change together.
    static constexpr std::int64_t PINNED_UTC_SECONDS = 1709294400;

    // Declared before the variable below, which takes its path from this folder when it is built.
    ScratchFolder dataHome;
    ScopedEnv dataHomeEnv{"TORVANE_DATA_HOME", dataHome.Path().c_str()};
    LogCapture log;
    PreferenceStore store;
};

} // namespace

// ---- the catalogue

TEST_F(ShopDataTest, ThePackagedCatalogueSellsEveryItemOnceAndEveryBattleItemIsASpell)
{
    ShopData::Load();
    std::set<Item> seen;
    for (const ShopData::ItemData& entry : ShopData::data.items)
    {
        // insert reports false for an item already in the set. No repeats here and ITEM_COUNT
        // entries at the end together mean that each item is sold exactly once.
        EXPECT_TRUE(seen.insert(entry.item).second) << ShopData::ItemName(entry.item);
        EXPECT_GT(entry.cost, 0);
        EXPECT_FALSE(entry.title.empty());
        EXPECT_FALSE(entry.description.empty());
        EXPECT_FALSE(entry.image.empty());
        EXPECT_EQ(entry.isInGameSpell, entry.item != Item::BASIC_LOOT_BOX) << ShopData::ItemName(entry.item);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(ShopData::ITEM_COUNT));
    EXPECT_EQ(ShopData::GetLootBoxCost(), 150);
    EXPECT_NE(ShopData::GetOffer(ShopData::OfferType::GEMS), nullptr);
    EXPECT_NE(ShopData::GetOffer(ShopData::OfferType::ITEMS), nullptr);
    EXPECT_FALSE(log.Has("ShopData.json"));
}

TEST_F(ShopDataTest, ABrokenCatalogueIsRefusedNamingItsFieldAndTheShopSellsNothing)
{
    struct Case
    {
        const char* folder;
        const char* field;
    };
    // The indices count from 0, so items[1] is the second entry. One bad field refuses the whole
    // catalogue: the entry before it isn't kept either, as the empty list below shows.
    const Case cases[] = {
        {"asset_cost_zero", "items[1].cost"},
        {"asset_item_twice", "items[1].item"},
        {"asset_offer_wrong_type", "itemOffers[0].type"},
        {"asset_bounds_crossed", "maxGemsPerFinishedLevel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        // Without the reset, the catalogue of the case before would count as already loaded and
        // the new folder might never be read.
        ShopData::ResetToProgramStart();
        log.Clear();
        engine::Assets::SetDataFolder(FIXTURES + c.folder);
        ShopData::Load();
        EXPECT_TRUE(log.Has(std::string("field '") + c.field + "'"));
        EXPECT_TRUE(ShopData::data.items.empty());
        EXPECT_EQ(ShopData::GetItemData(Item::MINER_GOLD_RUSH), nullptr);
        EXPECT_FALSE(ShopData::BuyItem(Item::MINER_GOLD_RUSH, false));
    }
}

// ---- the record

TEST_F(ShopDataTest, AFirstRunSavesAnEmptyRecordAndARoundTripKeepsEveryByte)
{
    // The first load writes the empty record at once, but makes no redemption record, as there is
    // nothing to redeem.
    ShopData::Load();
    EXPECT_EQ(StoredItems(), R"({"gems":0,"inventory":{}})");
    EXPECT_FALSE(store.HasKey(ShopData::REDEEM_KEY));

    ShopData::GiveGems(75);
    ShopData::GiveItem(Item::DUDIDARI_RAIN, 2);
    ShopData::GiveItem(Item::BASIC_LOOT_BOX, 1);
    ShopData::IntensifyRedeemItem("sword-skin", "tx-9");
    const std::string items = StoredItems();
    const std::string redeem = store.GetString(ShopData::REDEEM_KEY);
    // The inventory is written in the order of the names, not of the gifts: the chest was given
    // last and stands first. The exact text matters, because players' saved records have this
    // form.
    EXPECT_EQ(items, R"({"gems":75,"inventory":{"BASIC_LOOT_BOX":1,"DUDIDARI_RAIN":2}})");
    EXPECT_EQ(redeem, R"({"email":"","transactionId":"tx-9","itemId":"sword-skin","hasBeenRedeemed":false})");

    Restart();
    EXPECT_EQ(ShopData::GetGems(), 75);
    EXPECT_EQ(ShopData::gemsToDisplay, 75.f);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::DUDIDARI_RAIN), 2);
    EXPECT_TRUE(ShopData::HasPendingRedemption());
    // Saving straight after a load must give the same bytes, or a record would drift a little with
    // every run.
    ShopData::Save();
    EXPECT_EQ(StoredItems(), items);
    EXPECT_EQ(store.GetString(ShopData::REDEEM_KEY), redeem);
    // The record really is obscured: the plain text is nowhere in the store's value.
    EXPECT_EQ(store.GetString(ShopData::ITEMS_KEY), "");
}

TEST_F(ShopDataTest, AnUntrustworthyRecordReadsAsNothingAndIsKeptAsideAtTheNextSave)
{
    // The key of the damaged copy contains the time of saving, so the clock has to stand still for
    // the test to know it.
    engine::Time::SetUtcNowOverride(PINNED_UTC_SECONDS);
    const char* fixtures[] = {"items_malformed.json", "items_not_object.json", "items_gems_missing.json",
                              "items_gems_is_text.json"};
    for (const char* fixture : fixtures)
    {
        SCOPED_TRACE(fixture);
        // Clears the copy the previous fixture left behind, which has the same key and would
        // satisfy the check by itself.
        store.DeleteAll();
        log.Clear();
        StoreItemsFixture(fixture);
        ShopData::ResetToProgramStart();
        // False tells the caller that the record as a whole can't be believed. A single bad
        // inventory entry is treated more mildly, as a later test shows.
        EXPECT_FALSE(ShopData::Load());
        EXPECT_TRUE(log.Has("items"));
        EXPECT_EQ(ShopData::GetGems(), 0);
        EXPECT_TRUE(ShopData::inventory.empty());
        // Reading did not touch the stored record.
        EXPECT_EQ(StoredItems(), ReadWholeFile(FIXTURES + fixture));

        // The first save is the moment of danger for the old record. It is copied aside first, and
        // the new one starts from 0, so the 5 gems are all it holds.
        ShopData::GiveGems(5);
        EXPECT_TRUE(store.HasKey(DAMAGED_COPY_KEY));
        EXPECT_EQ(StoredItems(), R"({"gems":5,"inventory":{}})");
        EXPECT_TRUE(log.Has(DAMAGED_COPY_KEY));
    }
    engine::Time::SetUtcNowOverride(-1);
}

TEST_F(ShopDataTest, ARecordEditedByHandFailsItsCheckAndIsKeptAside)
{
    engine::Time::SetUtcNowOverride(PINNED_UTC_SECONDS);
    // A plain string where the obscured record should be: what an editor of the file would write.
    store.SetString(ShopData::ITEMS_KEY, R"({"gems":99999,"inventory":{}})");
    EXPECT_FALSE(ShopData::Load());
    EXPECT_EQ(ShopData::GetGems(), 0);
    ShopData::GiveGems(3);
    // The copy holds the edited text just as it stood, while the balance below counts from 0: none
    // of the 99999 gems came through.
    EXPECT_EQ(store.GetString(DAMAGED_COPY_KEY), R"({"gems":99999,"inventory":{}})");
    EXPECT_EQ(ShopData::GetGems(), 3);
    engine::Time::SetUtcNowOverride(-1);
}

TEST_F(ShopDataTest, BadMembersAreReadOneByOneKeepingTheRest)
{
    struct Case
    {
        const char* fixture;
        int gems;
        int rage;
        int rain;
        const char* warning;
    };
    // Each row gives what must survive. A text or a -2 in place of a count makes that one item 0
    // while the 3 rains stay; an inventory that isn't an object loses all items but keeps the 12
    // gems. An empty warning means that the log isn't checked.
    const Case cases[] = {
        {"items_entry_is_text.json", 12, 0, 3, "field 'inventory.RURIDUZUZE_RAGE'"},
        {"items_inventory_is_array.json", 12, 0, 0, "field 'inventory'"},
        {"items_negative.json", 0, 0, 3, "'inventory.RURIDUZUZE_RAGE' was -2"},
        {"items_unknown_name_and_floats.json", 12, 0, 3, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        store.DeleteAll();
        log.Clear();
        StoreItemsFixture(c.fixture);
        ShopData::ResetToProgramStart();
        // Load still reports success here: bad members are dropped one at a time, and the record
        // isn't put aside.
        EXPECT_TRUE(ShopData::Load());
        EXPECT_EQ(ShopData::GetGems(), c.gems);
        EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::RURIDUZUZE_RAGE), c.rage);
        EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::DUDIDARI_RAIN), c.rain);
        if (*c.warning)
        {
            EXPECT_TRUE(log.Has(c.warning));
        }
    }
    // A name this build doesn't know is kept and written back.
    ShopData::Save();
    // This reads what the last case left in memory, so the row with the unknown name must stay
    // last in the table.
    EXPECT_EQ(StoredItems(), R"({"gems":12,"inventory":{"DUDIDARI_RAIN":3,"FROST_NOVA":4}})");
}

TEST_F(ShopDataTest, ADamagedRedemptionLeavesTheGemsAlone)
{
    // The two records lie under separate keys, so a bad redemption is dropped alone and Load still
    // succeeds with the 30 gems.
    store.SetObscuredString(ShopData::ITEMS_KEY, R"({"gems":30,"inventory":{}})");
    store.SetString(ShopData::REDEEM_KEY, ReadWholeFile(FIXTURES + "redeem_wrong_type.json"));
    EXPECT_TRUE(ShopData::Load());
    EXPECT_EQ(ShopData::GetGems(), 30);
    EXPECT_FALSE(ShopData::intensifyItemToRedeem.has_value());
    EXPECT_TRUE(log.Has("field 'transactionId'"));
}

// ---- gems

TEST_F(ShopDataTest, GivingNoGemsReportsAndSavesNothing)
{
    ShopData::Load();
    // Loading has just written the empty record. With the key removed, it can come back only if
    // the empty gift saves.
    store.DeleteKey(ShopData::ITEMS_KEY);
    ShopData::GiveGems(0, "SomeEvent", true, "Some Gems");
    EXPECT_FALSE(store.HasKey(ShopData::ITEMS_KEY)) << "saved although nothing changed";
    EXPECT_EQ(AnalyticsLog().find("Some Gems"), std::string::npos);
    EXPECT_EQ(ServicesLog().find("SomeEvent"), std::string::npos);
}

TEST_F(ShopDataTest, GivingGemsReportsThemAndTheCountersFollowOrAnimate)
{
    // The third argument is false, so no effect is asked for and the counter moves together with
    // the balance.
    ShopData::GiveGems(12, "SomeEvent", false, "Some Gems");
    EXPECT_EQ(ShopData::GetGems(), 12);
    EXPECT_EQ(ShopData::gemsToDisplay, 12.f);
    EXPECT_NE(AnalyticsLog().find(R"("Some Gems" {"amount":12})"), std::string::npos);
    EXPECT_NE(ServicesLog().find(R"(event "SomeEvent" 12)"), std::string::npos);

    // With an effect on screen the counters wait for the flying gems.
    static int effectFrom = -1, effectTo = -1;
    // The lambda captures nothing, which is why the two values it records are static.
    ShopData::gemRewardEffectPlayer = [](int from, int to, const engine::GameObject*)
    {
        effectFrom = from;
        effectTo = to;
    };
    ShopData::GiveGems(8, {}, true);
    EXPECT_EQ(ShopData::GetGems(), 20);
    // The balance is 12 + 8 = 20 at once, but the counter stays at 12, and the effect is told to
    // carry it from 12 to 20.
    EXPECT_EQ(ShopData::gemsToDisplay, 12.f);
    EXPECT_EQ(effectFrom, 12);
    EXPECT_EQ(effectTo, 20);
}

TEST_F(ShopDataTest, TheCountersSnapToTheBalanceWhenANewScreenOpens)
{
    // This effect never moves the counter, so when it reaches 30 below, the scene change must have
    // done it.
    ShopData::gemRewardEffectPlayer = [](int, int, const engine::GameObject*) {};
    ShopData::GiveGems(30, {}, true);
    EXPECT_EQ(ShopData::gemsToDisplay, 0.f);
    engine::SceneManager::Register("ShopDataTestScreen", [] {});
    ASSERT_TRUE(engine::SceneManager::Load("ShopDataTestScreen"));
    EXPECT_EQ(ShopData::gemsToDisplay, 30.f);
    engine::SceneManager::Reset();
}

TEST_F(ShopDataTest, SpendingMoreGemsThanOwnedLeavesNone)
{
    ShopData::GiveGems(30);
    ShopData::SpendGems(12);
    EXPECT_EQ(ShopData::GetGems(), 18);
    // 18 - 100 stops at 0 instead of going negative, and both the counter and the stored record
    // follow.
    ShopData::SpendGems(100);
    EXPECT_EQ(ShopData::GetGems(), 0);
    EXPECT_EQ(ShopData::gemsToDisplay, 0.f);
    Restart();
    EXPECT_EQ(ShopData::GetGems(), 0);
}

TEST_F(ShopDataTest, ABattleWinGivesTwoToNineGemsAndHalfInZaruduzUrizu)
{
    struct Case
    {
        int saveSlot;
        int lowest;
        int highest;
    };
    // Half is taken in whole numbers: 2 / 2 = 1 and 9 / 2 = 4, which gives 1 to 4 where the other
    // slot gives 2 to 9.
    const Case cases[] = {{0, 2, 9}, {CampaignData::ENDLESS_DEADS_SAVE_SLOT, 1, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.saveSlot);
        CampaignData::SetSaveSlot(c.saveSlot);
        std::set<int> seen;
        // 400 draws for at most eight values make it all but certain that each turns up, and the
        // fixed seed keeps the result the same in every run.
        for (int win = 0; win < 400; ++win)
        {
            const int before = ShopData::GetGems();
            const int amount = ShopData::GenerateGems(100 + win, win % 3);
            EXPECT_EQ(ShopData::GetGems() - before, amount);
            seen.insert(amount);
        }
        // A std::set is ordered, so its ends are the smallest and largest amounts. The size then
        // rules out gaps: 9 - 2 + 1 = 8 different values.
        EXPECT_EQ(*seen.begin(), c.lowest);
        EXPECT_EQ(*seen.rbegin(), c.highest);
        EXPECT_EQ(static_cast<int>(seen.size()), c.highest - c.lowest + 1);
    }
    EXPECT_NE(ServicesLog().find(std::string("event \"") + std::string(ShopData::BATTLE_WON_EVENT)),
              std::string::npos);
}

TEST_F(ShopDataTest, TheWelcomeGiftComesOncePerInstallation)
{
    // Asking whether the gift is due must not use it up, since it is given right afterwards. After
    // the restart both calls say no, so the mark is in the store and not just in memory.
    EXPECT_TRUE(ShopData::IsWelcomeGiftDue());
    EXPECT_TRUE(ShopData::GiveWelcomeGift());
    EXPECT_EQ(ShopData::GetGems(), ShopData::WELCOME_GIFT_GEMS);
    Restart();
    EXPECT_FALSE(ShopData::IsWelcomeGiftDue());
    EXPECT_FALSE(ShopData::GiveWelcomeGift());
    EXPECT_EQ(ShopData::GetGems(), ShopData::WELCOME_GIFT_GEMS);
}

// ---- items

TEST_F(ShopDataTest, BuyingTakesTheCostOnlyWhenTheGemsCoverIt)
{
    // There is no Load before this, so the first use of the shop has to read the catalogue by
    // itself.
    const int cost = ShopData::GetItemData(Item::RURIDUZUZE_RAGE)->cost;
    static int purchaseEffects = 0;
    purchaseEffects = 0;
    // Adds 1 for a purchase and 0 for a plain gift, so the free grant further down must leave the
    // count at 1.
    ShopData::itemRewardEffectPlayer = [](Item, float, bool isPurchase) { purchaseEffects += isPurchase; };

    // One gem short is refused and changes nothing. The single gem added next makes the balance
    // equal to the cost, which is enough and leaves 0.
    ShopData::GiveGems(cost - 1);
    EXPECT_FALSE(ShopData::BuyItem(Item::RURIDUZUZE_RAGE, false));
    EXPECT_EQ(ShopData::GetGems(), cost - 1);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::RURIDUZUZE_RAGE), 0);

    ShopData::GiveGems(1);
    EXPECT_TRUE(ShopData::BuyItemButton("RURIDUZUZE_RAGE"));
    EXPECT_EQ(ShopData::GetGems(), 0);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::RURIDUZUZE_RAGE), 1);
    EXPECT_EQ(purchaseEffects, 1);

    // A free grant (a scripted lesson) costs nothing and shows no purchase.
    EXPECT_TRUE(ShopData::BuyItem(Item::MINER_GOLD_RUSH, true));
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::MINER_GOLD_RUSH), 1);
    EXPECT_EQ(purchaseEffects, 1);
    EXPECT_FALSE(ShopData::BuyItemButton("NO_SUCH_ITEM"));

    Restart();
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::RURIDUZUZE_RAGE), 1);
}

TEST_F(ShopDataTest, ConsumingUsesOneAndReportsTheSpendOnlyWhenThereIsOne)
{
    // With none in the inventory the call fails and reports no spending, as nothing was used.
    EXPECT_FALSE(ShopData::ConsumeItem(Item::STATUE_TURRET));
    EXPECT_EQ(AnalyticsLog().find("Gems Spent"), std::string::npos);

    ShopData::GiveItem(Item::STATUE_TURRET, 1);
    EXPECT_TRUE(ShopData::ConsumeItem(Item::STATUE_TURRET));
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::STATUE_TURRET), 0);
    // Using the item is what reports the gems, at its catalogue price, even though this one was
    // given and not bought.
    const int cost = ShopData::GetItemData(Item::STATUE_TURRET)->cost;
    EXPECT_NE(AnalyticsLog().find("\"Gems Spent\" {\"gems\":" + std::to_string(cost) + "}"), std::string::npos);
    EXPECT_NE(AnalyticsLog().find("\"Turret Power\""), std::string::npos);
    EXPECT_FALSE(ShopData::ConsumeItem(Item::STATUE_TURRET));

    Restart();
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::STATUE_TURRET), 0);
}

TEST_F(ShopDataTest, ChestsReportTheirArrivalAndItemsFlyInWithADelay)
{
    static std::vector<float> delays;
    // The vector is static so that the lambda can reach it without a capture, and it is emptied in
    // case the test runs twice in one process.
    delays.clear();
    ShopData::itemRewardEffectPlayer = [](Item, float delay, bool) { delays.push_back(delay); };
    ShopData::GiveItem(Item::BASIC_LOOT_BOX, 3, true);
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX), 3);
    EXPECT_NE(AnalyticsLog().find(R"("Chest Received" {"chests":3})"), std::string::npos);
    // Three chests make three calls, one for each, and every delay must lie between 0.4 and 0.8 s.
    ASSERT_EQ(delays.size(), 3u);
    for (float delay : delays)
    {
        EXPECT_GE(delay, 0.4f);
        EXPECT_LE(delay, 0.8f);
    }
}

TEST_F(ShopDataTest, OffersAreDrawnByWeightAndNoneWithoutWeight)
{
    ShopData::Load();
    // The weights are 0 and 3, so the whole range of the draw belongs to the second offer. Fifty
    // draws must all give 25.
    ShopData::data.gemOffers = {{ShopData::OfferType::GEMS, 10, 0}, {ShopData::OfferType::GEMS, 25, 3}};
    for (int draw = 0; draw < 50; ++draw)
    {
        const ShopData::Offer* offer = ShopData::GetOffer(ShopData::OfferType::GEMS);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->num, 25);
    }
    // Now the weights add up to 0 and there is nothing to draw from; the answer is null, the same
    // as for the empty list below. Callers have to be ready for that.
    ShopData::data.gemOffers[1].chanceMultiplier = 0;
    EXPECT_EQ(ShopData::GetOffer(ShopData::OfferType::GEMS), nullptr);
    ShopData::data.itemOffers.clear();
    EXPECT_EQ(ShopData::GetOffer(ShopData::OfferType::ITEMS), nullptr);
}

// ---- redemption record

TEST_F(ShopDataTest, ARedemptionGoesFromPendingToRedeemedOnceAndStaysStored)
{
    ShopData::IntensifySetEmail("nobody@example.com"); // nothing pending: ignored
    EXPECT_FALSE(ShopData::intensifyItemToRedeem.has_value());
    ShopData::IntensifyRedeemItem("chest", "tx-1");
    ShopData::IntensifySetEmail("player@example.com");
    EXPECT_TRUE(ShopData::HasPendingRedemption());
    // Finishing marks the record instead of deleting it. It is no longer pending, yet after the
    // restart it is still there with its email.
    ShopData::IntensifyFinalizeRequest();
    EXPECT_FALSE(ShopData::HasPendingRedemption());
    Restart();
    ASSERT_TRUE(ShopData::intensifyItemToRedeem.has_value());
    EXPECT_EQ(ShopData::intensifyItemToRedeem->email, "player@example.com");
    EXPECT_TRUE(ShopData::intensifyItemToRedeem->hasBeenRedeemed);
}
