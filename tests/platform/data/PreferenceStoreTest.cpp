/*
 * Checks the key-value store through its public calls, mostly by writing in one scope, letting
 * that store's destructor close the file, and reading through a second store on the same path.
 * Tests about values rather than files use ":memory:" and need no folder. Prepared database files
 * are copied into a scratch folder before use, so the fixtures stay as they are while the store
 * opens, moves or rewrites the copy. Where messages from opening matter, the LogCapture is created
 * before the store, because opening can already log.
 */
#include "platform/data/PreferenceStore.h"

#include "ServicesTestSupport.h"

#include <climits>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

using engine::PreferenceStore;
using test_support::LogCapture;
using test_support::ReadWholeFile;
using test_support::ScopedEnv;
using test_support::ScratchFolder;

namespace
{

// The trailing slash lets a test append a bare file name.
const std::string FIXTURES = std::string(TORVANE_FIXTURES_DIR) + "/store/";

} // namespace

// The values sit at the edges of their types: zero, both int limits, a float that a fixed number
// of decimals would turn into 0, an empty string, multi-byte text and text with a NUL inside.
TEST(PreferenceStore, EveryTypeRoundTripsThroughAReopen)
{
    ScratchFolder folder;
    // The explicit length is needed: built from the literal alone, the string would end at the NUL
    // and hold just "a".
    const std::string withNul("a\0b", 3);
    {
        PreferenceStore store(folder / "prefs.db");
        ASSERT_TRUE(store.IsSavedToDisk());
        store.SetInt("zero", 0);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetFloat("pi", 3.14159f);
        store.SetFloat("tiny", -1.0e-30f);
        store.SetString("empty", "");
        store.SetString("json", R"({"gems":40,"inventory":{"BASIC_LOOT_BOX":2}})");
        store.SetString("unicode", "Zaruduz Urizu \xC3\xA9\xE2\x98\x83");
        store.SetString("nul", withNul);
        store.SetObscuredString("items", R"({"gems":12})");
        ASSERT_TRUE(store.Flush());
    }
    // The writer was closed at the end of the block above, so these reads come from the file and
    // not from anything it still held.
    PreferenceStore store(folder / "prefs.db");
    // The default 7 tells a stored 0 from a missing key, which would read as 7.
    EXPECT_EQ(store.GetInt("zero", 7), 0);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_EQ(store.GetFloat("pi"), 3.14159f);
    EXPECT_EQ(store.GetFloat("tiny"), -1.0e-30f);
    // An empty string counts as a stored value, so the key exists and the default is not used.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("json"), R"({"gems":40,"inventory":{"BASIC_LOOT_BOX":2}})");
    EXPECT_EQ(store.GetString("unicode"), "Zaruduz Urizu \xC3\xA9\xE2\x98\x83");
    EXPECT_EQ(store.GetString("nul"), withNul);
    EXPECT_EQ(store.GetObscuredString("items"), R"({"gems":12})");
    EXPECT_TRUE(store.IsIntact());
}

TEST(PreferenceStore, FlushedHookRunsOnlyForCommitsThatReachTheFile)
{
    // The browser build copies the file to lasting storage from this hook: a flush with nothing
    // pending or a store in memory must not trigger a copy, every real commit must.
    auto count = [](void* context) { ++*static_cast<int*>(context); };
    ScratchFolder folder;
    PreferenceStore store(folder / "prefs.db");
    int flushes = 0;
    // The lambda captures nothing, so the counter reaches it as the context pointer and each run
    // of the hook adds one.
    store.SetFlushedHook(count, &flushes);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(flushes, 0);
    store.SetInt("gems", 40);
    store.SetString("skinData", "{}");
    // Two sets followed by one flush make one commit, so the hook runs once and not once per key.
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(flushes, 1);
    // A delete is a pending change too: the next flush commits it and takes the count from 1 to 2.
    store.DeleteKey("gems");
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(flushes, 2);

    PreferenceStore memory(":memory:");
    int memoryFlushes = 0;
    memory.SetFlushedHook(count, &memoryFlushes);
    memory.SetInt("gems", 1);
    // Flush reports success for a store in memory as well, so a true result alone does not mean
    // that a file was written.
    EXPECT_TRUE(memory.Flush());
    EXPECT_EQ(memoryFlushes, 0);
}

TEST(PreferenceStore, ReadingAKeyAsAnotherTypeReturnsTheDefault)
{
    PreferenceStore store(":memory:");
    store.SetInt("int", 5);
    store.SetFloat("float", 2.5f);
    // Numeric text, here and in the next line: a getter that converted would return 7 or 8 from
    // GetInt, while the table expects the default -1.
    store.SetString("string", "7");
    store.SetObscuredString("obscured", "8");

    // One row holds what the four getters give for one key: the stored value from the getter of
    // its own type, the passed default from the others. Plain and obscured strings count as
    // different types here.
    struct Case
    {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
        const char* asObscured;
    };
    const Case cases[] = {
        {"int", 5, -1.0f, "-", "-"},       {"float", -1, 2.5f, "-", "-"},    {"string", -1, -1.0f, "7", "-"},
        {"obscured", -1, -1.0f, "-", "8"}, {"missing", -1, -1.0f, "-", "-"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(store.GetString(c.key, "-"), c.asString);
        EXPECT_EQ(store.GetObscuredString(c.key, "-"), c.asObscured);
        // Asking for the wrong type does not make a key absent: the four stored keys still exist,
        // and just "missing" does not.
        EXPECT_EQ(store.HasKey(c.key), std::string(c.key) != "missing");
    }
}

TEST(PreferenceStore, RowsThatDoNotReadAsAskedGiveTheDefaultOrTheNearestIntAndAreReportedOnce)
{
    ScratchFolder folder;
    // Works on a copy, since the end of this test writes to the store.
    test_support::WriteWholeFile(folder / "prefs.db", ReadWholeFile(FIXTURES + "odd-rows.db"));
    LogCapture log;
    PreferenceStore store(folder / "prefs.db");
    ASSERT_TRUE(store.MovedAsidePath().empty()) << "odd rows are no damaged file";
    // Each key is read first as the game would read it; `line` is what the log says about it.
    enum class Read
    {
        INT,
        FLOAT,
        STRING,
    };
    struct Case
    {
        const char* key;
        // The name StoredTypeName should give; empty for a key without a row.
        const char* storedType;
        Read read;
        const char* value; // what the read gives, as text
        // Fragments expected in the log after the read; an empty list means the read must log
        // nothing.
        std::vector<std::string> line;
    };
    // Two outcomes are kept apart. An integer outside the int range goes to the nearest limit, so
    // 5000000000 reads as 2147483647 and -5000000000 as -2147483648. A row of another type, or one
    // whose content does not fit its type, gives the caller's default.
    const Case cases[] = {
        {"campaign0", "int", Read::STRING, "-", {"'campaign0'", "holds int, not string; read as the default"}},
        {"bigInt", "int", Read::INT, "2147483647", {"'bigInt'", "holds 5000000000", "read as 2147483647"}},
        {"smallInt", "int", Read::INT, "-2147483648", {"'smallInt'", "holds -5000000000", "read as -2147483648"}},
        {"textInInt", "int", Read::INT, "-1", {"'textInInt'", "without an integer"}},
        {"nullFloat", "float", Read::FLOAT, "-1", {"'nullFloat'", "without a finite float"}},
        {"hugeFloat", "float", Read::FLOAT, "-1", {"'hugeFloat'", "without a finite float"}},
        {"blobString", "string", Read::STRING, "-", {"'blobString'", "without text"}},
        {"futureType", "unknown type 7", Read::INT, "-1", {"'futureType'", "holds unknown type 7, not int"}},
        {"fine", "int", Read::INT, "3", {}},
        {"missing", "", Read::STRING, "-", {}},
    };
    // Turns the three kinds of read into text so that one column can hold the expected value. The
    // defaults come out as "-1" for int and float and "-" for strings.
    const auto read = [&store](const char* key, Read how)
    {
        switch (how)
        {
        case Read::INT:
            return std::to_string(store.GetInt(key, -1));
        case Read::FLOAT:
            return fmt::format("{}", store.GetFloat(key, -1.f));
        case Read::STRING:
            return store.GetString(key, "-");
        }
        // Not reached for the three values of Read; it gives the lambda a return value after the
        // switch.
        return std::string();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // Lines left from the row before could satisfy this row's check or spoil an expected
        // silence.
        log.lines.clear();
        // Called after the clear, so the rows without a line also show that asking for the type
        // name logs nothing.
        EXPECT_EQ(store.StoredTypeName(c.key), c.storedType);
        EXPECT_EQ(read(c.key, c.read), c.value);
        if (c.line.empty())
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        else
            EXPECT_TRUE(log.HasLineWith(c.line)) << (log.lines.empty() ? "no line" : log.lines.front());
        // Reading again says nothing new: a record re-read every frame must not flood the log.
        const std::size_t lineCount = log.lines.size();
        EXPECT_EQ(read(c.key, c.read), c.value);
        EXPECT_EQ(log.lines.size(), lineCount);
    }
    // Writing the key mends it, and a later odd read is reported again.
    store.SetInt("bigInt", 4);
    EXPECT_EQ(store.GetInt("bigInt"), 4);
    // Drops what came before, so the line found below must come from the string read that follows.
    log.lines.clear();
    EXPECT_EQ(store.GetString("bigInt", "-"), "-");
    EXPECT_TRUE(log.HasLineWith({"'bigInt'", "holds int, not string"}));
}

TEST(PreferenceStore, WritingAnotherTypeReplacesTheValueAndItsType)
{
    PreferenceStore store(":memory:");
    store.SetInt("hasSeenTheTutorial", 1);
    store.SetString("hasSeenTheTutorial", "yes");
    // The string write replaced the integer row instead of adding a second one: the old 1 is gone
    // and the default 0 comes back.
    EXPECT_EQ(store.GetInt("hasSeenTheTutorial", 0), 0);
    EXPECT_EQ(store.GetString("hasSeenTheTutorial"), "yes");
}

TEST(PreferenceStore, DeleteKeyRemovesOnlyThatKeyAndDeleteAllRemovesEverything)
{
    ScratchFolder folder;
    {
        PreferenceStore store(folder / "prefs.db");
        store.SetInt("a", 1);
        store.SetString("b", "two");
        store.SetObscuredString("c", "three");
        store.DeleteKey("b");
        // Deleting a key that was not stored must leave the other records alone, which the checks
        // after it confirm.
        store.DeleteKey("never-set");
        store.Flush();
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_EQ(store.GetString("b", "gone"), "gone");
        EXPECT_TRUE(store.HasKey("a"));
    }
    PreferenceStore store(folder / "prefs.db");
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.GetObscuredString("c"), "three");
    // Runs on the reopened store, so it has to clear records that came from the file and not just
    // those set in this session. "b" was gone before and must stay gone.
    store.DeleteAll();
    store.Flush();
    for (const char* key : {"a", "b", "c"})
        EXPECT_FALSE(store.HasKey(key)) << key;
}

TEST(PreferenceStore, RenameKeyMovesTheStoredValueWholeAndReplacesTheTarget)
{
    ScratchFolder folder;
    {
        PreferenceStore store(folder / "prefs.db");
        store.SetString("record", "{\"gems\":5}");
        store.SetInt("kept", 1);
        store.SetObscuredString("secret", "text");
        // The target already holds the int 1. The rename replaces its value together with its
        // type, which is why "kept" reads as a string after the reopen.
        EXPECT_TRUE(store.RenameKey("record", "kept"));
        EXPECT_TRUE(store.RenameKey("secret", "secret.aside"));
        // Without a source row the rename returns false and must not create the target "x".
        EXPECT_FALSE(store.RenameKey("never-set", "x"));
        store.Flush();
    }
    PreferenceStore store(folder / "prefs.db");
    EXPECT_FALSE(store.HasKey("record"));
    EXPECT_EQ(store.GetString("kept"), "{\"gems\":5}");
    EXPECT_FALSE(store.HasKey("secret"));
    // Kept, but an obscured text names its key in its checksum: it no longer reads under another one.
    EXPECT_TRUE(store.HasKey("secret.aside"));
    EXPECT_EQ(store.GetObscuredString("secret.aside", "unreadable"), "unreadable");
    EXPECT_FALSE(store.HasKey("x"));
}

// Keys must reach the database as bound values. Quotes, a comment sign and a second statement
// inside a key are then plain characters that come back unchanged.
TEST(PreferenceStore, KeysAreDataNotSql)
{
    PreferenceStore store(":memory:");
    store.SetInt("safe", 1);
    const std::string hostile = "x' OR '1'='1'; DROP TABLE prefs; --";
    store.SetString(hostile, "value");
    // Pasted into a statement, this key would make the condition true for all rows and delete
    // "safe" as well. As data it equals no stored key, so nothing is removed.
    store.DeleteKey("x' OR '1'='1");
    EXPECT_EQ(store.GetString(hostile), "value");
    EXPECT_EQ(store.GetInt("safe"), 1);
    EXPECT_FALSE(store.HasKey("x' OR '1'='1"));
}

TEST(PreferenceStore, NonFiniteFloatsAreRefusedAndTheOldValueKept)
{
    LogCapture log;
    PreferenceStore store(":memory:");
    // Stored first so that a refused write can be recognised: 0.5 still reads back after NaN and
    // both infinities.
    store.SetFloat("volume", 0.5f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
    {
        store.SetFloat("volume", bad);
        EXPECT_EQ(store.GetFloat("volume"), 0.5f);
    }
    EXPECT_TRUE(log.HasLineWith({"volume", "non-finite"}));
}

TEST(PreferenceStore, ObscuredTextDoesNotAppearInTheFile)
{
    ScratchFolder folder;
    const std::string record = R"({"gems":1234,"inventory":{"FIREBALL":3}})";
    {
        PreferenceStore store(folder / "prefs.db");
        store.SetObscuredString("items", record);
        // The control value. Finding it proves that the search looks at the bytes where records
        // really are; without it, the checks for absent text would also pass on an empty read.
        store.SetString("plain", "visible-marker");
        store.Flush();
        // Flushed data first sits in the write-ahead log; check it there as well as after closing.
        std::string bytes = ReadWholeFile(folder / "prefs.db") + ReadWholeFile(folder / "prefs.db-wal");
        EXPECT_NE(bytes.find("visible-marker"), std::string::npos);
        for (const char* part : {"gems", "inventory", "FIREBALL", "1234"})
            EXPECT_EQ(bytes.find(part), std::string::npos) << part;
    }
    // SQLite moves the log into the main file when the last connection closes, so the marker must
    // now be found here without the -wal file.
    std::string bytes = ReadWholeFile(folder / "prefs.db");
    EXPECT_NE(bytes.find("visible-marker"), std::string::npos);
    EXPECT_EQ(bytes.find("gems"), std::string::npos);
}

// The key name has to take part in the scrambling, or equal texts would leave equal bytes in the
// file.
TEST(PreferenceStore, SameTextUnderTwoKeysIsStoredDifferently)
{
    ScratchFolder folder;
    {
        PreferenceStore store(folder / "prefs.db");
        store.SetObscuredString("first", "same text, long enough to show a repeat");
        store.SetObscuredString("second", "same text, long enough to show a repeat");
    }
    std::string bytes = ReadWholeFile(folder / "prefs.db");
    // Finds whichever record comes first in the file. It need not be the one under "first", and
    // the check works with either.
    std::size_t first = bytes.find("1:");
    ASSERT_NE(first, std::string::npos);
    // Skip the prefix and the checksum so only the scrambled text itself is compared.
    std::string encoded = bytes.substr(first + 10, 20);
    // The sample starts at first + 10, so searching from first + 11 skips the sample itself. A hit
    // further on would be the other record with the same scrambled text.
    EXPECT_EQ(bytes.find(encoded, first + 11), std::string::npos);
}

TEST(PreferenceStore, EditedObscuredRecordReadsAsMissingAndIsLogged)
{
    ScratchFolder folder;
    const std::string record = R"({"gems":5})";
    {
        PreferenceStore store(folder / "prefs.db");
        store.SetObscuredString("items", record);
    }
    // Change one character of the stored text, keeping it valid base64, as a hand edit would.
    std::string bytes = ReadWholeFile(folder / "prefs.db");
    std::size_t start = bytes.find("1:");
    ASSERT_NE(start, std::string::npos);
    char& victim = bytes[start + 6];
    // The character changes whatever it was: 'A' becomes 'B' and anything else becomes 'A'. Both
    // letters belong to the base64 alphabet, so the record fails on its content and not on its
    // encoding.
    victim = victim == 'A' ? 'B' : 'A';
    test_support::WriteWholeFile(folder / "prefs.db", bytes);

    LogCapture log;
    PreferenceStore store(folder / "prefs.db");
    // The row is still there; it is the read that treats it as missing.
    ASSERT_TRUE(store.HasKey("items"));
    EXPECT_EQ(store.GetObscuredString("items", "none"), "none");
    EXPECT_TRUE(log.HasLineWith({"items", "edited by hand"}));
    // A message quoting the record would put the obscured text into the log in plain form.
    EXPECT_FALSE(log.Mentions(record));
}

TEST(PreferenceStore, ObscureKeyComesFromItsSetting)
{
    ScratchFolder folder;
    {
        PreferenceStore store(folder / "prefs.db");
        store.SetObscuredString("items", "written with the built-in key");
    }
    {
        // Set before the store is constructed and undone at the end of the block, so the last
        // store works with the built-in key again.
        ScopedEnv key("TORVANE_OBSCURE_KEY", "a-different-key");
        LogCapture log;
        PreferenceStore store(folder / "prefs.db");
        EXPECT_EQ(store.GetObscuredString("items", "unreadable"), "unreadable");
        store.SetObscuredString("other", "written with the other key");
        EXPECT_EQ(store.GetObscuredString("other"), "written with the other key");
    }
    PreferenceStore store(folder / "prefs.db");
    // The failed read under the other key must not have deleted or rewritten the row: with the
    // built-in key it reads as before.
    EXPECT_EQ(store.GetObscuredString("items"), "written with the built-in key");
}

TEST(PreferenceStore, DamagedFileIsMovedAsideAndReplacedByAFreshStore)
{
    // Each fixture takes the same path in its own folder: opening moves it aside, a fresh store
    // takes its place, and a later open finds an ordinary file.
    for (const char* fixture : {"garbage.db", "truncated.db", "wrong-schema.db"})
    {
        SCOPED_TRACE(fixture);
        ScratchFolder folder;
        const std::string original = ReadWholeFile(FIXTURES + fixture);
        // With an empty original, the comparison with the moved file would prove little.
        ASSERT_FALSE(original.empty());
        test_support::WriteWholeFile(folder / "prefs.db", original);

        LogCapture log;
        std::string movedTo;
        {
            PreferenceStore store(folder / "prefs.db");
            EXPECT_TRUE(store.IsSavedToDisk());
            movedTo = store.MovedAsidePath();
            ASSERT_FALSE(movedTo.empty());
            // rfind with position 0 can match at index 0 only, so this tests the start of the path
            // and leaves the ending open.
            EXPECT_EQ(movedTo.rfind(folder / "prefs.db.damaged-", 0), 0u) << movedTo;
            EXPECT_FALSE(store.HasKey("key1"));
            store.SetInt("campaign0", 3);
        }
        // Compared after the store has closed, so opening, writing and closing are all covered.
        EXPECT_EQ(ReadWholeFile(movedTo), original) << "the damaged file must be kept as it was";
        EXPECT_TRUE(log.HasLineWith({folder / "prefs.db", movedTo, "damaged"}));

        PreferenceStore reopened(folder / "prefs.db");
        EXPECT_TRUE(reopened.MovedAsidePath().empty());
        EXPECT_EQ(reopened.GetInt("campaign0"), 3);
        EXPECT_TRUE(reopened.IsIntact());
    }
}

TEST(PreferenceStore, ASecondDamagedFileDoesNotOverwriteTheFirstOneMovedAside)
{
    ScratchFolder folder;
    const std::string garbage = ReadWholeFile(FIXTURES + "garbage.db");
    LogCapture log;
    std::string first;
    std::string second;
    test_support::WriteWholeFile(folder / "prefs.db", garbage);
    {
        PreferenceStore store(folder / "prefs.db");
        first = store.MovedAsidePath();
    }
    // Puts a damaged file over the fresh store left by the first open. The added text makes the
    // two files differ, so a second move that replaced the first would show when the first path is
    // read back.
    test_support::WriteWholeFile(folder / "prefs.db", garbage + "second");
    {
        PreferenceStore store(folder / "prefs.db");
        second = store.MovedAsidePath();
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadWholeFile(first), garbage);
    EXPECT_EQ(ReadWholeFile(second), garbage + "second");
}

TEST(PreferenceStore, FileFromANewerGameIsLeftUntouchedAndTheSessionRunsInMemory)
{
    ScratchFolder folder;
    const std::string original = ReadWholeFile(FIXTURES + "newer-version.db");
    test_support::WriteWholeFile(folder / "prefs.db", original);
    LogCapture log;
    {
        PreferenceStore store;
        // False does not mean unusable: the store is open afterwards and holds values for the
        // session, but they do not go to the file.
        EXPECT_FALSE(store.Open(folder / "prefs.db"));
        EXPECT_TRUE(store.IsOpen());
        EXPECT_FALSE(store.IsSavedToDisk());
        EXPECT_TRUE(store.MovedAsidePath().empty());
        store.SetInt("campaign0", 1);
        store.Flush();
        EXPECT_EQ(store.GetInt("campaign0"), 1);
    }
    // Checked after the store is gone, so a write made on closing would be noticed too.
    EXPECT_EQ(ReadWholeFile(folder / "prefs.db"), original);
    EXPECT_TRUE(log.HasLineWith({folder / "prefs.db", "newer version", "memory only"}));
    // Counts the folder's entries. A single one means that neither a moved copy nor a journal file
    // was left beside the original.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(PreferenceStore, UnopenableFolderFallsBackToMemoryWithAMessage)
{
    ScratchFolder folder;
    LogCapture log;
    PreferenceStore store;
    // The parent folder does not exist, so no file can be created there. Open returns false, yet
    // the set and get below work from memory.
    EXPECT_FALSE(store.Open(folder / "no-such-folder/prefs.db"));
    store.SetString("still", "works");
    EXPECT_EQ(store.GetString("still"), "works");
    EXPECT_TRUE(log.HasLineWith({"no-such-folder/prefs.db", "memory only"}));
}

TEST(PreferenceStore, DefaultPathIsInTheUserDataFolderAndInstanceIsClearedOnDestruction)
{
    ScratchFolder folder;
    ScopedEnv home("TORVANE_DATA_HOME", (folder / "data").c_str());
    EXPECT_EQ(PreferenceStore::DefaultPath(), folder / "data/prefs.db");
    {
        PreferenceStore store;
        // Nothing in this test creates the data folder; opening the default store has to do that,
        // as the last check confirms.
        ASSERT_TRUE(store.OpenDefault());
        // Prefs() reaches the store through this pointer, so the value set through it can be read
        // from the local store.
        PreferenceStore::instance = &store;
        engine::Prefs().SetInt("NumberTimesOpenedApp", 1);
        EXPECT_EQ(store.GetInt("NumberTimesOpenedApp"), 1);
    }
    // The destructor has to clear the pointer, or it would refer to a destroyed store.
    EXPECT_EQ(PreferenceStore::instance, nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "data/prefs.db"));
}
