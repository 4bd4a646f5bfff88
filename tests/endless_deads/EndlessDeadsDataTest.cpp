/*
 * Checks the stored state of an endless run: its defaults, its handling of bad values, and the
 * rules that link nights, kills, achievements and upgrades. The underscored members of Data look
 * like variables but read and write the current PreferenceStore at every use, so a test can store
 * a raw value and read it through a member, or the other way round. Some assignments do more than
 * store, since raising the nights or the total kills also unlocks achievements. A run keeps its
 * upgrades in a CampaignData save slot, so the fixture resets that class and AchievementsData
 * along with Data.
 */
#include "endless_deads/EndlessDeadsData.h"

#include "campaign/CampaignData.h"
#include "economy/AchievementsData.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/PreferenceStore.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using engine::PreferenceStore;
using Data = EndlessDeadsData;
using Achievement = AchievementsData::AchievementType;

namespace
{
/// A fresh process over an empty in-memory store.
class EndlessDeadsDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine::SetLogQuiet(true);
        store.Open(":memory:");
        PreferenceStore::instance = &store;
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        CampaignData::ResetToProgramStart();
        AchievementsData::ResetToProgramStart();
        Data::ResetToProgramStart();
    }
    void TearDown() override
    {
        CampaignData::ResetToProgramStart();
        AchievementsData::ResetToProgramStart();
        Data::ResetToProgramStart();
        // The store belongs to the fixture and dies with it, so the global pointer is cleared
        // here.
        PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    PreferenceStore store;
};

// Kinds and wounds are two lists paired by index, so the statue at index 2 has lost 740. The value
// 312.5 is exact in a float, which lets its text be compared byte for byte.
Data::Units AnArmy()
{
    return {{UnitType::MINER, UnitType::ZOVUVAZI_DOVIREZ, UnitType::STATUE, UnitType::ARCHER},
            {0.f, 312.5f, 740.f, 15.f}};
}
} // namespace

TEST_F(EndlessDeadsDataTest, AMissingRunReadsAsItsDefaults)
{
    EXPECT_EQ(Data::_currentDay, 0);
    EXPECT_EQ(Data::_gold, 500);
    EXPECT_FLOAT_EQ(Data::_statueHealthLost, 500.f);
    EXPECT_FALSE(Data::_hasBarricade);
    EXPECT_EQ(Data::_bestDaysSurvived, 0);
    // The cast makes the member read the store and hand over a real Units value, whose fields can
    // then be reached.
    EXPECT_TRUE(static_cast<Data::Units>(Data::_units).units.empty());
    // The seen list is written, empty, on its first read.
    EXPECT_FALSE(store.HasKey(Data::UNITS_SEEN_KEY));
    // This read is what creates the key, so the check that the key is absent has to stay before
    // it.
    EXPECT_TRUE(static_cast<Data::UnitsSeen>(Data::_unitsSeen).units.empty());
    EXPECT_EQ(store.GetString(Data::UNITS_SEEN_KEY), R"({"units":[]})");
}

TEST_F(EndlessDeadsDataTest, ANegativeCountOrAmountReadsAsZeroWithOneLineForItsKey)
{
    std::vector<std::string> lines;
    // A lambda passed as a plain function pointer cannot capture, so the vector travels through
    // the context argument. The sink gets its lines even though the fixture has made the log
    // quiet.
    engine::SetLogSink([](engine::LogLevel, std::string_view text, void* context)
                       { static_cast<std::vector<std::string>*>(context)->emplace_back(text); },
                       &lines);
    // Written straight to the store, past the members, as a damaged record would hold them.
    store.SetInt(Data::GOLD_KEY, -250);
    store.SetInt(Data::CURRENT_DAY_KEY, -3);
    store.SetFloat(Data::STATUE_HEALTH_LOST_KEY, -40.f);
    store.SetInt(Data::ZOMBIES_KILLED_KEY, 12);
    for (int read = 0; read < 3; ++read) // read at every use: the line comes once
    {
        EXPECT_EQ(Data::_gold, 0);
        EXPECT_EQ(Data::_currentDay, 0);
        EXPECT_FLOAT_EQ(Data::_statueHealthLost, 0.f);
        EXPECT_EQ(Data::_zombiesKilled, 12);
    }
    // Unhooked before the test ends, because `lines` is a local and a later message would be
    // written into dead memory.
    engine::SetLogSink(nullptr, nullptr);
    // Three bad keys read three times give three lines, not nine, in the order of their first
    // read. The valid 12 gives none.
    EXPECT_EQ(lines, (std::vector<std::string>{"endlessDeads_gold: was -250, below 0; read as 0",
                                               "endlessDeads_currentDay: was -3, below 0; read as 0",
                                               "endlessDeads_statueHealthLost: was -40, below 0; read as 0"}));
}

TEST_F(EndlessDeadsDataTest, TheRunRoundTripsThroughTheStoreByteForByte)
{
    Data::_currentDay = 7;
    Data::_units = AnArmy();
    Data::_gold = 1234;
    Data::_statueHealthLost = 420.5f;
    Data::_hasBarricade = true;
    Data::SeenUnit(UnitType::ZOMBIE);
    Data::SeenUnit(UnitType::ZOMBIE_THROWER);
    Data::SeenUnit(UnitType::ZOMBIE); // once only
    Data::_zombiesKilled = 91;
    Data::_totalZombiesKilled = 420;

    // Kinds are stored as their enum numbers: MINER is 6, ZOVUVAZI_DOVIREZ 25, STATUE 7 and ARCHER
    // 2. Renumbering UnitType would therefore change the meaning of stored runs.
    EXPECT_EQ(store.GetString(Data::UNITS_KEY), R"({"units":[6,25,7,2],"healthLoss":[0,312.5,740,15]})");
    EXPECT_EQ(store.GetString(Data::UNITS_SEEN_KEY), R"({"units":[15,18]})");
    const std::string unitsText = store.GetString(Data::UNITS_KEY);
    const Data::Units army = Data::_units;
    EXPECT_EQ(army, AnArmy());
    // Writes back exactly what was read, so reading and writing must undo each other down to the
    // last byte.
    Data::_units = army;
    EXPECT_EQ(store.GetString(Data::UNITS_KEY), unitsText);
    EXPECT_EQ(Data::_currentDay, 7);
    EXPECT_EQ(Data::_gold, 1234);
    EXPECT_FLOAT_EQ(Data::_statueHealthLost, 420.5f);
    EXPECT_TRUE(Data::_hasBarricade);
    // The switch is stored as an integer, so the store can also come to hold numbers other than 0
    // and 1.
    EXPECT_EQ(store.GetInt(Data::HAS_BARRICADE_KEY), 1);
    EXPECT_TRUE(Data::HasSeenUnit(UnitType::ZOMBIE_THROWER));
    EXPECT_FALSE(Data::HasSeenUnit(UnitType::ZOMBIE_RISER));
}

TEST_F(EndlessDeadsDataTest, ADamagedArmyOrSeenListReadsAsNoneAndStaysInTheStore)
{
    // One fault in each text: no JSON, an array for an object, a missing list, lists of unequal
    // length, the unknown kinds 99 and -1, a fraction for a kind, a negative wound, and text where
    // a number or a list belongs. One bad entry rejects the whole army, even when a valid 6 stands
    // beside it.
    const char* const armies[] = {
        "not json",
        "[6, 7]",
        R"({"units": [6, 7]})",
        R"({"units": [6, 7], "healthLoss": [0]})",
        R"({"units": [6, 99], "healthLoss": [0, 0]})",
        R"({"units": [6, -1], "healthLoss": [0, 0]})",
        R"({"units": [6.5], "healthLoss": [0]})",
        R"({"units": [6], "healthLoss": [-4]})",
        R"({"units": [6], "healthLoss": ["a lot"]})",
        R"({"units": "MINER", "healthLoss": []})",
    };
    for (const char* text : armies)
    {
        SCOPED_TRACE(text);
        store.SetString(Data::UNITS_KEY, text);
        EXPECT_TRUE(static_cast<Data::Units>(Data::_units).units.empty());
        EXPECT_EQ(store.GetString(Data::UNITS_KEY), text); // nothing is lost until a night ends
    }
    // The same rule for the seen list: text that breaks off, a kind out of range beside a good 15,
    // and an object without `units`.
    for (const char* text : {"{", R"({"units": [15, 300]})", R"({"kinds": [15]})"})
    {
        SCOPED_TRACE(text);
        store.SetString(Data::UNITS_SEEN_KEY, text);
        EXPECT_TRUE(static_cast<Data::UnitsSeen>(Data::_unitsSeen).units.empty());
    }
    // A value of another type reads as the default too.
    store.SetString(Data::GOLD_KEY, "lots");
    // The wrong type gives the default of 500, whereas a negative number of the right type gives
    // 0.
    EXPECT_EQ(Data::_gold, 500);
}

TEST_F(EndlessDeadsDataTest, SurvivingNightsAndKillingTheDeadUnlockTheirAchievements)
{
    struct Case
    {
        int nights;
        int kills;
        std::vector<Achievement> unlocked;
        std::vector<Achievement> locked;
    };
    // The first two cases lie on either side of a threshold: 99 kills leave the award for 100
    // locked and 100 open it. The last goes from an empty store to 20 nights in one step and must
    // open the awards for 1, 5, 10 and 20 together, so an award is due at or above its number, not
    // only on hitting it.
    const Case cases[] = {
        {0, 99, {}, {Achievement::ENDLESS_DEAD_1_DAY, Achievement::ENDLESS_DEAD_KILL_100}},
        {1,
         100,
         {Achievement::ENDLESS_DEAD_1_DAY, Achievement::ENDLESS_DEAD_KILL_100},
         {Achievement::ENDLESS_DEAD_5_DAY, Achievement::ENDLESS_DEAD_KILL_1000}},
        {9,
         999,
         {Achievement::ENDLESS_DEAD_1_DAY, Achievement::ENDLESS_DEAD_5_DAY},
         {Achievement::ENDLESS_DEAD_10_DAY}},
        {20,
         1000,
         {Achievement::ENDLESS_DEAD_1_DAY, Achievement::ENDLESS_DEAD_5_DAY, Achievement::ENDLESS_DEAD_10_DAY,
          Achievement::ENDLESS_DEAD_20_DAY, Achievement::ENDLESS_DEAD_KILL_100,
          Achievement::ENDLESS_DEAD_KILL_1000},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nights << " nights, " << c.kills << " kills");
        // Both have to be cleared, the store and what AchievementsData holds in memory, or awards
        // from the case before would still count as unlocked.
        store.DeleteAll();
        AchievementsData::ResetToProgramStart();
        // The assignment alone stores the number and unlocks what it has earned; no further call
        // is made.
        Data::_currentDay = c.nights;
        Data::_totalZombiesKilled = c.kills;
        EXPECT_EQ(store.GetInt(Data::CURRENT_DAY_KEY), c.nights);
        for (Achievement a : c.unlocked)
            EXPECT_TRUE(AchievementsData::IsUnlocked(a)) << AchievementsData::TypeName(a);
        for (Achievement a : c.locked)
            EXPECT_FALSE(AchievementsData::IsUnlocked(a)) << AchievementsData::TypeName(a);
    }
}

TEST_F(EndlessDeadsDataTest, ANightsKillsJoinTheCountersOnlyWhenItEnds)
{
    Data::_zombiesKilled = 10;
    // Chosen so that the award for 100 is reached only by adding the night's kills: 95 and 6 make
    // 101.
    Data::_totalZombiesKilled = 95;
    for (int i = 0; i < 6; ++i)
        Data::CountZombieKill(UnitType::ZOMBIE);
    EXPECT_EQ(Data::_zombiesKilled, 10);
    // Adds the night's 6 to both counters and empties the night's own. That is why a second commit
    // adds 0 and leaves the total at 101.
    Data::CommitNight();
    EXPECT_EQ(Data::_zombiesKilled, 16);
    EXPECT_EQ(Data::_totalZombiesKilled, 101);
    EXPECT_EQ(Data::nightZombiesKilled, 0);
    EXPECT_TRUE(AchievementsData::IsUnlocked(Achievement::ENDLESS_DEAD_KILL_100));
    Data::CommitNight(); // nothing doubles
    EXPECT_EQ(Data::_totalZombiesKilled, 101);
}

TEST_F(EndlessDeadsDataTest, ANewRunClosesTheOldOneAndKeepsWhatOutlivesRuns)
{
    struct Case
    {
        const char* what;
        int nightsBefore; // 0: no run in progress
        int bestBefore;
        int expectedLength;
        int expectedBest;
    };
    // Nights are indexed from 0, so a run's length is the index plus one, and the best is the
    // larger of that and the old best. Index 4 gives 5, which beats 3; index 2 gives 3, which
    // leaves 9 standing.
    const Case cases[] = {
        {"no run in progress still counts a run of one", 0, 0, 1, 1},
        {"a run lost on night index 4 lasted five nights", 4, 3, 5, 5},
        {"a shorter run leaves the best as it was", 2, 9, 3, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        store.DeleteAll();
        CampaignData::ResetToProgramStart();
        Data::_currentDay = c.nightsBefore;
        Data::_bestDaysSurvived = c.bestBefore;
        Data::_units = AnArmy();
        Data::_gold = 2000;
        Data::_statueHealthLost = 300.f;
        Data::_hasBarricade = true;
        Data::_zombiesKilled = 40;
        Data::_totalZombiesKilled = 140;
        Data::SeenUnit(UnitType::ZOMBIE_RUNNER);
        Data::SetShownAlert(UnitType::ZOMBIE_RUNNER, true);
        CampaignData::SetSaveSlot(CampaignData::ENDLESS_DEADS_SAVE_SLOT);
        CampaignData::Load();
        // Gives the slot a bought upgrade to lose, so the level of 0 found after the new run
        // proves a reset.
        CampaignData::upgradePoints = 6;
        CampaignData::Upgrade(CampaignData::U_STATUE_HEALTH);
        CampaignData::Save();

        Data::StartNewEndlessDeadsCampaign();

        EXPECT_EQ(Data::daysSurvivedInLastRun, c.expectedLength);
        EXPECT_EQ(Data::_bestDaysSurvived, c.expectedBest);
        // The keys are removed, not set to 0. The next read of the gold then gives its default of
        // 500, where a stored 0 would start the run with nothing.
        for (std::string_view key :
             {Data::UNITS_KEY, Data::CURRENT_DAY_KEY, Data::GOLD_KEY, Data::ZOMBIES_KILLED_KEY})
            EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_FALSE(Data::HasSeenUnit(UnitType::ZOMBIE_RUNNER));
        // The fallback of -1 tells a stored 0 from an absent key: these flags are written as 0,
        // not deleted. ZOMBIE_TANK_LEADER was never shown in this run, so kinds that were not met
        // are written too.
        EXPECT_EQ(store.GetInt(Data::DiscoveredKey(UnitType::ZOMBIE_RUNNER), -1), 0);
        EXPECT_EQ(store.GetInt(Data::DiscoveredKey(UnitType::ZOMBIE_TANK_LEADER), -1), 0);
        // kept across runs
        EXPECT_FLOAT_EQ(Data::_statueHealthLost, 300.f);
        EXPECT_TRUE(Data::_hasBarricade);
        EXPECT_EQ(Data::_totalZombiesKilled, 140);
        // slot 11 starts again with everything unlocked and nothing bought
        CampaignData::Load();
        EXPECT_TRUE(CampaignData::IsInEndlessDeadsMode());
        EXPECT_EQ(CampaignData::level, 12);
        EXPECT_EQ(CampaignData::upgradePoints, 0);
        EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_STATUE_HEALTH), 0);
        EXPECT_TRUE(CampaignData::IsUnitUnlocked(UnitType::GIANT));
    }
}

TEST_F(EndlessDeadsDataTest, WritesHeldTogetherReachTheDiskInOneCommit)
{
    const test_support::ScratchFolder folder("endless-commit");
    const std::string path = folder / "prefs.db";
    // A file on disk, because a second PreferenceStore has to open the same data and see only what
    // was committed.
    PreferenceStore onDisk(path);
    PreferenceStore::instance = &onDisk;
    // Written outside the hold and so committed at once; these are the values the first reader
    // must still find.
    Data::_currentDay = 0;
    Data::_gold = 700;
    {
        // Holds the commit until the block ends. It needs a name, since an unnamed temporary would
        // be destroyed at the semicolon and hold nothing.
        Data::SaveTogether commit;
        Data::_gold = 900;
        Data::_units = AnArmy();
        Data::_currentDay = 1;
        // Another reader of the file still sees the night before.
        PreferenceStore reader(path);
        EXPECT_EQ(reader.GetInt(Data::CURRENT_DAY_KEY), 0);
        EXPECT_EQ(reader.GetInt(Data::GOLD_KEY), 700);
        EXPECT_FALSE(reader.HasKey(Data::UNITS_KEY));
        // Achievements wait for the commit as well: their own save would flush it early.
        EXPECT_FALSE(AchievementsData::IsUnlocked(Achievement::ENDLESS_DEAD_1_DAY));
    }
    // Opened after the block has closed, when all three writes are on disk and the award earned by
    // day 1 has been given.
    PreferenceStore reader(path);
    EXPECT_EQ(reader.GetInt(Data::CURRENT_DAY_KEY), 1);
    EXPECT_EQ(reader.GetInt(Data::GOLD_KEY), 900);
    EXPECT_TRUE(reader.HasKey(Data::UNITS_KEY));
    EXPECT_TRUE(AchievementsData::IsUnlocked(Achievement::ENDLESS_DEAD_1_DAY));
    // `onDisk` dies when the test body ends, before TearDown runs, so the fixture's store is put
    // back first.
    PreferenceStore::instance = &store;
}

TEST_F(EndlessDeadsDataTest, ABarricadeCostsAPointOnceAndBringsItsGold)
{
    Data::SwitchToEndlessDeadsMode();
    // A new run starts with 0 upgrade points, which the first refusal relies on.
    Data::StartNewEndlessDeadsCampaign();
    EXPECT_FALSE(Data::BuyBarricade()) << "no point to spend";
    CampaignData::upgradePoints = 2;
    CampaignData::Save();
    Data::_gold = 300;

    EXPECT_TRUE(Data::BuyBarricade());
    EXPECT_TRUE(Data::_hasBarricade);
    // The purchase changes two records: the gold goes to the run, and the point comes off the
    // campaign slot.
    EXPECT_EQ(Data::_gold, 300 + Data::BARRICADE_GOLD);
    EXPECT_EQ(CampaignData::upgradePoints, 1);
    // A second one before the night is refused and costs nothing.
    EXPECT_FALSE(Data::BuyBarricade());
    EXPECT_EQ(Data::_gold, 300 + Data::BARRICADE_GOLD);
    // Loading replaces the values in memory, so the 1 below is the saved one.
    CampaignData::Load();
    EXPECT_EQ(CampaignData::upgradePoints, 1) << "the spent point is saved with the barricade";
}

TEST_F(EndlessDeadsDataTest, NumbersAboveTheirRangeReadAsTheTopAndASwitchAsOff)
{
    // A night beyond any run would make the dead infinitely strong; the store keeps what it holds
    // until the next write.
    store.SetInt(Data::CURRENT_DAY_KEY, 2'000'000'000);
    store.SetInt(Data::GOLD_KEY, 2'000'000'000);
    store.SetInt(Data::TOTAL_ZOMBIES_KILLED_KEY, 123);
    // The limit is applied while reading, so the stored two billion stays as it is.
    EXPECT_EQ(Data::_currentDay, Data::MAX_NIGHTS);
    EXPECT_EQ(Data::_gold, Data::MAX_GOLD);
    EXPECT_EQ(Data::_totalZombiesKilled, 123);
    EXPECT_EQ(store.GetInt(Data::CURRENT_DAY_KEY, 0), 2'000'000'000);
    // C++ would take any number but 0 as true. Here 7 is out of range for a switch and reads as
    // off, so a damaged value does not grant a barricade.
    store.SetInt(Data::HAS_BARRICADE_KEY, 7);
    EXPECT_FALSE(Data::_hasBarricade);
}
