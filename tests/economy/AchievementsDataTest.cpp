/*
 * Checks how achievements are unlocked, stored, reloaded and announced. The class under test keeps
 * its state in static members, so the fixture resets it around each test and points
 * PreferenceStore::instance at a store of its own. An unlock is followed to three places: the JSON
 * record under SAVE_KEY, the captured log, and a queue of announcements that is emptied one entry
 * at a time. Tests of stored data put a fixture file under that key first and then compare the
 * record byte for byte. The game-services log is read as well, to show that no achievement is
 * reported there.
 */
#include "economy/AchievementsData.h"

#include "platform/data/PreferenceStore.h"
#include "platform/services/GameServices.h"
#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using engine::PreferenceStore;
using test_support::LogCapture;
using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::ScratchFolder;
using Type = AchievementsData::AchievementType;

namespace
{

// Ends in a slash, so a bare file name can be appended to it.
const std::string FIXTURES = std::string(TORVANE_FIXTURES_DIR) + "/economy/";

/// A fresh process: an empty in-memory store and a user data folder of its own for the game-services
/// log.
class AchievementsDataTest : public ::testing::Test
{
protected:
    // The store is opened before it is installed, so code that goes through
    // PreferenceStore::instance finds it ready to use.
    void SetUp() override
    {
        store.Open(":memory:");
        PreferenceStore::instance = &store;
        AchievementsData::ResetToProgramStart();
    }
    // The static state is reset while the store is still installed. The pointer is then cleared
    // because the store is a member of this fixture and would leave it dangling.
    void TearDown() override
    {
        AchievementsData::ResetToProgramStart();
        PreferenceStore::instance = nullptr;
    }

    std::string Stored() const { return store.GetString(AchievementsData::SAVE_KEY); }
    // An ASSERT leaves only the function it stands in. With a missing or empty fixture the test is
    // marked failed, but its body goes on with the key unwritten, so look at the first failure
    // reported.
    void StoreFixture(const std::string& file)
    {
        const std::string text = ReadWholeFile(FIXTURES + file);
        ASSERT_FALSE(text.empty()) << file;
        store.SetString(AchievementsData::SAVE_KEY, text);
    }
    /// Lines of the game-services log that report an achievement.
    std::vector<std::string> ReportedAchievements() const
    {
        std::vector<std::string> lines;
        std::istringstream in(ReadWholeFile(dataHome / engine::GameServices::FILE_NAME));
        for (std::string line; std::getline(in, line);)
            if (line.find(" achievement ") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
    // Drains the queue, so a second call returns an empty list. Asking HasPendingAnnouncement
    // first is what allows the returned optional to be dereferenced.
    std::vector<Type> TakeAllAnnouncements() const
    {
        std::vector<Type> taken;
        while (AchievementsData::HasPendingAnnouncement())
            taken.push_back(*AchievementsData::TakePendingAnnouncement());
        return taken;
    }

    // Members are built in the order they are declared: the folder has to exist before the next
    // member puts its path into the environment. Destruction runs the other way round.
    ScratchFolder dataHome;
    ScopedEnv dataHomeEnv{"TORVANE_DATA_HOME", dataHome.Path().c_str()};
    LogCapture log;
    PreferenceStore store;
};

} // namespace

TEST_F(AchievementsDataTest, TheTableHasEveryTypeWithItsTitleDescriptionAndADistinctId)
{
    // A set keeps one copy of equal ids, so a shared id shows up below as a size smaller than the
    // number of types.
    std::set<std::string> ids;
    for (int value = 0; value < AchievementsData::ACHIEVEMENT_TYPE_COUNT; ++value)
    {
        const Type type = static_cast<Type>(value);
        // The row is picked by the enum's number, so the rows must stand in the same order as the
        // enum values. A new type inserted in only one of the two shifts all rows after it.
        const engine::EnumName<Type>& row = AchievementsData::ACHIEVEMENT_TYPE_NAMES[value];
        EXPECT_EQ(row.value, type) << row.name;
        const AchievementsData::Achievement& achievement = AchievementsData::GetAchievement(type);
        EXPECT_EQ(achievement.type, type) << row.name;
        EXPECT_FALSE(achievement.name.empty()) << row.name;
        EXPECT_FALSE(achievement.description.empty()) << row.name;
        EXPECT_EQ(achievement.googlePlayId.size(), 18u) << row.name;
        ids.insert(achievement.googlePlayId);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(AchievementsData::ACHIEVEMENT_TYPE_COUNT));
    // Each type was found in the loop above; equal sizes add that the map holds no entry beyond
    // those types.
    EXPECT_EQ(AchievementsData::achievements.size(), ids.size());

    // Rows whose name, title or description are easy to cross over.
    const struct
    {
        Type type;
        const char* name;
        const char* title;
        const char* description;
    } rows[] = {
        {Type::FINISH_NORMAL, "FINISH_NORMAL", "Finish on Normal", "Finish the game on normal difficulty"},
        {Type::FIRST_KILL_AS_ARCHER, "FIRST_KILL_AS_ARCHER", "First Kill As Dudidari",
         "Kill an enemy unit while controlling a Dudidari"},
        {Type::EIGHT_MINERS, "EIGHT_MINERS", "Full Economy", "Build 8 miners to have a full working economy"},
        {Type::DONT_NEED_NO_UPGRADES, "DONT_NEED_NO_UPGRADES", "Don't Need No Upgrades",
         "Finish campaign without spending a single upgrade point"},
        {Type::UNLOCK_ALL_AVATARS, "UNLOCK_ALL_AVATARS", "Unlock All Avatars", "Unlock All Avatars"},
        {Type::UNLOCK_GIANT_AVATAR, "UNLOCK_GIANT_AVATAR", "Unlock Giant Avatar",
         "Unlock Giant avatar within the Crown Of Rodazara."},
        {Type::ENDLESS_DEAD_KILL_ZAD_WITH_USER, "ENDLESS_DEAD_KILL_ZAD_WITH_USER", "Killing the Zad",
         "While controlling a unit kill the Dead-Zad."},
        {Type::ENDLESS_DEAD_BARRICADE, "ENDLESS_DEAD_BARRICADE", "Barricade",
         "Construct a barricade in Zaruduz Urizu mode."},
        {Type::ENDLESS_DEAD_DOVIREZ_LIVES, "ENDLESS_DEAD_DOVIREZ_LIVES", "Dovirez Lives!",
         "Dovirez the Zovuvazi survives 10 nights."},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(AchievementsData::TypeName(r.type), r.name);
        // The map's key is the enum name, not the title shown to players: EIGHT_MINERS finds "Full
        // Economy". The picture path is built from the same name, so renaming an enum value
        // changes which picture is looked for.
        EXPECT_EQ(AchievementsData::achievements.at(r.name).name, r.title);
        EXPECT_EQ(AchievementsData::achievements.at(r.name).description, r.description);
        EXPECT_EQ(AchievementsData::GetPicturePath(r.type), std::string("Achievements/") + r.name);
    }
}

TEST_F(AchievementsDataTest, AnUnlockIsStoredLoggedAndAnnouncedAndStaysOnTheDevice)
{
    EXPECT_FALSE(AchievementsData::IsUnlocked(Type::PHALANX));
    AchievementsData::Unlock(Type::PHALANX);
    // Compared as text, so spacing and the order of keys are part of what is checked.
    EXPECT_EQ(Stored(), R"({"achievementsUnlocked":{"PHALANX":true}})");
    EXPECT_TRUE(AchievementsData::IsUnlocked("PHALANX"));
    EXPECT_TRUE(AchievementsData::IsUnlocked(Type::PHALANX));
    EXPECT_FALSE(AchievementsData::IsUnlocked(Type::ARCHER_CLAN));
    EXPECT_TRUE(log.Mentions("Unlock: PHALANX"));
    EXPECT_TRUE(ReportedAchievements().empty()) << "unlocks stay on the device";
    EXPECT_EQ(TakeAllAnnouncements(), std::vector<Type>{Type::PHALANX});
    // Taking from an empty queue gives nullopt, so a caller may ask without checking first.
    EXPECT_EQ(AchievementsData::TakePendingAnnouncement(), std::nullopt);
}

TEST_F(AchievementsDataTest, AnUnlockReachesTheFileAtOnce)
{
    PreferenceStore onDisk(dataHome / "prefs.db");
    PreferenceStore::instance = &onDisk;
    AchievementsData::Unlock(Type::THROW_A_SPEAR);
    // A second connection sees only what has been committed to the file.
    PreferenceStore reader(dataHome / "prefs.db");
    EXPECT_EQ(reader.GetString(AchievementsData::SAVE_KEY),
              R"({"achievementsUnlocked":{"THROW_A_SPEAR":true}})");
    // The fixture's store goes back in before onDisk is destroyed at the end of this scope;
    // otherwise TearDown would reset the achievements with a dangling instance pointer.
    PreferenceStore::instance = &store;
}

TEST_F(AchievementsDataTest, UnlockingTwiceAnnouncesAndSavesOnce)
{
    AchievementsData::Unlock(Type::ARCHER_CLAN);
    // Something else writes the key in between; a second save would overwrite it.
    store.SetString(AchievementsData::SAVE_KEY, R"({"achievementsUnlocked":{"ARCHER_CLAN":true,"X":true}})");
    // The entry "X" is the marker here: it was put only into the store, so a save from memory
    // would lose it.
    AchievementsData::Unlock(Type::ARCHER_CLAN);
    EXPECT_EQ(Stored(), R"({"achievementsUnlocked":{"ARCHER_CLAN":true,"X":true}})");
    EXPECT_EQ(TakeAllAnnouncements(), std::vector<Type>{Type::ARCHER_CLAN});
}

TEST_F(AchievementsDataTest, UnlocksInOneMomentAreAnnouncedOneAfterAnotherInOrder)
{
    // The days run downwards, 20, 10, 5, 1, so the order expected below is that of the Unlock
    // calls and not of the day numbers.
    const std::vector<Type> night20 = {Type::ENDLESS_DEAD_20_DAY, Type::ENDLESS_DEAD_10_DAY,
                                       Type::ENDLESS_DEAD_5_DAY, Type::ENDLESS_DEAD_1_DAY};
    for (Type type : night20)
        AchievementsData::Unlock(type);
    ASSERT_TRUE(AchievementsData::HasPendingAnnouncement());
    EXPECT_EQ(AchievementsData::TakePendingAnnouncement(), night20[0]);
    AchievementsData::Unlock(Type::ENDLESS_DEAD_BARRICADE); // arrives while the first is showing
    // The first entry has been taken already, which leaves 10, 5 and 1, with the later barricade
    // behind them.
    std::vector<Type> expected(night20.begin() + 1, night20.end());
    expected.push_back(Type::ENDLESS_DEAD_BARRICADE);
    EXPECT_EQ(TakeAllAnnouncements(), expected);
    EXPECT_TRUE(ReportedAchievements().empty());
}

TEST_F(AchievementsDataTest, SaveLoadSaveKeepsTheBytesAndNamesOfOtherBuilds)
{
    StoreFixture("achievements_unknown_name.json");
    // The fixture must already have the exact form Save writes, since the text is compared
    // unchanged after a load and a save.
    const std::string first = Stored();
    ASSERT_TRUE(AchievementsData::Load());
    // Asked for by string, the way to reach a stored name without going through an enum value.
    EXPECT_TRUE(AchievementsData::IsUnlocked("GOLDEN_STATUE"));
    EXPECT_TRUE(AchievementsData::IsUnlocked(Type::ARCHER_CLAN));
    AchievementsData::Save();
    EXPECT_EQ(Stored(), first);
    // The second round starts from reset state, so the text written by the first Save has to load
    // again and give the same bytes.
    AchievementsData::ResetToProgramStart();
    AchievementsData::Load();
    AchievementsData::Save();
    EXPECT_EQ(Stored(), first);
}

TEST_F(AchievementsDataTest, AnAchievementStoredAsLockedCanStillBeUnlocked)
{
    StoreFixture("achievements_unknown_name.json"); // "PHALANX": false
    EXPECT_FALSE(AchievementsData::IsUnlocked(Type::PHALANX));
    // A name present with the value false must count as locked; testing only for its presence
    // would skip this unlock. Load is never called here, yet the other two names survive in the
    // record, so the lookup or the unlock reads it on its own.
    AchievementsData::Unlock(Type::PHALANX);
    EXPECT_TRUE(AchievementsData::IsUnlocked(Type::PHALANX));
    EXPECT_EQ(Stored(),
              R"({"achievementsUnlocked":{"ARCHER_CLAN":true,"GOLDEN_STATUE":true,"PHALANX":true}})");
    EXPECT_EQ(TakeAllAnnouncements(), std::vector<Type>{Type::PHALANX});
}

TEST_F(AchievementsDataTest, ADamagedRecordReadsAsNothingUnlockedAndTheNextUnlockStartsAFreshOne)
{
    const char* fixtures[] = {"achievements_malformed.json", "achievements_not_object.json",
                              "achievements_unlocked_is_array.json"};
    for (const char* fixture : fixtures)
    {
        SCOPED_TRACE(fixture);
        AchievementsData::ResetToProgramStart();
        // Cleared for each fixture, so a line logged for the one before can't satisfy the check
        // below.
        log.lines.clear();
        StoreFixture(fixture);
        const std::string damaged = Stored();
        EXPECT_FALSE(AchievementsData::Load());
        EXPECT_TRUE(AchievementsData::achievementsUnlocked.empty());
        // The failure message takes the last line only if there is one, because back() on an empty
        // vector is undefined.
        EXPECT_TRUE(log.Mentions("achievements")) << (log.lines.empty() ? "" : log.lines.back());
        EXPECT_EQ(Stored(), damaged); // reading writes nothing
        AchievementsData::Unlock(Type::SWORD_JUMP);
        // Only the new name is written: nothing from the damaged text is carried over.
        EXPECT_EQ(Stored(), R"({"achievementsUnlocked":{"SWORD_JUMP":true}})");
    }
}

TEST_F(AchievementsDataTest, AnEntryThatIsNotABoolIsDroppedAndTheOthersStayUnlocked)
{
    StoreFixture("achievements_entry_not_bool.json");
    // Load still succeeds, unlike with a record damaged as a whole: a wrong value costs just its
    // own entry, which then reads as locked.
    EXPECT_TRUE(AchievementsData::Load());
    EXPECT_TRUE(AchievementsData::IsUnlocked(Type::ARCHER_CLAN));
    EXPECT_TRUE(AchievementsData::IsUnlocked(Type::SWORD_JUMP));
    EXPECT_FALSE(AchievementsData::IsUnlocked(Type::PHALANX));
    EXPECT_TRUE(log.HasLineWith({"achievementsUnlocked.PHALANX", "dropped"}));
}

TEST_F(AchievementsDataTest, WithoutARecordTheDataStaysUnloadedUntilOneIsSaved)
{
    AchievementsData::SyncWithGooglePlay();
    EXPECT_EQ(AchievementsData::achievements.size(), 41u);
    // The table of 41 achievements is filled even though no record was found; isLoaded speaks of
    // the saved record, not of the table.
    EXPECT_FALSE(AchievementsData::isLoaded);
    EXPECT_FALSE(store.HasKey(AchievementsData::SAVE_KEY));
    EXPECT_TRUE(ReportedAchievements().empty()); // signing in sends nothing

    AchievementsData::Unlock(Type::DROP_OFF_GOLD);
    AchievementsData::Unlock(Type::MAX_POPULATION);
    EXPECT_TRUE(AchievementsData::IsUnlocked(Type::DROP_OFF_GOLD));
    // Both names are present, so the second unlock built on the first and didn't start a new
    // record.
    EXPECT_EQ(Stored(), R"({"achievementsUnlocked":{"DROP_OFF_GOLD":true,"MAX_POPULATION":true}})");
}
