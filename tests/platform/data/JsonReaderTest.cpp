/*
 * Checks how JSON documents are read field by field into typed values, and pins the exact wording
 * of the messages for bad input. A test parses text or a fixture file into a Json, opens a reader
 * on it under a display name, makes typed reads and then inspects the collected errors or
 * warnings. Readers opened for nested objects and array elements report into the lists of the
 * reader they came from, so the tests look at the root one. Unknown keys are those that no read
 * asked for, so WarnUnknownKeys has to come after the reads.
 */
#include "platform/data/JsonReader.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>

using engine::Json;
using engine::JsonReader;

namespace
{

enum class Stance
{
    GARRISON,
    DEFEND,
    ATTACK,
};

// The order of the rows shows in results: messages list the allowed names as GARRISON, DEFEND,
// ATTACK, and an unknown name read with READS_AS_FIRST becomes GARRISON. The second pair of braces
// is needed because std::array wraps a plain array whose elements are braced themselves.
constexpr std::array<engine::EnumName<Stance>, 3> STANCE_NAMES{{
    {Stance::GARRISON, "GARRISON"},
    {Stance::DEFEND, "DEFEND"},
    {Stance::ATTACK, "ATTACK"},
}};

// Uses EXPECT_TRUE because a fatal ASSERT returns without a value and would not compile in a
// function that returns one. After a failed parse the test is marked as failed but runs on with
// the value the result holds.
Json Parse(std::string_view text)
{
    engine::JsonResult result = Json::Parse(text, "Units/Miner.json");
    EXPECT_TRUE(result.IsOk()) << result.error;
    return result.value;
}

// Binary mode keeps the line ends as stored, so the expected lines and columns hold on each
// platform. If the file can't be opened the text stays empty, and Parse then fails the test
// because empty text is not a document.
Json ParseFixture(const std::string& name)
{
    std::ifstream file(std::string(TORVANE_FIXTURES_DIR) + "/json/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str());
}

} // namespace

// Reads every key of the document once, then asks for absent ones. Reading them all matters for
// the last check, which expects no unknown-key warning.
TEST(JsonReader, ReadsTypedMembersAndGivesDefaultsForMissingOnes)
{
    const Json doc = Parse(R"({
        "health": 60, "runPower": 12.5, "name": "Miner", "isFlying": true, "stance": "ATTACK",
        "size": 2.0, "bornAt": 5246848584463724544,
        "offset": [1.5, -2], "anchor": [1, 2, 3],
        "stats": {"armor": 0.25},
        "costs": [1, 2, 3], "tags": ["a", "b"], "weights": [0.5, 1]
    })");
    JsonReader reader(doc, "Units/Miner.json");
    EXPECT_EQ(reader.RequireInt("health"), 60);
    EXPECT_FLOAT_EQ(reader.RequireFloat("runPower"), 12.5f);
    EXPECT_FLOAT_EQ(reader.Float("health", 0.f), 60.f); // integers are numbers too
    EXPECT_EQ(reader.RequireString("name"), "Miner");
    EXPECT_TRUE(reader.RequireBool("isFlying"));
    EXPECT_EQ(reader.Enum("stance", std::span(STANCE_NAMES), Stance::DEFEND), Stance::ATTACK);
    EXPECT_EQ(reader.Int("size", 0), 2); // an integral number written with a fraction
    // Too big for a 32-bit int and not exact as a float, so the value has to stay a 64-bit integer
    // all the way.
    EXPECT_EQ(reader.RequireInt64("bornAt"), 5246848584463724544);
    EXPECT_EQ(reader.RequireVec2("offset"), engine::Vec2(1.5f, -2.f));
    EXPECT_EQ(reader.Vec3("anchor", {}), engine::Vec3(1.f, 2.f, 3.f));
    JsonReader stats = reader.Object("stats");
    EXPECT_FLOAT_EQ(stats.RequireFloat("armor"), 0.25f);
    // A path starts at the first key below the root, without the file name or a leading dot.
    EXPECT_EQ(stats.GetPath(), "stats");
    EXPECT_EQ(reader.IntArray("costs"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(reader.StringArray("tags"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(reader.FloatArray("weights"), (std::vector<float>{0.5f, 1.f}));

    EXPECT_FLOAT_EQ(reader.Float("missing", 7.f), 7.f);
    EXPECT_EQ(reader.Int("missing", -3), -3);
    EXPECT_EQ(reader.String("missing", "none"), "none");
    EXPECT_FALSE(reader.Bool("missing", false));
    EXPECT_EQ(reader.Enum("missing", std::span(STANCE_NAMES), Stance::DEFEND), Stance::DEFEND);
    EXPECT_EQ(reader.Vec2("missing", {4.f, 5.f}), engine::Vec2(4.f, 5.f));
    EXPECT_TRUE(reader.Array("missing").empty());
    // Opening an absent object still gives a usable reader, whose optional reads return their
    // defaults without an error.
    EXPECT_EQ(reader.Object("missing").Float("deeper", 9.f), 9.f);

    reader.WarnUnknownKeys();
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_FALSE(reader.HasErrors()) << reader.GetErrors().front();
    EXPECT_TRUE(reader.GetWarnings().empty()) << reader.GetWarnings().front();
}

TEST(JsonReader, FixtureFaultsGiveMessagesNamingFilePositionAndField)
{
    // A lambda without captures converts to a plain function pointer, which lets each row carry
    // its own read call.
    struct Case
    {
        const char* file;
        void (*read)(JsonReader&);
        const char* error;
    };
    const Case cases[] = {
        {"wrong_type.json", [](JsonReader& r) { r.Float("runPower", 50.f); },
         "Units/Miner.json:3:17: field 'runPower': expected a number, got a string"},
        {"missing_required.json", [](JsonReader& r) { r.RequireFloat("health"); },
         "Units/Miner.json:1:1: field 'health': required field is missing"},
        {"wrong_type_in_array.json",
         [](JsonReader& r)
         {
             // The failing read happens in an element's reader, yet the error lands in the root
             // reader's list, with a zero-based index in the path: spawnGroups[2] is the third
             // group.
             for (JsonReader& group : r.Array("spawnGroups"))
                 group.Float("delay", 0.f);
         },
         "Units/Miner.json:5:19: field 'spawnGroups[2].delay': expected a number, got a string"},
        {"fraction_for_integer.json", [](JsonReader& r) { r.Int("size", 1); },
         "Units/Miner.json:3:13: field 'size': expected an integer, got 2.5"},
        {"unknown_enum_name.json",
         [](JsonReader& r) { r.Enum("stance", std::span(STANCE_NAMES), Stance::DEFEND); },
         "Units/Miner.json:3:15: field 'stance': unknown value 'ATACK' (allowed: GARRISON, DEFEND, ATTACK)"},
    };
    for (const Case& c : cases)
    {
        const Json doc = ParseFixture(c.file);
        JsonReader reader(doc, "Units/Miner.json");
        c.read(reader);
        // Stops the test here if the count is wrong, since the next line indexes the list.
        ASSERT_EQ(reader.GetErrors().size(), 1u) << c.file;
        EXPECT_EQ(reader.GetErrors()[0], c.error) << c.file;
    }
}

// A misspelt optional key makes no error: the read of 'runPower' quietly gives its default of 50,
// and only the unread 'runPowr' reveals the typo. The warning points at the key, whereas a type
// error points at the value.
TEST(JsonReader, UnknownKeyFixtureIsReportedAsATypoWarning)
{
    const Json doc = ParseFixture("unknown_key.json");
    JsonReader reader(doc, "Units/Miner.json");
    reader.RequireInt("health");
    EXPECT_FLOAT_EQ(reader.Float("runPower", 50.f), 50.f);
    reader.WarnUnknownKeys();
    EXPECT_FALSE(reader.HasErrors());
    ASSERT_EQ(reader.GetWarnings().size(), 1u);
    EXPECT_EQ(reader.GetWarnings()[0], "Units/Miner.json:3:5: field 'runPowr': unknown key, ignored");
}

// Errors are listed in the order of the reads. A present field is reported at its value, such as
// 1:7 for 'a', and a missing one at the start of the object that lacks it, here 1:1.
TEST(JsonReader, CollectsEveryErrorInsteadOfStoppingAtTheFirst)
{
    const Json doc = Parse(R"({"a": "x", "b": true, "c": [1], "d": 3000000000, "e": [1, "two", 3]})");
    JsonReader reader(doc, "f.json");
    EXPECT_EQ(reader.Int("a", 4), 4); // a failed read gives the default
    reader.RequireString("b");
    reader.Object("c");
    reader.Int("d", 0);
    // A bad element is left out and the rest are kept, so [1, "two", 3] reads as 1 and 3 with one
    // error for e[1].
    EXPECT_EQ(reader.IntArray("e"), (std::vector<int>{1, 3}));
    reader.RequireBool("f");
    EXPECT_EQ(reader.GetErrors(),
              (std::vector<std::string>{
                  "f.json:1:7: field 'a': expected a number, got a string",
                  "f.json:1:17: field 'b': expected a string, got a bool",
                  "f.json:1:28: field 'c': expected an object, got an array",
                  "f.json:1:38: field 'd': 3000000000 is out of range (-2147483648 to 2147483647)",
                  "f.json:1:59: field 'e[1]': expected an integer, got a string",
                  "f.json:1:1: field 'f': required field is missing",
              }));
}

// One call on the root also covers nested objects that were opened through temporary readers. An
// object that was never opened, like 'notes', is reported once as a whole, without its inner keys.
TEST(JsonReader, WarnsAboutUnreadKeysInEveryOpenedObjectInDocumentOrder)
{
    const Json doc = Parse("{\n"
                           "  \"name\": \"Level3\",\n"
                           "  \"spawnGroups\": [{\"delay\": 1, \"dealy\": 2}, {\"delay\": 3}],\n"
                           "  \"team\": {\"gold\": 5, \"gld\": 6},\n"
                           "  \"notes\": {\"anything\": 1},\n"
                           "  \"music\": \"war\"\n"
                           "}");
    JsonReader reader(doc, "Levels/Level3.json");
    reader.RequireString("name");
    for (JsonReader& group : reader.Array("spawnGroups"))
        group.Float("delay", 0.f);
    reader.Object("team").Int("gold", 0);
    // Fetching the raw value counts as reading the key, so 'music' gets no warning.
    reader.Raw("music");
    reader.WarnUnknownKeys();
    reader.WarnUnknownKeys(); // a second call adds nothing
    EXPECT_EQ(reader.GetWarnings(),
              (std::vector<std::string>{
                  "Levels/Level3.json:3:32: field 'spawnGroups[0].dealy': unknown key, ignored",
                  "Levels/Level3.json:4:23: field 'team.gld': unknown key, ignored",
                  "Levels/Level3.json:5:3: field 'notes': unknown key, ignored",
              }));
}

// The default is ATTACK while the first name is GARRISON, so the result shows which of the two was
// used. The unknown name is then a warning instead of an error, and it appears without a call to
// WarnUnknownKeys.
TEST(JsonReader, UnknownEnumNameCanReadAsTheFirstValueForSavedRecords)
{
    const Json doc = Parse(R"({"stance": "CHARGE"})");
    JsonReader reader(doc, "record");
    EXPECT_EQ(reader.Enum("stance", std::span(STANCE_NAMES), Stance::ATTACK,
                          engine::UnknownEnumName::READS_AS_FIRST),
              Stance::GARRISON);
    EXPECT_FALSE(reader.HasErrors());
    ASSERT_EQ(reader.GetWarnings().size(), 1u);
    EXPECT_EQ(reader.GetWarnings()[0], "record:1:12: field 'stance': unknown value 'CHARGE' read as "
                                       "'GARRISON' (allowed: GARRISON, DEFEND, ATTACK)");
}

TEST(JsonReader, VectorsMustBeArraysOfTheRightLength)
{
    const Json doc = Parse(R"({"a": [1], "b": {"x": 1, "y": 2}, "c": [1, "2", 3], "d": [1, 2, 3]})");
    JsonReader reader(doc, "f.json");
    // The default replaces the whole vector: the 1 that is present in 'a' is not mixed with it.
    EXPECT_EQ(reader.Vec2("a", {7.f, 7.f}), engine::Vec2(7.f, 7.f));
    reader.Vec2("b", {});
    reader.Vec3("c", {});
    reader.RequireVec2("d");
    reader.RequireVec3("e");
    EXPECT_EQ(reader.GetErrors(),
              (std::vector<std::string>{
                  "f.json:1:7: field 'a': expected an array of 2 numbers [x, y], got 1 elements",
                  "f.json:1:17: field 'b': expected an array, got an object",
                  "f.json:1:44: field 'c[1]': expected a number, got a string",
                  "f.json:1:58: field 'd': expected an array of 2 numbers [x, y], got 3 elements",
                  "f.json:1:1: field 'e': required field is missing",
              }));
}

// A misshapen element keeps its place in the list, so indexes in paths still match the document.
TEST(JsonReader, MissingAndMisshapenChildrenReportUnderTheirPaths)
{
    const Json doc = Parse(R"({"groups": [{"delay": 1}, 5], "team": {}})");
    JsonReader reader(doc, "f.json");
    std::vector<JsonReader> groups = reader.RequireArray("groups");
    ASSERT_EQ(groups.size(), 2u);
    groups[1].Float("delay", 0.f);
    groups[1].Float("count", 0.f); // the element's shape is reported once
    // 'team' exists but is empty, so the missing 'gold' is reported at its opening brace, 1:39.
    // 'castle' is absent altogether, so its required field falls back to the root's position, 1:1.
    reader.RequireObject("team").RequireInt("gold");
    reader.Object("castle").RequireFloat("health");
    reader.RequireArray("waves");
    // An error added by the caller gets the file, position and path of the named field, just like
    // the reader's own errors.
    reader.AddError("groups", "must not be empty on hard");
    EXPECT_EQ(reader.GetErrors(), (std::vector<std::string>{
                                      "f.json:1:27: field 'groups[1]': expected an object, got a number",
                                      "f.json:1:39: field 'team.gold': required field is missing",
                                      "f.json:1:1: field 'castle.health': required field is missing",
                                      "f.json:1:1: field 'waves': required field is missing",
                                      "f.json:1:12: field 'groups': must not be empty on hard",
                                  }));
}

// Keys serves objects whose member names are data rather than fixed fields. Only 'castle_archer'
// is read by name here, yet 'miner_bag' gives no warning, because listing the keys marks them all
// as read.
TEST(JsonReader, KeysListsMapLikeObjectsInOrderAndCountsThemAsRead)
{
    const Json doc = Parse(R"({"upgrades": {"miner_bag": 2, "castle_archer": 1}})");
    JsonReader reader(doc, "record");
    JsonReader upgrades = reader.Object("upgrades");
    const std::vector<std::string> keys = upgrades.Keys();
    EXPECT_EQ(keys, (std::vector<std::string>{"miner_bag", "castle_archer"}));
    EXPECT_EQ(upgrades.RequireInt(keys[1]), 1);
    reader.WarnUnknownKeys();
    EXPECT_TRUE(reader.GetWarnings().empty());
}
