/*
 * Checks the ways a player earns chests and what comes out of them, under a pinned clock and a
 * seeded random generator. Stars fill chests that wait until they are collected, and the daily
 * chest goes through READY, UNLOCKING, COLLECT and WAITING as the clock moves; both end as
 * BASIC_LOOT_BOX items in the ShopData inventory. Opening one uses it up and draws distinct
 * entries from a weighted pool, and an entry pays out in gems, shop items or skins. The classes
 * share static state and the preference store, so the fixture resets them before and after each
 * test. Callbacks that normally drive the display are replaced by lambdas that record their
 * arguments.
 */
#include "economy/LootBoxData.h"

#include "economy/DailyChestData.h"
#include "economy/ShopData.h"
#include "economy/SkinData.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/PreferenceStore.h"
#include "platform/services/Analytics.h"
#include "LogCapture.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

using engine::PreferenceStore;
using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::ScratchFolder;
using LootBoxItem = LootBoxData::LootBoxItem;
using LootType = LootBoxItem::LootType;
using State = DailyChestData::DAILY_CHEST_STATE;
using Item = ShopData::Item;

namespace
{

constexpr std::int64_t START_UTC = 1709294400; // 2024-03-01 12:00:00 UTC
constexpr std::int64_t HOUR = 3600;

/// A fresh process with the game's data folder, an empty in-memory store and a pinned UTC clock.
class LootBoxDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        store.Open(":memory:");
        PreferenceStore::instance = &store;
        ResetAll();
        SetClock(START_UTC);
        // The generator is shared by the whole process. A fixed seed makes the draws repeat from
        // run to run, so the statistical test below gives the same result for the same code.
        engine::Random::Game().Seed(20240301);
    }
    // The order matters at the end: the classes are reset while the store is still installed, and
    // the pointer is cleared before the store it refers to is destroyed.
    void TearDown() override
    {
        engine::Time::SetUtcNowOverride(-1);
        ResetAll();
        PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
    }
    // The daily chest isn't listed because its tests hold it as an object read by
    // DailyChestData::Load, and each test begins with an empty store.
    static void ResetAll()
    {
        LootBoxData::ResetToProgramStart();
        SkinData::ResetToProgramStart();
        ShopData::ResetToProgramStart();
    }
    static void SetClock(std::int64_t utc) { engine::Time::SetUtcNowOverride(utc); }
    static int Boxes() { return ShopData::GetNumberOfItemInInventory(Item::BASIC_LOOT_BOX); }
    std::string AnalyticsLog() const { return ReadWholeFile(dataHome / engine::Analytics::FILE_NAME); }

    // Declared before the environment override, which takes its path from this folder while the
    // fixture is being built.
    ScratchFolder dataHome;
    ScopedEnv dataHomeEnv{"TORVANE_DATA_HOME", dataHome.Path().c_str()};
    LogCapture log;
    PreferenceStore store;
};

// Arguments of the latest star pop-up. The -1 values can't be mistaken for a real call, and times
// tells whether one was made.
struct Shown
{
    int before = -1;
    int amount = -1;
    int times = 0;
};
// The lambdas capture nothing and write to these variables at namespace scope, so they never refer
// to a local of a finished test. The values outlive a test, so each test clears the one it uses
// before checking it.
Shown starsShown;
std::vector<const LootBoxItem*> boxShown;
int chestsAnnounced = 0;

} // namespace

// ---- stars

TEST_F(LootBoxDataTest, EveryTwentyStarsFillAChestThatWaitsToBeCollected)
{
    LootBoxData::starsAwardedPlayer = [](int before, int amount) { starsShown = {before, amount, starsShown.times + 1}; };
    const struct
    {
        // 19 + 3 makes 22: twenty stars become a chest and 2 remain. 18 + 1 stops one short, and 0
        // + 20 lands on the threshold, which fills a chest and leaves 0. An award of 0 changes
        // nothing and shows no pop-up.
        int stars, award, starsAfter, chestsAfter;
    } cases[] = {{19, 3, 2, 1}, {18, 1, 19, 0}, {0, 20, 0, 1}, {17, 3, 0, 1}, {5, 0, 5, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.stars << " + " << c.award);
        // Loaded before the fields are set by hand, because the class also reads its record on
        // demand, and a load during the award could replace these values.
        LootBoxData::Load();
        LootBoxData::lootBoxSaveData = {c.stars, 0};
        starsShown = {};
        LootBoxData::AwardStars(c.award);
        EXPECT_EQ(LootBoxData::GetCurrentStars(), c.starsAfter);
        EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), c.chestsAfter);
        if (c.award > 0)
        {
            EXPECT_EQ(starsShown.before, c.stars) << "the pop-up starts from the stars before";
            EXPECT_EQ(starsShown.amount, c.award);
        }
        else
            EXPECT_EQ(starsShown.times, 0);
    }
    EXPECT_NE(AnalyticsLog().find("\"Award Stars\" {\"stars\":3}"), std::string::npos);

    // Saved at once; collecting puts every filled chest into the inventory.
    LootBoxData::lootBoxSaveData = {12, 2};
    LootBoxData::Save();
    // Dropping the state in memory makes the next getter read the saved record; the 2 it returns
    // can only have come from the store.
    LootBoxData::ResetToProgramStart();
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 2);
    LootBoxData::CollectStarChests();
    EXPECT_EQ(Boxes(), 2);
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 0);
    EXPECT_EQ(LootBoxData::GetCurrentStars(), 12);
    // Collecting sets only the waiting chests back to 0; the 12 stars towards the next one stay.
    EXPECT_EQ(store.GetString(LootBoxData::SAVE_KEY), R"({"lootBoxUnlockWithStars":12,"lootBoxesToCollect":0})");
    LootBoxData::CollectStarChests(); // nothing waits
    EXPECT_EQ(Boxes(), 2);
}

TEST_F(LootBoxDataTest, ADamagedOrOutOfRangeRecordIsReadSafelyAndNothingIsLost)
{
    store.SetString(LootBoxData::SAVE_KEY, R"({"lootBoxUnlockWithStars": -4, "lootBoxesToCollect": 3})");
    EXPECT_TRUE(LootBoxData::Load());
    // The negative field is read as 0 on its own, and its valid neighbour keeps the stored 3.
    EXPECT_EQ(LootBoxData::GetCurrentStars(), 0);
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), 3);
    EXPECT_TRUE(log.Has("lootBoxSaveData: 'lootBoxUnlockWithStars' was -4"));

    // Beyond the top: the stars of a chest not yet filled, and a count of chests the next award and
    // the collection can take.
    LootBoxData::ResetToProgramStart();
    store.SetString(LootBoxData::SAVE_KEY, R"({"lootBoxUnlockWithStars": 2147483647, "lootBoxesToCollect": 2147483647})");
    EXPECT_TRUE(LootBoxData::Load());
    // One star below a full chest is the highest count that makes sense, since the twentieth star
    // turns into a chest.
    EXPECT_EQ(LootBoxData::GetCurrentStars(), LootBoxData::CHEST_UNLOCK_WITH_STARS_AMOUNT - 1);
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), LootBoxData::MAX_STAR_CHESTS_TO_COLLECT);
    EXPECT_TRUE(log.Has("lootBoxSaveData: 'lootBoxesToCollect' was 2147483647, outside 0 to 1000; read as 1000"));
    LootBoxData::AwardStars(1);
    EXPECT_EQ(LootBoxData::GetCurrentStars(), 0);
    // The limit of 1000 applies when a record is read, not when a chest is earned, so the count
    // may reach 1001 here. Starting from the stored 2147483647, adding one would overflow a 32-bit
    // int.
    EXPECT_EQ(LootBoxData::GetNumberOfStarChestsToCollect(), LootBoxData::MAX_STAR_CHESTS_TO_COLLECT + 1);

    LootBoxData::ResetToProgramStart();
    // The closing brace is missing, so the text as a whole can't be parsed, unlike the records
    // above with a bad number in them.
    store.SetString(LootBoxData::SAVE_KEY, R"({"lootBoxUnlockWithStars": "many")");
    EXPECT_FALSE(LootBoxData::Load());
    EXPECT_TRUE(log.Has("lootBoxSaveData"));
    LootBoxData::AwardStars(3);
    // The unreadable text is kept under a second key that ends in the pinned time, 12:00:00 UTC on
    // 1 March 2024. The award itself starts from zero stars, which gives 3.
    EXPECT_EQ(store.GetString("lootBoxSaveData.damaged-20240301T120000Z"), R"({"lootBoxUnlockWithStars": "many")");
    EXPECT_EQ(LootBoxData::GetCurrentStars(), 3);
}

// ---- the pool and the boxes

TEST_F(LootBoxDataTest, ThePoolWeighsEveryRewardByThreeThousandOverItsWorthInGems)
{
    EXPECT_EQ(LootBoxItem::GemCostToRarity(10), 300);
    EXPECT_EQ(LootBoxItem::GemCostToRarity(20), 150);
    EXPECT_EQ(LootBoxItem::GemCostToRarity(100), 30);
    // 3000 / 35 is 85.7, which becomes 86 and isn't cut to 85. A worth of 0 gives weight 0 without
    // a division by zero.
    EXPECT_EQ(LootBoxItem::GemCostToRarity(35), 86);
    EXPECT_EQ(LootBoxItem::GemCostToRarity(0), 0);

    LootBoxItem::Init();
    const std::vector<LootBoxItem>& pool = LootBoxItem::items;
    ASSERT_GE(pool.size(), 3u);
    // The first places of the pool are fixed: gem entries are looked up here by index, so
    // reordering them breaks these checks.
    EXPECT_EQ(pool[0].lootType, LootType::GEM);
    EXPECT_EQ(pool[0].amount, 10);
    EXPECT_EQ(pool[2].amount, 100);
    int items = 0, skins = 0, total = 0;
    for (const LootBoxItem& entry : pool)
    {
        total += entry.rarity;
        EXPECT_GT(entry.rarity, 0);
        if (entry.lootType == LootType::ITEM)
        {
            ++items;
            EXPECT_NE(entry.itemType, Item::BASIC_LOOT_BOX) << "a box never holds a box";
            // An item's weight follows from its shop price, so changing a price also changes how
            // often the item is drawn.
            EXPECT_EQ(entry.rarity, LootBoxItem::GemCostToRarity(ShopData::GetItemData(entry.itemType)->cost));
        }
        if (entry.lootType == LootType::SKIN)
        {
            ++skins;
            // An ASSERT, because the next lines read through the pointer.
            ASSERT_NE(entry.skin, nullptr);
            EXPECT_GT(entry.skin->cost, 0) << "free skins stay out";
            EXPECT_EQ(entry.rarity, LootBoxItem::GemCostToRarity(entry.skin->cost));
        }
    }
    // The pool has each shop item once except the loot box itself, hence one less than ITEM_COUNT.
    EXPECT_EQ(items, ShopData::ITEM_COUNT - 1);
    EXPECT_EQ(skins, 25) << "five priced families for five kinds";
    // An entry's chance is its weight divided by totalRarity, so the stored total has to match the
    // sum of the weights whenever the pool changes.
    EXPECT_EQ(LootBoxItem::totalRarity, total);
}

TEST_F(LootBoxDataTest, DrawsFollowTheWeightsAndABoxNeverHoldsAnEntryTwice)
{
    LootBoxItem::Init();
    const std::vector<LootBoxItem>& pool = LootBoxItem::items;
    // Counts by address: GenerateItem returns a pointer into the pool, so the vector must not be
    // resized while these keys are in use.
    std::map<const LootBoxItem*, int> drawn;
    constexpr int DRAWS = 60000;
    for (int i = 0; i < DRAWS; ++i)
        ++drawn[LootBoxItem::GenerateItem()];
    for (const LootBoxItem& entry : pool)
    {
        // With a total weight of 3000, say, an entry of weight 300 would be expected 6000 times,
        // and the slack would be 5 * 77.5 + 3, about 390. The square root of the expected count is
        // slightly more than the true binomial deviation, so the bound errs on the wide side.
        const double expected = static_cast<double>(DRAWS) * entry.rarity / LootBoxItem::totalRarity;
        // Within five standard deviations of a binomial count (and a few draws for the rarest).
        const double slack = 5.0 * std::sqrt(expected) + 3.0;
        // Indexing the map adds a zero for an entry that was never drawn, so that entry is judged
        // as well.
        EXPECT_NEAR(drawn[&entry], expected, slack) << "entry of weight " << entry.rarity;
    }

    bool hasTwoGemEntries = false;
    for (int i = 0; i < 3000; ++i)
    {
        const LootBoxData::LootBox box;
        ASSERT_EQ(box.items.size(), static_cast<std::size_t>(LootBoxData::LootBox::NUM_ITEMS));
        // Compares addresses, not kinds: a set smaller than the list would mean the same pool
        // entry was drawn twice.
        EXPECT_EQ(std::set<const LootBoxItem*>(box.items.begin(), box.items.end()).size(), box.items.size());
        int gems = 0;
        for (const LootBoxItem* item : box.items)
            gems += item->lootType == LootType::GEM ? 1 : 0;
        // Remembers whether some box held two gem entries. This shows that only the same entry is
        // barred from repeating, not a second reward of the same kind.
        hasTwoGemEntries = hasTwoGemEntries || gems >= 2;
    }
    EXPECT_TRUE(hasTwoGemEntries) << "two different gem entries may share a box";
}

TEST_F(LootBoxDataTest, ABoxFromAPoolSmallerThanABoxHoldsTheWholePool)
{
    LootBoxItem::Init();
    LootBoxItem::items.resize(2);
    // The total is set again by hand to match the two entries left, because draws are made against
    // it.
    LootBoxItem::totalRarity = LootBoxItem::items[0].rarity + LootBoxItem::items[1].rarity;
    const LootBoxData::LootBox box; // would draw for ever if it waited for four
    EXPECT_EQ(box.items.size(), 2u);
}

TEST_F(LootBoxDataTest, OpeningUsesABoxAndShowsFourRewardsGrantedAsTheirCardsTurn)
{
    // The box is passed by reference, so its list is copied out for the checks after the call. The
    // copied pointers still refer to the pool's entries.
    LootBoxData::lootBoxShower = [](const LootBoxData::LootBox& box) { boxShown = box.items; };
    boxShown.clear();
    // With an empty inventory the call returns false and the display callback isn't run.
    EXPECT_FALSE(LootBoxData::OpenLootBox()) << "no box to open";
    EXPECT_TRUE(boxShown.empty());

    ShopData::GiveItem(Item::BASIC_LOOT_BOX, 1);
    ASSERT_TRUE(LootBoxData::OpenLootBox());
    EXPECT_EQ(Boxes(), 0);
    ASSERT_EQ(boxShown.size(), 4u);
    EXPECT_NE(AnalyticsLog().find("\"Open Chest\""), std::string::npos);
    EXPECT_NE(AnalyticsLog().find("\"Open Loot Box\""), std::string::npos);
}

TEST_F(LootBoxDataTest, EachKindOfRewardIsGrantedAndASkinAlreadyOwnedGivesItsPrice)
{
    LootBoxItem::Init();
    const LootBoxItem* gems = nullptr;
    const LootBoxItem* item = nullptr;
    const LootBoxItem* skin = nullptr;
    for (const LootBoxItem& entry : LootBoxItem::items)
    {
        // The null checks keep the first match of each kind. The entry of 20 gems is picked by
        // amount, so the gem total can be worked out below.
        if (!gems && entry.lootType == LootType::GEM && entry.amount == 20)
            gems = &entry;
        if (!item && entry.lootType == LootType::ITEM && entry.itemType == Item::THE_ELITE)
            item = &entry;
        if (!skin && entry.lootType == LootType::SKIN)
            skin = &entry;
    }
    ASSERT_TRUE(gems && item && skin);
    EXPECT_TRUE(gems->GiveToUser(nullptr));
    EXPECT_EQ(ShopData::GetGems(), 20);
    EXPECT_TRUE(item->GiveToUser(nullptr));
    EXPECT_EQ(ShopData::GetNumberOfItemInInventory(Item::THE_ELITE), 1);

    const UnitType kind = Torvane::Skin::GetTypeFromSkinnableUnit(skin->skin->unit);
    // Copied into a string before the skin is granted, so the comparison afterwards is with the
    // name worn at this point.
    const std::string worn = SkinData::GetCurrentSkin(kind).name;
    EXPECT_TRUE(skin->GiveToUser(nullptr));
    EXPECT_TRUE(SkinData::IsPurchased(skin->skin));
    EXPECT_EQ(SkinData::GetCurrentSkin(kind).name, worn) << "owned, not worn";
    const std::string skins = store.GetString(SkinData::SAVE_KEY);
    // False doesn't mean that nothing was given: it marks the skin as already owned, with its
    // price paid out in gems. Granting the item cost nothing, so the total is the earlier 20 plus
    // that price.
    EXPECT_FALSE(skin->GiveToUser(nullptr)) << "drawn again: its price instead";
    EXPECT_EQ(ShopData::GetGems(), 20 + skin->skin->cost);
    EXPECT_EQ(store.GetString(SkinData::SAVE_KEY), skins) << "the skin list is unchanged";
}

// ---- the daily chest

TEST_F(LootBoxDataTest, ANewPlayersDailyChestIsReadyAtOnceAndGoesRoundItsStates)
{
    LootBoxData::chestAwardedShower = [] { ++chestsAnnounced; };
    chestsAnnounced = 0;
    DailyChestData chest = DailyChestData::Load();
    EXPECT_EQ(chest.GetCurrentState(), State::READY);
    // Collect refuses in any state but COLLECT, here READY, and its return value tells whether a
    // box was given.
    EXPECT_FALSE(chest.Collect()) << "nothing to collect yet";

    chest.StartUnlocking();
    EXPECT_EQ(chest.GetCurrentState(), State::UNLOCKING);
    EXPECT_EQ(chest.TimeLeftToUnlock(), 6 * HOUR);
    SetClock(START_UTC + 6 * HOUR);
    // The end of the 6 hours is still part of the unlocking; the state changes only once the clock
    // is past it, hence the extra second below.
    EXPECT_EQ(chest.GetCurrentState(), State::UNLOCKING) << "the 6 hours have to be over";
    SetClock(START_UTC + 6 * HOUR + 1);

    // A restart reads the same chest.
    chest = DailyChestData::Load();
    EXPECT_EQ(chest.GetCurrentState(), State::COLLECT);
    EXPECT_TRUE(chest.Collect());
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(chestsAnnounced, 1);
    EXPECT_EQ(chest.GetCurrentState(), State::WAITING);
    // The wait runs from the moment of collecting and not from the start of the unlocking:
    // collected at 6 h and 1 s, the chest has the full 12 hours before it.
    EXPECT_EQ(chest.TimeLeftToWait(), 12 * HOUR);
    EXPECT_EQ(DailyChestData::FormatTimeLeft(chest.TimeLeftToWait()), "12 Hours");
    // The wait ends at 18 h and 1 s, so 59 minutes and 1 second remain, and the text drops the odd
    // second.
    SetClock(START_UTC + 18 * HOUR - 59 * 60);
    EXPECT_EQ(DailyChestData::FormatTimeLeft(chest.TimeLeftToWait()), "59 Minutes");
    SetClock(START_UTC + 18 * HOUR + 2);
    EXPECT_EQ(chest.GetCurrentState(), State::READY);
    EXPECT_EQ(store.GetString(DailyChestData::CURRENT_STATE_KEY), "READY") << "saved after each evaluation";
}

TEST_F(LootBoxDataTest, SkippingCostsAGemPerStartedTenSecondsAndNeedsTheGems)
{
    DailyChestData chest = DailyChestData::Load();
    chest.StartUnlocking();
    // Six hours are 21600 seconds, and at a gem for ten seconds that makes 2160, the highest price
    // a skip can have.
    EXPECT_EQ(chest.GetGemCostToSkip(), DailyChestData::MAX_SKIP_GEMS);
    EXPECT_EQ(DailyChestData::MAX_SKIP_GEMS, 2160);

    SetClock(START_UTC + HOUR);
    const int cost = chest.GetGemCostToSkip();
    // Five hours are left, at 360 gems an hour: 1800.
    EXPECT_EQ(cost, 5 * 360);
    ShopData::GiveGems(cost - 1);
    // A refused skip has no side effects: the chest goes on unlocking and the gems stay as they
    // were.
    EXPECT_FALSE(chest.SkipUnlocking()) << "a gem short";
    EXPECT_EQ(chest.GetCurrentState(), State::UNLOCKING);
    EXPECT_EQ(ShopData::GetGems(), cost - 1);
    ShopData::GiveGems(1);
    EXPECT_TRUE(chest.SkipUnlocking());
    EXPECT_EQ(ShopData::GetGems(), 0);
    EXPECT_EQ(chest.GetCurrentState(), State::COLLECT);

    // The next chest, with the seconds left counted to the gem.
    ASSERT_TRUE(chest.Collect());
    // The last chest was collected at 1 h, so its wait ended at 13 h and this one can be started
    // at 14 h. Its 6 hours run until 20 h, the moment the cases below count back from.
    SetClock(START_UTC + 14 * HOUR);
    chest.StartUnlocking();
    const struct
    {
        // Seconds are rounded up to a whole gem: 61 costs 7, 60 costs 6, and a single second still
        // costs 1. The rows go down so that the clock only moves forward, because the chest
        // doesn't follow a clock that is set back.
        std::int64_t secondsLeft;
        int gems;
    } cases[] = {{61, 7}, {60, 6}, {59, 6}, {1, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        SetClock(START_UTC + 20 * HOUR - c.secondsLeft);
        EXPECT_EQ(chest.GetGemCostToSkip(), c.gems) << c.secondsLeft << " s left";
    }
}

TEST_F(LootBoxDataTest, TheChestsTimesAreStoredAsUtcTicksAndStrangeKeysKeepTheirDefaults)
{
    // The stored number is the plain tick count used further down, 638448912000000000, plus 2 to
    // the power of 62, which serves as the UTC mark. Reading accepts both forms.
    EXPECT_EQ(DailyChestData::TimeToStored(START_UTC), "5250134930427387904");
    std::int64_t read = 0;
    ASSERT_TRUE(DailyChestData::TimeFromStored("5250134930427387904", read));
    EXPECT_EQ(read, START_UTC);
    ASSERT_TRUE(DailyChestData::TimeFromStored("638448912000000000", read)) << "ticks without the UTC mark";
    EXPECT_EQ(read, START_UTC);
    // The whole text has to be a plain number: a trailing space, a minus sign or a hex prefix is
    // refused. The largest signed 64-bit value is refused too, although it consists only of
    // digits.
    for (const char* bad : {"", "yesterday", "12 ", "-5", "9223372036854775807", "0x10"})
        EXPECT_FALSE(DailyChestData::TimeFromStored(bad, read)) << bad;

    store.SetString(DailyChestData::CURRENT_STATE_KEY, "OPENING");
    store.SetString(DailyChestData::TIME_OF_LAST_UNLOCK_KEY, "last tuesday");
    const DailyChestData chest = DailyChestData::Load();
    // The fields are read directly because GetCurrentState would evaluate the chest first. The
    // default start lies 48 hours back, longer than the wait of 12, so an evaluation would turn
    // WAITING into READY.
    EXPECT_EQ(chest.currentState, State::WAITING);
    EXPECT_EQ(chest.timeOfLastUnlock, START_UTC - 48 * HOUR);
    EXPECT_TRUE(log.Has("currentState"));
    EXPECT_TRUE(log.Has("timeOfLastUnlock"));
}

// What a moved clock does: the chest goes by the latest time it has seen. Moving the clock back stands
// its timers still (nothing is lost, nothing repeats); moving it forward runs them ahead on credit,
// repaid by standing still once the clock comes back.
TEST_F(LootBoxDataTest, AClockMovedBackStandsTheTimersStillAndLosesNothing)
{
    DailyChestData chest = DailyChestData::Load();
    chest.StartUnlocking();
    SetClock(START_UTC + 2 * HOUR);
    // This look matters for the test: it makes the chest note 2 h as the latest time seen, which
    // the 4 hours left after the jump back are measured from.
    EXPECT_EQ(chest.GetCurrentState(), State::UNLOCKING); // the panel looks every frame
    EXPECT_EQ(chest.TimeLeftToUnlock(), 4 * HOUR);
    SetClock(START_UTC - 30 * 24 * HOUR); // a month back
    chest = DailyChestData::Load();
    EXPECT_EQ(chest.GetCurrentState(), State::UNLOCKING);
    EXPECT_EQ(chest.TimeLeftToUnlock(), 4 * HOUR) << "the time left is kept, not grown by the month";
    EXPECT_EQ(chest.GetGemCostToSkip(), 4 * 360);
    // One second past the original end. The month spent in the past neither shortened nor
    // lengthened the unlocking.
    SetClock(START_UTC + 6 * HOUR + 1); // the clock is right again
    EXPECT_EQ(chest.GetCurrentState(), State::COLLECT);
    ASSERT_TRUE(chest.Collect());

    // A chest that is due stays due while the clock is behind.
    SetClock(START_UTC + 19 * HOUR);
    // Collected at 6 h and 1 s, the chest is due again from 18 h and 1 s on, so at 19 h it is
    // READY. The check after the clock goes back loads it anew, so that state has to come from the
    // store.
    EXPECT_EQ(chest.GetCurrentState(), State::READY);
    SetClock(START_UTC);
    EXPECT_EQ(DailyChestData::Load().GetCurrentState(), State::READY);
    EXPECT_EQ(Boxes(), 1);
}

TEST_F(LootBoxDataTest, AClockMovedForwardAndBackGivesNoMoreChestsThanRealTime)
{
    // A player who looks in every hour and takes every chest as soon as it can be taken collects at
    // 7 h, then every 20 h (6 h of unlocking, 12 h of waiting, and the hour each wait is over in).
    auto honestBy = [](std::int64_t hours) { return hours >= 7 ? 1 + static_cast<int>((hours - 7) / 20) : 0; };
    // Makes both calls on every look and relies on each doing nothing when it isn't due. One look
    // can't start and collect the same chest, as the unlocking needs more than 6 hours in between.
    auto takeWhatIsDue = [](DailyChestData& chest) {
        chest.StartUnlocking();
        return chest.Collect() ? 1 : 0;
    };
    DailyChestData chest = DailyChestData::Load();
    int taken = 0;
    // The clock is moved forward step by step within a few minutes of real time.
    for (const std::int64_t fakeHours : {0, 7, 20, 27, 40, 47, 60})
    {
        // Chests are started at 0, 20 and 40 h and collected at 7, 27 and 47 h. Each start comes
        // 13 hours after the last collection, just past the wait of 12. The look at 60 h starts a
        // fourth chest and sets the latest time seen.
        SetClock(START_UTC + fakeHours * HOUR);
        taken += takeWhatIsDue(chest);
    }
    EXPECT_EQ(taken, 3) << "three chests early, on credit";
    // The clock is set right and real time runs on from the start. Nothing more comes until real time
    // has reached the latest moment the chest saw (60 h); from then on the count is the honest one.
    for (std::int64_t realHours = 0; realHours <= 130; ++realHours)
    {
        SetClock(START_UTC + realHours * HOUR);
        taken += takeWhatIsDue(chest);
        // The chest started at 60 h can be collected at 67 h, where the honest count also goes
        // from 3 to 4: 1 + (67 - 7) / 20. From then on both rise together every 20 hours.
        if (realHours < 60)
            EXPECT_EQ(taken, 3) << "at real hour " << realHours;
        else
            EXPECT_EQ(taken, honestBy(realHours)) << "at real hour " << realHours;
    }
}
