/*
 * Pins down how CampaignData keeps its static progress in step with the JSON record that
 * PreferenceStore holds for each save slot. A test usually writes a record or calls Load, changes
 * the static members or calls a progress or upgrade method, then compares memory, the stored text,
 * the log and the recorded sounds. Upgrade queries read the stored record again, so a change made
 * only in memory is lost unless Save comes first. The last part covers the difficulty sets, which
 * come from an asset instead of the store. Since all this state is global, the fixture resets it
 * before and after each test.
 */
#include "campaign/CampaignData.h"

#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/PreferenceStore.h"
#include "ServicesTestSupport.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine::PreferenceStore;
using test_support::LogCapture;
using test_support::ReadWholeFile;
using Modifiers = CampaignData::DifficultyModifiers;

namespace
{

// Ends in a slash, so that record files and whole data folders can both be named by appending to
// it.
const std::string FIXTURES = std::string(TORVANE_FIXTURES_DIR) + "/campaign/";

// The sound hook receives only a name and no context, so the names are gathered at file level and
// cleared in SetUp.
std::vector<std::string> playedSounds;

void RecordSound(std::string_view soundName)
{
    playedSounds.emplace_back(soundName);
}

// Moves only in a test that installs CountSlotChange as the listener; SetUp does not install it.
int slotChanges = 0;

void CountSlotChange()
{
    ++slotChanges;
}

/// A fresh process: an empty in-memory store, the packaged data folder, sounds recorded.
class CampaignDataTest : public ::testing::Test
{
protected:
    // The store becomes the current instance before CampaignData is reset, so the reset never
    // meets a store from an earlier test. The sound hook is set after the reset, so that whatever
    // the reset does to hooks, sounds are still recorded.
    void SetUp() override
    {
        store.Open(":memory:");
        PreferenceStore::instance = &store;
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
        CampaignData::ResetToProgramStart();
        CampaignData::uiSoundPlayer = &RecordSound;
        playedSounds.clear();
        slotChanges = 0;
    }
    // Resets while the store is still the current instance, then clears the pointer, because the
    // store is a member of the fixture and dies with it.
    void TearDown() override
    {
        CampaignData::ResetToProgramStart();
        PreferenceStore::instance = nullptr;
        engine::Assets::SetDataFolder("");
    }

    // Reads the raw text straight from the store, so looking at a record never triggers a load in
    // CampaignData.
    std::string Stored(int slot = 0) const { return store.GetString(CampaignData::SaveSlotKey(slot)); }
    /// The stored record of `slot` parsed, for member checks.
    engine::Json StoredJson(int slot = 0) const
    {
        engine::JsonResult parsed = engine::ParseJson(Stored(slot), "record");
        EXPECT_TRUE(parsed.IsOk()) << parsed.error;
        return parsed.value;
    }
    void StoreFixture(const std::string& file, int slot = 0)
    {
        const std::string text = ReadWholeFile(FIXTURES + file);
        // Stops a mistyped file name from passing as an empty record. The assertion leaves only
        // this helper: the test is marked failed but goes on, with nothing stored.
        ASSERT_FALSE(text.empty()) << file;
        store.SetString(CampaignData::SaveSlotKey(slot), text);
    }

    LogCapture log;
    PreferenceStore store;
};

} // namespace

// slots and the stored record ------------------------------------------------------------------------------

TEST_F(CampaignDataTest, FreshInstallHasNoSaveAndTheFirstLoadWritesALevelOneRecord)
{
    EXPECT_FALSE(CampaignData::DoesACampaignSaveExist());
    // There is no record to read a difficulty from, so the 2 set here is what the first Load
    // writes. The other members are written with their starting values.
    CampaignData::SetDifficulty(2);
    EXPECT_TRUE(CampaignData::Load());
    EXPECT_TRUE(CampaignData::DoesACampaignSaveExist());
    // Compares whole text, which fixes the order of the members, the absence of spaces and the
    // form of numbers: a float of zero is written as 0.
    EXPECT_EQ(Stored(),
              R"({"level":1,"difficulty":2,"upgradePoints":0,"time":0,"hasShownAttackTip":false,)"
              R"("hasShownDefendTip":false,"isCampaignFinished":false,"finishedCampaignLevelSelected":13,)"
              R"("isTrackingTotalPlayTime":false,"totalTime":0,"upgrades":{}})");
}

TEST_F(CampaignDataTest, EachSlotHasItsOwnKeyAndOnlyTheCampaignSlotsCountAsACampaignSave)
{
    // Slots 0 to 2 are campaigns, 10 is the tournament and 11 is Endless Deads. Each has a record
    // of the same kind under its own key, but only the first three make DoesACampaignSaveExist
    // true.
    const struct
    {
        int slot;
        const char* key;
        bool isTournament;
        bool isEndlessDeads;
        bool isCampaignSave;
    } cases[] = {
        {0, "campaign0", false, false, true},   {1, "campaign1", false, false, true},
        {2, "campaign2", false, false, true},   {10, "campaign10", true, false, false},
        {11, "campaign11", false, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Without this, the record written for slot 0 would still be there in the rows for slots
        // 10 and 11, and a campaign save would be found.
        store.DeleteAll();
        CampaignData::SetSaveSlot(c.slot);
        EXPECT_EQ(CampaignData::GetSaveSlotFromIndex(), c.key);
        EXPECT_EQ(CampaignData::IsInTournamentMode(), c.isTournament);
        EXPECT_EQ(CampaignData::IsInEndlessDeadsMode(), c.isEndlessDeads);
        // The store is empty, so this Load creates the record that the next check looks for.
        CampaignData::Load();
        EXPECT_TRUE(store.HasKey(c.key));
        EXPECT_EQ(CampaignData::DoesACampaignSaveExist(), c.isCampaignSave);
    }
}

TEST_F(CampaignDataTest, SaveLoadSaveGivesTheSameBytesAndTheSameProgress)
{
    CampaignData::Load();
    CampaignData::level = 9;
    CampaignData::difficulty = 1;
    CampaignData::upgradePoints = 7;
    // This value and the 0.1f below have no exact binary form. They are compared for equality
    // after loading, so the text must carry enough digits to give back the very same float.
    CampaignData::time = 1234.5678f;
    CampaignData::hasShownAttackTip = true;
    CampaignData::isCampaignFinished = true;
    CampaignData::finishedCampaignLevelSelected = 4;
    CampaignData::isTrackingTotalPlayTime = true;
    CampaignData::totalTime = 0.1f;
    // Given out of alphabetical order on purpose: the stored object must list miner_bag first,
    // which the last check of this test looks at.
    CampaignData::upgrades = {{"zovuvazi_spear", 2}, {"miner_bag", 3}, {"ruriduzuze_sword", 4}};
    CampaignData::Save();
    const std::string first = Stored();

    // Clears the values from memory, so that everything checked below can only have come from the
    // stored text.
    CampaignData::ResetToProgramStart();
    ASSERT_TRUE(CampaignData::Load());
    EXPECT_EQ(CampaignData::level, 9);
    EXPECT_EQ(CampaignData::difficulty, 1);
    EXPECT_EQ(CampaignData::upgradePoints, 7);
    EXPECT_EQ(CampaignData::time, 1234.5678f);
    EXPECT_TRUE(CampaignData::hasShownAttackTip);
    EXPECT_FALSE(CampaignData::hasShownDefendTip);
    EXPECT_TRUE(CampaignData::isCampaignFinished);
    EXPECT_EQ(CampaignData::finishedCampaignLevelSelected, 4);
    EXPECT_TRUE(CampaignData::isTrackingTotalPlayTime);
    EXPECT_EQ(CampaignData::totalTime, 0.1f);
    EXPECT_EQ(CampaignData::upgrades.size(), 3u);
    CampaignData::Save();
    // Saving what was just loaded must not change a byte, so repeated loads and saves cannot make
    // the numbers drift.
    EXPECT_EQ(Stored(), first);
    // Members in the stored order, "upgrades" last with its keys in order.
    const engine::Json json = StoredJson();
    const char* order[] = {"level",
                           "difficulty",
                           "upgradePoints",
                           "time",
                           "hasShownAttackTip",
                           "hasShownDefendTip",
                           "isCampaignFinished",
                           "finishedCampaignLevelSelected",
                           "isTrackingTotalPlayTime",
                           "totalTime",
                           "upgrades"};
    ASSERT_EQ(json.Members().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i)
        EXPECT_EQ(json.Members()[i].key, order[i]);
    EXPECT_EQ(json.Find("upgrades")->Members()[0].key, "miner_bag");
}

TEST_F(CampaignDataTest, EverySaveReachesTheFileAtOnce)
{
    // Declared before the two stores, so it is destroyed after both of them.
    test_support::ScratchFolder folder;
    PreferenceStore onDisk(folder / "prefs.db");
    PreferenceStore::instance = &onDisk;
    CampaignData::Load();
    // Takes the level from 1 to 2 and must save it without being asked; the test never calls Save
    // itself.
    CampaignData::NextLevel();
    // A second connection sees only what has been committed to the file.
    PreferenceStore reader(folder / "prefs.db");
    EXPECT_EQ(reader.GetString("campaign0"), onDisk.GetString("campaign0"));
    EXPECT_NE(reader.GetString("campaign0").find(R"("level":2)"), std::string::npos);
    // Put back before onDisk goes out of scope, since TearDown resets CampaignData while an
    // instance is still set.
    PreferenceStore::instance = &store;
}

TEST_F(CampaignDataTest, ANewSlotDoesNotInheritPlayTimeFromTheSlotUsedBefore)
{
    CampaignData::Load();
    CampaignData::totalTime = 900.f;
    CampaignData::isTrackingTotalPlayTime = true;
    CampaignData::finishedCampaignLevelSelected = 5;
    CampaignData::Save();

    // Slot 1 has no record, so the Load that follows writes one. It must start from fresh values:
    // if it wrote what memory holds, the 900 seconds of slot 0 would become part of the new save.
    CampaignData::SetSaveSlot(1);
    CampaignData::Load();
    EXPECT_EQ(CampaignData::totalTime, 0.f);
    EXPECT_FALSE(CampaignData::isTrackingTotalPlayTime);
    EXPECT_EQ(CampaignData::finishedCampaignLevelSelected, 13);
    // Checks the record as well as memory, because a wrong total in the text would come back at
    // the next load.
    EXPECT_EQ(StoredJson(1).Find("totalTime")->AsFloat(), 0.f);
}

TEST_F(CampaignDataTest, AMissingMemberKeepsItsDefaultAndNumbersAreTruncatedToIntegers)
{
    // Difficulty is the exception among missing members: it keeps the value set before loading,
    // here 1, while points go to 0 and upgrades become empty.
    CampaignData::SetDifficulty(1);
    store.SetString("campaign0", R"({"level":5})");
    ASSERT_TRUE(CampaignData::Load());
    EXPECT_EQ(CampaignData::level, 5);
    EXPECT_EQ(CampaignData::difficulty, 1); // kept from memory
    EXPECT_EQ(CampaignData::upgradePoints, 0);
    EXPECT_TRUE(CampaignData::upgrades.empty());
    // Unlike a missing record, which Load creates, a record that lacks members is left as it was
    // and is not filled in on disk.
    EXPECT_EQ(Stored(), R"({"level":5})"); // reading writes nothing back

    StoreFixture("record_integers_as_floats.json");
    ASSERT_TRUE(CampaignData::Load());
    EXPECT_EQ(CampaignData::level, 7);
    EXPECT_EQ(CampaignData::difficulty, 2);
    EXPECT_EQ(CampaignData::upgradePoints, 4);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG), 2);
}

// Damage to the record as a whole, or a member of the wrong type, makes Load return false and
// start from level 1. The text stays in the store, so a failed load never destroys what the player
// had.
TEST_F(CampaignDataTest, ADamagedRecordReadsAsANewCampaignAndIsLeftInTheStore)
{
    const char* fixtures[] = {"record_malformed.json", "record_not_object.json", "record_level_is_text.json",
                              "record_flag_is_number.json", "record_upgrades_is_array.json"};
    for (const char* fixture : fixtures)
    {
        SCOPED_TRACE(fixture);
        store.DeleteAll();
        // A record in another slot and an unrelated preference, both of which must come through
        // the failed load untouched.
        store.SetString("campaign1", R"({"level":8})");
        store.SetInt("hasSeenTheTutorial", 1);
        StoreFixture(fixture);
        const std::string damaged = Stored();
        // Progress is put in memory first, to show that a failed load replaces it and does not
        // leave the player with values from before.
        CampaignData::level = 6;
        CampaignData::upgradePoints = 9;
        CampaignData::upgrades = {{"miner_bag", 1}};
        log.lines.clear();

        EXPECT_FALSE(CampaignData::Load());
        EXPECT_EQ(CampaignData::level, 1);
        EXPECT_EQ(CampaignData::upgradePoints, 0);
        EXPECT_TRUE(CampaignData::upgrades.empty());
        EXPECT_TRUE(log.Mentions("campaign0")) << (log.lines.empty() ? "" : log.lines.back());
        EXPECT_EQ(Stored(), damaged);
        EXPECT_EQ(Stored(1), R"({"level":8})");
        EXPECT_EQ(store.GetInt("hasSeenTheTutorial"), 1);
        // An upgrade query reads the record again and meets the same damage, so it has to answer 0
        // each time.
        EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG), 0); // and no crash on re-reads
    }
}

// A single bad entry inside upgrades costs only that entry, whereas an upgrades member that is not
// an object spoils the whole record, as in the test above.
TEST_F(CampaignDataTest, AnUpgradeEntryThatIsNotANumberIsDroppedAndTheRestIsKept)
{
    StoreFixture("record_upgrade_entry_is_text.json");
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 5);
    EXPECT_EQ(CampaignData::upgradePoints, 3);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG), 2);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_GIANT_HEALTH), 0);
    EXPECT_TRUE(log.HasLineWith({"upgrades.giant_health", "dropped"}));
}

// The stored level is 40 and the campaign has 12, so 12 is what is read. The points in the same
// record are kept, and the log line gives the key, the member and the old value.
TEST_F(CampaignDataTest, AStoredLevelOutsideTheCampaignIsBroughtBackIntoIt)
{
    StoreFixture("record_level_out_of_range.json");
    CampaignData::Load();
    EXPECT_EQ(CampaignData::level, 12);
    EXPECT_EQ(CampaignData::upgradePoints, 3);
    EXPECT_TRUE(log.HasLineWith({"campaign0", "level", "40"}));
}

TEST_F(CampaignDataTest, EveryStoredValueOutsideItsRangeIsBroughtIntoItWithALineNamingTheKey)
{
    struct Case
    {
        const char* record;
        const char* key;
        const char* value;
        const char* readAs;
    };
    // Most rows also hold a valid level 6, so exactly one value per record is out of range.
    // Difficulty goes from 0 to 2 and level starts at 1, as does finishedCampaignLevelSelected.
    // Times and points stop at 0. An upgrade stops at its own maximum: 9 becomes 4 for
    // ruriduzuze_sword, while statue_health stops at 3.
    const Case cases[] = {
        {R"({"level":6,"difficulty":99})", "difficulty", "99", "2"},
        {R"({"level":6,"difficulty":-5})", "difficulty", "-5", "0"},
        {R"({"level":6,"upgradePoints":-3})", "upgradePoints", "-3", "0"},
        {R"({"level":6,"time":-10})", "time", "-10", "0"},
        {R"({"level":6,"totalTime":-1.5})", "totalTime", "-1.5", "0"},
        {R"({"level":6,"finishedCampaignLevelSelected":-7})", "finishedCampaignLevelSelected", "-7", "1"},
        {R"({"level":0})", "level", "0", "1"},
        {R"({"level":6,"upgrades":{"statue_health":2000000000}})", "upgrades.statue_health", "2000000000", "3"},
        {R"({"level":6,"upgrades":{"ruriduzuze_sword":9}})", "upgrades.ruriduzuze_sword", "9", "4"},
        {R"({"level":6,"upgrades":{"miner_bag":-4}})", "upgrades.miner_bag", "-4", "0"},
    };
    // Counts at the moment of the call, so the same lambda serves before and after the reload.
    const auto campaignLines = [this]
    {
        return std::count_if(log.lines.begin(), log.lines.end(),
                             [](const std::string& line) { return line.find("campaign0") != std::string::npos; });
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        // Each row starts from a fresh state with an empty log, so its count of one line cannot
        // include anything from the row before.
        CampaignData::ResetToProgramStart();
        log.lines.clear();
        store.SetString("campaign0", c.record);
        EXPECT_TRUE(CampaignData::Load()) << "a clamped value is no damaged record";
        // For the first row the log must say "'difficulty' was 99" and "read as 2" together with
        // campaign0. Load still returns true.
        EXPECT_TRUE(log.HasLineWith({"campaign0", fmt::format("'{}' was {}", c.key, c.value),
                                     fmt::format("read as {}", c.readAs)}))
            << (log.lines.empty() ? "no line" : log.lines.front());
        EXPECT_EQ(campaignLines(), 1) << "one line for the one value";
        // Reloading the same stored text (every upgrade query does) says nothing new.
        CampaignData::GetUpgradeLevel(CampaignData::U_GIANT_HEALTH);
        EXPECT_EQ(campaignLines(), 1);
    }
    // The rest of the record is kept as it was, and the clamped value is what the game plays.
    CampaignData::ResetToProgramStart();
    // Two values are out of range among good ones: difficulty 99 is read as 2, and statue_health 7
    // as 3. Difficulty 2 in a campaign slot then selects insaneModifiers.
    store.SetString("campaign0",
                    R"({"level":6,"difficulty":99,"upgradePoints":4,"upgrades":{"giant_health":2,"statue_health":7}})");
    CampaignData::Load();
    EXPECT_EQ(CampaignData::difficulty, 2);
    EXPECT_EQ(CampaignData::level, 6);
    EXPECT_EQ(CampaignData::upgradePoints, 4);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_GIANT_HEALTH), 2);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_STATUE_HEALTH), 3);
    EXPECT_EQ(CampaignData::GetDifficultyModifier(), CampaignData::GetData().insaneModifiers);
}

TEST_F(CampaignDataTest, ARecordKeyHoldingAnotherTypeSaysWhatTheStoreHolds)
{
    // The key exists but holds an integer, so there is no text to parse. Load fails as for a
    // damaged record, but the message must name the type found; a parser complaint about the end
    // of the text would mislead.
    store.SetInt("campaign0", 4);
    EXPECT_FALSE(CampaignData::Load());
    EXPECT_TRUE(log.HasLineWith({"campaign0", "holds int", "not the record's text"}))
        << (log.lines.empty() ? "no line" : log.lines.back());
    EXPECT_FALSE(log.Mentions("end of text"));
    EXPECT_EQ(CampaignData::level, 1);
}

// The slot queries serve slots that may not be current. They give false and 0 for the finished
// flag and the time, and -1 for progress and difficulty, when the record is absent or cannot be
// read.
TEST_F(CampaignDataTest, SlotQueriesReadTheStoredRecordAndLeaveTheCurrentSlotAlone)
{
    store.SetString("campaign2", R"({"level":6,"difficulty":2,"time":321.5,"isCampaignFinished":true})");
    store.SetString("campaign1", R"({"level":"six"})");
    // Differs from each level in the records, so a query that loaded into the static members would
    // show up in the check after the loop.
    CampaignData::level = 3;
    const struct
    {
        int slot;
        bool isFinished;
        float time;
        int progress;
        int difficulty;
    } cases[] = {
        {2, true, 321.5f, 6, 2},  // a full record
        {0, false, 0.f, -1, -1},  // no record
        {1, false, 0.f, -1, -1},  // a member of the wrong type
        {10, false, 0.f, -1, -1}, // no record for the tournament
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(CampaignData::GetSaveSlotIsFinished(c.slot), c.isFinished);
        EXPECT_EQ(CampaignData::GetSaveSlotTime(c.slot), c.time);
        EXPECT_EQ(CampaignData::GetSaveSlotProgress(c.slot), c.progress);
        EXPECT_EQ(CampaignData::GetSaveSlotDifficulty(c.slot), c.difficulty);
    }
    EXPECT_EQ(CampaignData::level, 3);
    // Slot 0 was asked about without having a record. Unlike Load, a query must not create one.
    EXPECT_FALSE(store.HasKey("campaign0"));
}

TEST_F(CampaignDataTest, DeletingASlotErasesOnlyAnExistingRecord)
{
    CampaignData::DeleteSaveSlot(1); // nothing there: nothing happens
    EXPECT_FALSE(store.HasKey("campaign1"));

    CampaignData::SetSaveSlot(1);
    CampaignData::Load();
    CampaignData::level = 7;
    CampaignData::upgradePoints = 5;
    CampaignData::upgrades = {{"miner_bag", 2}};
    CampaignData::Save();
    // A second record, to show that deleting slot 1 leaves its neighbours alone.
    store.SetString("campaign2", R"({"level":4})");

    // Slot 1 is the current slot, so its progress in memory goes back to the start together with
    // the record. Otherwise the next Save would bring the deleted campaign back.
    CampaignData::DeleteSaveSlot(1);
    EXPECT_FALSE(store.HasKey("campaign1"));
    EXPECT_TRUE(store.HasKey("campaign2"));
    EXPECT_EQ(CampaignData::level, 1);
    EXPECT_EQ(CampaignData::upgradePoints, 0);
    EXPECT_TRUE(CampaignData::upgrades.empty());
}

TEST_F(CampaignDataTest, ResetStartsTheSlotAfreshWhileResetSlotWritesNothing)
{
    CampaignData::SetDifficulty(1);
    CampaignData::Load();
    CampaignData::level = 8;
    CampaignData::upgrades = {{"miner_bag", 2}};
    CampaignData::Save();

    // Reset writes a new record at once: level 1 and no upgrades, with the chosen difficulty of 1
    // kept.
    CampaignData::Reset();
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(0), 1);
    EXPECT_EQ(CampaignData::GetSaveSlotDifficulty(0), 1);
    EXPECT_EQ(StoredJson().Find("upgrades")->Size(), 0u);

    // Raised and saved again, so that the level of 1 below must come from ResetSlot and not from
    // the Reset above.
    CampaignData::level = 8;
    CampaignData::Save();
    CampaignData::ResetSlot(0);
    EXPECT_FALSE(store.HasKey("campaign0"));
    EXPECT_EQ(CampaignData::level, 1);
    // ResetSlot leaves no record and marks the data as not loaded, where Reset leaves a fresh
    // record behind.
    EXPECT_FALSE(CampaignData::isLoaded);
}

TEST_F(CampaignDataTest, SwitchingSlotsShowsTheNewSlotsUpgradesAtOnceAndTellsTheMapOnce)
{
    CampaignData::saveSlotChangedListener = &CountSlotChange;
    store.SetString("campaign0", R"({"level":5,"upgrades":{"miner_bag":2}})");
    store.SetString("campaign1", R"({"level":5,"upgrades":{"miner_bag":1}})");
    // Choosing the slot that is already current must not call the listener.
    CampaignData::SetSaveSlot(0); // already current
    EXPECT_EQ(slotChanges, 0);
    // No Load comes before this: the query itself reads the record of the current slot. The same
    // holds after the switch, where the answer must change from 2 to 1.
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG), 2);
    CampaignData::SetSaveSlot(1);
    EXPECT_EQ(slotChanges, 1);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG), 1);
}

TEST_F(CampaignDataTest, UnsavedChangesGiveWayToTheStoredRecordOnTheNextQuery)
{
    store.SetString("campaign0", R"({"level":5,"upgradePoints":2})");
    CampaignData::Load();
    CampaignData::upgradePoints = 50;
    CampaignData::level = 9;
    // Even asking for a title reads the stored record again, so the unsaved 50 points and level 9
    // are replaced by 2 and 5. Code that changes progress must therefore save before it makes such
    // a query.
    CampaignData::GetUpgradeTitle(CampaignData::U_MINER_BAG);
    EXPECT_EQ(CampaignData::upgradePoints, 2);
    EXPECT_EQ(CampaignData::level, 5);
}

// campaign progress
// ------------------------------------------------------------------------------------------

TEST_F(CampaignDataTest, WinningLevelThreeGivesTheFirstSwordLevelForFree)
{
    // A win pays 2 points. Reaching level 4 adds one more and spends it on the sword, so the
    // points go 0 + 2 + 1 - 1 = 2 and the sword is at level 1.
    store.SetString("campaign0", R"({"level":3,"upgradePoints":0})");
    CampaignData::Load();
    EXPECT_TRUE(CampaignData::NextLevel());
    EXPECT_EQ(CampaignData::level, 4);
    EXPECT_EQ(CampaignData::upgradePoints, 2);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_RURIDUZUZE_SWORD), 1);
    // The gift, the points and the level must all be in the record too, since a later query would
    // otherwise bring back the old ones.
    const engine::Json json = StoredJson();
    EXPECT_EQ(json.Find("upgrades")->Find("ruriduzuze_sword")->AsInt(), 1);
    EXPECT_EQ(json.Find("upgradePoints")->AsInt(), 2);
    EXPECT_EQ(json.Find("level")->AsInt(), 4);
}

TEST_F(CampaignDataTest, ReachingLevelFourAgainWithAFullSwordTriesTheGiftAndStillHandsThePointBack)
{
    // The sword is already at its maximum of 4, so the gift cannot be bought. The extra point
    // stays with the player: 0 + 2 + 1 = 3.
    store.SetString("campaign0", R"({"level":4,"upgradePoints":0,"upgrades":{"ruriduzuze_sword":4}})");
    CampaignData::Load();
    // PreviousLevel changes only memory, so the record still says level 4. NextLevel must count on
    // from the 3 in memory; had it read the record first, it would reach 5.
    EXPECT_TRUE(CampaignData::PreviousLevel());
    EXPECT_TRUE(CampaignData::NextLevel());
    EXPECT_EQ(CampaignData::level, 4);
    // The purchase at the maximum takes nothing and says so; the point handed back stays.
    EXPECT_EQ(CampaignData::upgradePoints, 3);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_RURIDUZUZE_SWORD), 4);
    EXPECT_EQ(playedSounds, std::vector<std::string>{"Error"});
    EXPECT_EQ(StoredJson().Find("upgradePoints")->AsInt(), 3);
}

TEST_F(CampaignDataTest, APlayerWhoNeverSpendsFinishesTheCampaignWithExactly24Points)
{
    CampaignData::Load();
    // Eleven wins lead from level 1 to level 12 and pay 22 points. The gift on reaching level 4
    // adds a point and spends it, so it does not show in the total.
    for (int win = 1; win <= 11; ++win)
    {
        SCOPED_TRACE(win);
        EXPECT_TRUE(CampaignData::NextLevel());
        EXPECT_EQ(CampaignData::level, win + 1);
    }
    EXPECT_FALSE(CampaignData::isCampaignFinished);
    // The twelfth win has no level to go to, so NextLevel returns false. It still pays 2 points,
    // which makes 24, and marks the campaign as finished.
    EXPECT_FALSE(CampaignData::NextLevel());
    EXPECT_EQ(CampaignData::level, 12);
    EXPECT_TRUE(CampaignData::isCampaignFinished);
    EXPECT_EQ(CampaignData::upgradePoints, 24);
    EXPECT_TRUE(CampaignData::GetSaveSlotIsFinished(0));
    // A replayed level after the end still pays its points and stays finished.
    EXPECT_FALSE(CampaignData::NextLevel());
    EXPECT_EQ(CampaignData::level, 12);
    EXPECT_EQ(CampaignData::upgradePoints, 26);
}

TEST_F(CampaignDataTest, LevelUpsClampPointsTo99ButOtherAdditionsDoNot)
{
    const struct
    {
        int pointsBefore;
        int pointsAfter;
    } cases[] = {{0, 2}, {97, 99}, {98, 99}, {99, 99}, {150, 99}, {-5, 2}}; // stored -5 reads as 0
    // Each win adds 2 and then limits the result to 99: 97 becomes 99, while 98 would be 100 and
    // is cut to 99. The row with 150 shows that a win can also lower a total that was already
    // above the limit.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pointsBefore);
        // Doubled braces are how fmt writes a literal brace; the single pair takes the points.
        // Level 6 keeps clear of both the gift at level 4 and the end of the campaign.
        store.SetString("campaign0", fmt::format(R"({{"level":6,"upgradePoints":{}}})", c.pointsBefore));
        CampaignData::Load();
        CampaignData::NextLevel();
        EXPECT_EQ(CampaignData::upgradePoints, c.pointsAfter);
    }
    // Zaruduz Urizu adds two per night and the Armory adds its own, unclamped.
    CampaignData::upgradePoints = 150;
    // Loading raises a negative total to 0 but sets no upper limit, so 150 survives a save and a
    // load. Limiting it there would take away points earned outside the level wins.
    CampaignData::Save();
    CampaignData::Load();
    EXPECT_EQ(CampaignData::upgradePoints, 150);
}

TEST_F(CampaignDataTest, PreviousLevelNeverGoesBelowTheFirstLevelAndDoesNotSave)
{
    store.SetString("campaign0", R"({"level":2})");
    CampaignData::Load();
    EXPECT_TRUE(CampaignData::PreviousLevel());
    EXPECT_EQ(CampaignData::level, 1);
    // At level 1 the call still returns true but changes nothing, so the result does not tell
    // whether a step was made.
    EXPECT_TRUE(CampaignData::PreviousLevel());
    EXPECT_EQ(CampaignData::level, 1);
    // The record still holds level 2, which shows that neither call saved.
    EXPECT_EQ(CampaignData::GetSaveSlotProgress(0), 2);
}

TEST_F(CampaignDataTest, UnitKindsUnlockAtTheirLevelsAndAllOnceTheCampaignIsFinished)
{
    // An unlock level of 0 means the kind is never unlocked by the campaign, not that it is
    // available from the start.
    const struct
    {
        UnitType type;
        int unlockLevel;
    } cases[] = {
        {UnitType::MINER, 1},      {UnitType::ARCHER, 2}, {UnitType::RURIDUZUZE, 1}, {UnitType::ZOVUVAZI, 5},
        {UnitType::ZAVAZEZO, 7},   {UnitType::GIANT, 10}, {UnitType::STATUE, 0},     {UnitType::ZOMBIE, 0},
        {UnitType::GIANT_BOSS, 0}, {UnitType::ZEZAZ, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(UnitTypeName(c.type));
        EXPECT_EQ(CampaignData::GetUnitUnlockLevel(c.type), c.unlockLevel);
        CampaignData::isCampaignFinished = false;
        // For ARCHER, with unlock level 2, this expects false at level 1 and true from 2 to 12.
        // The members are set directly and only the unlock methods are called, so no record read
        // replaces them in between.
        for (int level = 1; level <= 12; ++level)
        {
            CampaignData::level = level;
            EXPECT_EQ(CampaignData::IsUnitUnlocked(c.type), c.unlockLevel != 0 && level >= c.unlockLevel)
                << level;
        }
        // Level 1 alone would unlock only the kinds with unlock level 1, so here the finished flag
        // has to do the work. Kinds with 0 stay locked even then.
        CampaignData::level = 1;
        CampaignData::isCampaignFinished = true;
        EXPECT_EQ(CampaignData::IsUnitUnlocked(c.type), c.unlockLevel != 0);
    }
}

// upgrades
// ---------------------------------------------------------------------------------------------------

TEST_F(CampaignDataTest, EveryUpgradeKeyHasItsTitleDescriptionAndMaximum)
{
    // The sword is the one upgrade with 4 levels. The last row fixes what an unknown key gives:
    // empty texts, a maximum of 3 and level 0, with no failure.
    const struct
    {
        std::string_view key;
        const char* title;
        const char* description;
        int maxLevel;
    } cases[] = {
        {CampaignData::U_MINER_BAG, "Miner Bag", "Miner Bag Description", 3},
        {CampaignData::U_MINER_PICKAXE, "Miner Pick Axe", "Miner Pickaxe Description", 3},
        {CampaignData::U_STATUE_INCOME, "Statue Crown", "Statue Income Description", 3},
        {CampaignData::U_STATUE_HEALTH, "Statue Size", "Statue Health Description", 3},
        {CampaignData::U_CASTLE_ARCHER, "Castle Archer", "Castle Archer Description", 3},
        {CampaignData::U_RURIDUZUZE_SWORD, "Ruriduzuze Sword", "Ruriduzuze Sword Description", 4},
        {CampaignData::U_RURIDUZUZE_SPEED, "Ruriduzuze Helmet", "Ruriduzuze Speed Description", 3},
        {CampaignData::U_DUDIDARI_ARROW, "Dudidari Quiver", "Dudidari Arrow Description", 3},
        {CampaignData::U_ZOVUVAZI_HELMET, "Zovuvazi Helmet", "Zovuvazi Helmet Description", 3},
        {CampaignData::U_ZOVUVAZI_SPEAR, "Zovuvazi Spear", "Zovuvazi Spear Description", 3},
        {CampaignData::U_ZOVUVAZI_SHIELD, "Zovuvazi Shield", "Zovuvazi Shield Description", 3},
        {CampaignData::U_ZAVAZEZO_SUMMON, "Zavazezo Hat", "Zavazezo Summon Description", 3},
        {CampaignData::U_ZAVAZEZO_STUN, "Zavazezo Staff", "Zavazezo Stun Description", 3},
        {CampaignData::U_GIANT_HEALTH, "Giant Growth", "Giant Health Description", 3},
        {CampaignData::U_ENDLESS_BARRICADE, "Endless Barricade Title", "Endless Barricade Description", 3},
        {"not_an_upgrade", "", "", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CampaignData::GetUpgradeTitle(c.key), c.title);
        EXPECT_EQ(CampaignData::GetUpgradeDescription(c.key), c.description);
        EXPECT_EQ(CampaignData::GetUpgradeMaxLevel(c.key), c.maxLevel);
        EXPECT_EQ(CampaignData::GetUpgradeLevel(c.key), 0);
    }
}

TEST_F(CampaignDataTest, UpgradingClimbsToTheMaximumWithTheRightSoundsThenRefuses)
{
    const struct
    {
        std::string_view key;
        int maxLevel;
    } cases[] = {{CampaignData::U_RURIDUZUZE_SWORD, 4}, {CampaignData::U_MINER_BAG, 3}, {"made_up_key", 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Ten points are enough for every row, so what ends the climb is the maximum and not a
        // lack of points. The new record also clears the upgrades of the row before.
        store.SetString("campaign0", R"({"level":10,"upgradePoints":10})");
        CampaignData::Load();
        playedSounds.clear();
        std::vector<std::string> expectedSounds;
        for (int step = 1; step <= c.maxLevel; ++step)
        {
            EXPECT_EQ(CampaignData::Upgrade(c.key), step);
            // The step that reaches the maximum has its own sound. For the sword that makes
            // ArmoryUpgrade three times, then ArmoryUpgradeMax, then Error for the refused fifth
            // purchase.
            expectedSounds.push_back(step == c.maxLevel ? "ArmoryUpgradeMax" : "ArmoryUpgrade");
        }
        const std::string atMaximum = Stored();
        // At the maximum the call returns the level already held and takes no point: the sword
        // leaves 10 - 4 = 6.
        EXPECT_EQ(CampaignData::Upgrade(c.key), c.maxLevel);
        expectedSounds.push_back("Error");
        EXPECT_EQ(playedSounds, expectedSounds);
        EXPECT_EQ(Stored(), atMaximum); // saved, unchanged
        EXPECT_EQ(CampaignData::upgradePoints, 10 - c.maxLevel);
        EXPECT_EQ(CampaignData::GetUpgradeLevel(c.key), c.maxLevel);
        // The made-up key is stored like the others, so Upgrade does not check a key against the
        // known list.
        EXPECT_EQ(StoredJson().Find("upgrades")->Find(c.key)->AsInt(), c.maxLevel);
    }
}

TEST_F(CampaignDataTest, UpgradingWithoutPointsFailsAndWritesNothing)
{
    CampaignData::upgradePoints = 0;
    // Returns the unchanged level, 0. The refusal must not leave a record behind, although a plain
    // Load on this empty store would create one.
    EXPECT_EQ(CampaignData::Upgrade(CampaignData::U_MINER_BAG), 0);
    EXPECT_EQ(playedSounds, std::vector<std::string>{"Error"});
    EXPECT_FALSE(store.HasKey("campaign0"));
    EXPECT_FALSE(CampaignData::SpendUpgradePoint());
    EXPECT_FALSE(store.HasKey("campaign0"));
}

TEST_F(CampaignDataTest, PointsThatWereNeverSavedCannotBeSpent)
{
    // The record says 0 points while memory will say 3. The record decides, so neither way of
    // spending may go through.
    store.SetString("campaign0", R"({"level":5,"upgradePoints":0})");
    CampaignData::Load();
    CampaignData::upgradePoints = 3; // not saved
    EXPECT_EQ(CampaignData::Upgrade(CampaignData::U_MINER_BAG), 0);
    EXPECT_EQ(playedSounds, std::vector<std::string>{"Error"});
    // Set again because the refused purchase read the record and dropped the first 3. Without this
    // line, SpendUpgradePoint would be tested with no points in memory either.
    CampaignData::upgradePoints = 3;
    EXPECT_FALSE(CampaignData::SpendUpgradePoint());
    EXPECT_EQ(StoredJson().Find("upgradePoints")->AsInt(), 0);
    EXPECT_EQ(CampaignData::GetUpgradeLevel(CampaignData::U_MINER_BAG), 0);
}

TEST_F(CampaignDataTest, SpendingAPointTakesOneFromTheStoredRecordAndRaisesNothing)
{
    store.SetString("campaign11", R"({"level":12,"upgradePoints":2})");
    // Record 11 is the one this slot reads, so the point must be taken from there: 2 becomes 1. No
    // upgrade is added and no sound is played, unlike with Upgrade.
    CampaignData::SetSaveSlot(CampaignData::ENDLESS_DEADS_SAVE_SLOT);
    CampaignData::Load();
    EXPECT_TRUE(CampaignData::SpendUpgradePoint());
    EXPECT_EQ(StoredJson(11).Find("upgradePoints")->AsInt(), 1);
    EXPECT_EQ(StoredJson(11).Find("upgrades")->Size(), 0u);
    EXPECT_TRUE(playedSounds.empty());
}

// difficulty
// -------------------------------------------------------------------------------------------------

TEST_F(CampaignDataTest, TheModifierSetFollowsTheModeAndTheDifficulty)
{
    // A data folder in which the six sets hold different numbers, so that picking the wrong set
    // shows up. It is chosen before the first request for modifiers, because the asset is not
    // fetched again for each one.
    engine::Assets::SetDataFolder(FIXTURES + "distinct_sets");
    const struct
    {
        int slot;
        int difficulty;
        // Difficulty 0 and 1 select the normal and hard sets, and any other value here, such as 3,
        // -1 or 7, selects the insane one. Slot 10 has its own three sets; slot 11 shares those of
        // the campaign.
        Modifiers expected;
    } cases[] = {
        {0, 0, {0.5f, 0.6f, 1.5f, 0}},    {1, 1, {1.1f, 1.2f, 1.3f, 1}},  {2, 2, {2.f, 2.5f, 0.5f, 3}},
        {0, 3, {2.f, 2.5f, 0.5f, 3}},     {0, -1, {2.f, 2.5f, 0.5f, 3}},  {10, 0, {0.7f, 0.75f, 1.25f, 4}},
        {10, 1, {1.4f, 1.45f, 1.05f, 5}}, {10, 7, {3.f, 3.5f, 0.25f, 6}}, {11, 1, {1.1f, 1.2f, 1.3f, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", difficulty " << c.difficulty);
        CampaignData::SetSaveSlot(c.slot);
        CampaignData::SetDifficulty(c.difficulty);
        EXPECT_EQ(CampaignData::GetDifficultyModifier(), c.expected);
    }
}

// Here a value outside 0 to 2 gives an empty text, whereas GetDifficultyModifier treats it as the
// hardest setting.
TEST_F(CampaignDataTest, DifficultyNamesAreTheLocalisationKeysAndNothingForOtherValues)
{
    const struct
    {
        int difficulty;
        const char* text;
    } cases[] = {{0, "Normal"}, {1, "Hard"}, {2, "Insane"}, {3, ""}, {-1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CampaignData::DifficultyToString(c.difficulty), c.text) << c.difficulty;
}

TEST_F(CampaignDataTest, AuthoredDifficultiesGrowHarderStepByStepAndStayWinnable)
{
    const engine::JsonResult asset = engine::Assets::LoadJson(CampaignData::ASSET_NAME);
    ASSERT_TRUE(asset.IsOk()) << asset.error;
    // The asset is read into a local object, not through GetData. An asset that failed to load
    // would otherwise be replaced by default modifiers, and the checks would judge those and not
    // the authored numbers.
    CampaignData read;
    std::vector<std::string> errors;
    ASSERT_TRUE(CampaignData::ReadAsset(asset.value, "CampaignData.json", read, errors))
        << (errors.empty() ? "" : errors.front());
    EXPECT_FALSE(log.Mentions("CampaignData.json")) << "unknown keys in the authored sets";

    const struct
    {
        const char* mode;
        Modifiers normal;
        Modifiers hard;
        Modifiers insane;
    } modes[] = {
        {"campaign", read.normalModifiers, read.hardModifiers, read.insaneModifiers},
        {"tournament", read.normalTournamentModifiers, read.hardTournamentModifiers,
         read.insaneTournamentModifiers},
    };
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        // Normal is gentle: never harder than an unchanged battle.
        EXPECT_LE(m.normal.health, 1.f);
        EXPECT_LE(m.normal.damage, 1.f);
        EXPECT_GE(m.normal.unitCost, 1.f);
        EXPECT_EQ(m.normal.extraMiners, 0);
        // Each step up is at least as hard in every factor, and harder overall.
        const Modifiers steps[][2] = {{m.normal, m.hard}, {m.hard, m.insane}};
        for (const auto& step : steps)
        {
            EXPECT_LE(step[0].health, step[1].health);
            EXPECT_LE(step[0].damage, step[1].damage);
            EXPECT_GE(step[0].unitCost, step[1].unitCost);
            EXPECT_LE(step[0].extraMiners, step[1].extraMiners);
            // The comparisons above also hold for two equal sets. This one demands that at least
            // one factor really changes.
            EXPECT_NE(step[0], step[1]);
        }
        // Insane is a real challenge but an army can still win it: the enemy at most half again as
        // tough and as hard-hitting, units at most a quarter cheaper, a few extra miners.
        EXPECT_GT(m.insane.health, 1.f);
        EXPECT_LE(m.insane.health, 1.5f);
        EXPECT_LE(m.insane.damage, 1.5f);
        EXPECT_GE(m.insane.unitCost, 0.75f);
        EXPECT_LE(m.insane.extraMiners, 3);
    }
}

TEST_F(CampaignDataTest, AnUnusableAssetIsReportedAndEveryDifficultyPlaysWithTheDefaults)
{
    // Several rows break only a tournament set, yet the test plays difficulty 2 in a campaign slot
    // and still expects the defaults. One bad set therefore discards the whole asset, not just
    // itself.
    const struct
    {
        const char* folder;
        const char* mentions; // in the logged error
    } cases[] = {
        {"asset_absent", "CampaignData.json"},
        {"asset_malformed", "CampaignData.json:3"},
        {"asset_wrong_type", "hardModifiers.damage"},
        {"asset_zero_factor", "insaneModifiers.unitCost"},
        {"asset_negative_miners", "hardTournamentModifiers.extraMiners"},
        {"asset_missing_set", "hardTournamentModifiers"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        // Makes CampaignData forget the asset of the row before; otherwise the new folder would
        // not be read and no error would be logged.
        CampaignData::ResetToProgramStart();
        log.lines.clear();
        engine::Assets::SetDataFolder(FIXTURES + c.folder);
        CampaignData::SetDifficulty(2);
        EXPECT_EQ(CampaignData::GetDifficultyModifier(), Modifiers{});
        EXPECT_TRUE(log.Mentions(c.mentions)) << (log.lines.empty() ? "" : log.lines.front());
        EXPECT_TRUE(CampaignData::isLoaded); // reported once, not fetched again on every battle
    }
}
