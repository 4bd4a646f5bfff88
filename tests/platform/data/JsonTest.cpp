/*
 * Checks the JSON value type from both ends: documents built in code and written as text, and text
 * parsed into a tree with positions. Many tests go round the full loop, writing a value, parsing
 * it and comparing, so that order, numbers and strings are shown to survive. The rest pin exact
 * output or the exact message for malformed text. The helpers at the top load fixtures, parse text
 * that has to be valid and catch logged warnings.
 */
#include "platform/data/Json.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using engine::Json;
using engine::JsonResult;

namespace
{

// Returns an empty string when the file can't be opened, so a caller has to check for that. Binary
// mode keeps the bytes and line ends unchanged, which the expected positions depend on.
std::string ReadFixture(const std::string& name)
{
    std::ifstream file(std::string(TORVANE_FIXTURES_DIR) + "/json/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// For text that has to parse. A failure marks the test as failed and prints the parser's message,
// but the test runs on with the value the result holds.
Json ParseOk(std::string_view text)
{
    JsonResult result = Json::Parse(text, "test.json");
    EXPECT_TRUE(result.IsOk()) << result.error;
    return result.value;
}

// Collects warnings while alive, keeping the test output quiet.
struct WarningCatcher
{
    std::vector<std::string> warnings;

    // Hands its own address to the log sink, so the object has to stay where it is until it is
    // destroyed. The callback has no captures and reaches the list through that pointer.
    WarningCatcher()
    {
        engine::SetLogQuiet(true);
        engine::SetLogSink(
            [](engine::LogLevel level, std::string_view text, void* self)
            {
                // Lower and higher levels are dropped, and the text is copied into a string
                // because a view may not outlast the call.
                if (level == engine::LogLevel::WARNING)
                    static_cast<WarningCatcher*>(self)->warnings.emplace_back(text);
            },
            this);
    }
    // Removes the sink before the object goes, otherwise later log calls would use a dead pointer.
    // It clears the sink instead of putting an earlier one back, so use one catcher at a time.
    ~WarningCatcher()
    {
        engine::SetLogSink(nullptr, nullptr);
        engine::SetLogQuiet(false);
    }
};

} // namespace

// Builds a tree by hand, checks its compact and indented text, then parses both and expects the
// same tree. Order is part of the format here, so replacing a member must not move it.
TEST(Json, WritesMembersInTheOrderTheyWereSetAndReadsThemBackInThatOrder)
{
    Json unit = Json::Object();
    unit.Set("name", "Miner");
    unit.Set("health", 60);
    unit.Set("armor", 0.5f);
    Json spawns = Json::Array();
    // Push returns a reference to the new element inside the array, so the member is set on the
    // stored object and not on a copy.
    spawns.Push(Json::Object()).Set("delay", 2.5f);
    spawns.Push(true);
    spawns.Push(nullptr);
    unit.Set("spawns", std::move(spawns));
    unit.Set("empty", Json::Object());
    unit.Set("health", 75); // replaces in place: stays second

    const std::string compact = engine::ToText(unit);
    EXPECT_EQ(compact,
              R"({"name":"Miner","health":75,"armor":0.5,"spawns":[{"delay":2.5},true,null],"empty":{}})");
    // The indented form uses four spaces for each level and still writes an empty object as {} on
    // one line.
    EXPECT_EQ(engine::ToText(unit, true), "{\n"
                                          "    \"name\": \"Miner\",\n"
                                          "    \"health\": 75,\n"
                                          "    \"armor\": 0.5,\n"
                                          "    \"spawns\": [\n"
                                          "        {\n"
                                          "            \"delay\": 2.5\n"
                                          "        },\n"
                                          "        true,\n"
                                          "        null\n"
                                          "    ],\n"
                                          "    \"empty\": {}\n"
                                          "}");

    for (bool isPretty : {false, true})
    {
        const Json parsed = ParseOk(engine::ToText(unit, isPretty));
        EXPECT_EQ(parsed, unit);
        // The five members are name, health, armor, spawns and empty. Setting health twice added
        // no sixth one. The count is checked fatally because the lines below index the list.
        ASSERT_EQ(parsed.Members().size(), 5u);
        EXPECT_EQ(parsed.Members()[0].key, "name");
        EXPECT_EQ(parsed.Members()[4].key, "empty");
        EXPECT_EQ(engine::ToText(parsed), compact);
    }
}

// Remove tells whether the key was there, so the second call gives false. Setting 'c' again turns
// a number into a string in the same place, while the new key 'd' goes to the end.
TEST(Json, EditingMembersKeepsTheOrderOfTheOthers)
{
    Json object = ParseOk(R"({"c": 1, "a": 2, "b": 3})");
    EXPECT_TRUE(object.Remove("a"));
    EXPECT_FALSE(object.Remove("a"));
    object.Set("c", "again");
    object.Set("d", 4);
    EXPECT_EQ(engine::ToText(object), R"({"c":"again","b":3,"d":4})");
    EXPECT_EQ(object.Find("missing"), nullptr);
    // Fatal on purpose: Find returns a null pointer for a missing key, and the next line
    // dereferences it.
    ASSERT_NE(object.Find("b"), nullptr);
    EXPECT_EQ(object.Find("b")->AsInt(), 3);
}

TEST(Json, EveryFloatSurvivesWriteAndReadBitExactly)
{
    // Picked for the edges of the format: the largest and smallest values, denormals, both zeros,
    // fractions with no exact binary form, and 1.00000012, the first float above 1.
    const float values[] = {
        0.1f,
        1.f / 3.f,
        1e-7f,
        3.4e38f,
        FLT_MAX,
        -FLT_MAX,
        -0.0f,
        0.0f,
        FLT_MIN,
        std::numeric_limits<float>::denorm_min(),
        3.0e-42f /* denormal */,
        16777216.f,
        123456.789f,
        -2.5f,
        1e10f,
        0.3f,
        2.f / 3.f,
        1.00000012f,
        9.99999944e-39f,
    };
    for (float value : values)
    {
        Json object = Json::Object();
        object.Set("v", value);
        for (bool isPretty : {false, true})
        {
            const std::string text = engine::ToText(object, isPretty);
            const Json parsed = ParseOk(text);
            ASSERT_TRUE(parsed.Find("v") && parsed.Find("v")->IsNumber()) << text;
            // Compares bits because == treats -0 and 0 as equal and would miss a lost sign.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(parsed.Find("v")->AsFloat()),
                      std::bit_cast<std::uint32_t>(value))
                << "value " << value << " written as " << text;
        }
    }
}

// One third needs eight digits, 0.33333334, to come back as the same float, while 0.1 needs only
// one. Negative zero keeps its sign, and a whole number such as 3 is written without a fraction.
TEST(Json, WritesTheShortestTextThatReadsBackToTheSameFloat)
{
    struct Case
    {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.1f, "0.1"}, {1.f / 3.f, "0.33333334"}, {-0.0f, "-0"}, {3.f, "3"}, {1e-7f, "1e-07"}};
    for (const Case& c : cases)
        EXPECT_EQ(engine::ToText(Json(c.value)), c.text);
}

// A literal counts as an integer only when it has no fraction or exponent and fits in 64 bits. So
// 42.0 and 1e3 are plain numbers, though AsInt still gives 42 and 1000.
TEST(Json, IntegerLiteralsStayExactBeyondFloatAndDoublePrecision)
{
    struct Case
    {
        const char* text;
        bool isInteger;
        std::int64_t value;
    };
    const Case cases[] = {
        {"9223372036854775807", true, INT64_MAX},
        {"-9223372036854775808", true, INT64_MIN},
        {"9007199254740993", true, 9007199254740993},       // 2^53 + 1: not a double
        {"5246848584463724544", true, 5246848584463724544}, // a tick count with bit 62 set
        {"16777217", true, 16777217},                       // 2^24 + 1: not a float
        {"0", true, 0},
        {"42.0", false, 42},
        {"1e3", false, 1000},
        {"2.9", false, 2}, // truncated toward zero
        {"-2.9", false, -2},
        {"9223372036854775808", false, INT64_MAX}, // beyond 64 bits: a plain number, clamped when read as one
    };
    for (const Case& c : cases)
    {
        const Json value = ParseOk(c.text);
        EXPECT_EQ(value.IsInteger(), c.isInteger) << c.text;
        EXPECT_EQ(value.AsInt(), c.value) << c.text;
        // Only integers are compared with their source text, since a plain number need not be
        // written the way it was typed.
        if (c.isInteger)
        {
            EXPECT_EQ(engine::ToText(value), c.text);
        }
    }
    EXPECT_EQ(engine::ToText(Json(std::int64_t{5246848584463724544})), "5246848584463724544");
    // A float has 24 bits of precision, so 2^24 + 1 has no exact float and the read rounds it.
    EXPECT_FLOAT_EQ(ParseOk("16777217").AsFloat(), 16777216.f);
}

// Lines and columns start at 1. A tab counts as one column: in the third line the tab is column 1,
// "list" spans 2 to 7, and its bracket is at 10. Members also store the position of the key, so
// "hp" has its key at 16 and its value at 22.
TEST(Json, ParsedValuesKnowTheirLineAndColumn)
{
    // Columns count characters, so the 'é' (two bytes) counts once.
    const Json doc = ParseOk("{\n  \"name\": \"é\", \"hp\": 5,\n\t\"list\": [1,\n     true]\n}");
    EXPECT_EQ(doc.GetLine(), 1);
    EXPECT_EQ(doc.GetColumn(), 1);
    const Json& hp = *doc.Find("hp");
    EXPECT_EQ(hp.GetLine(), 2);
    EXPECT_EQ(hp.GetColumn(), 22);
    EXPECT_EQ(doc.Members()[1].keyLine, 2);
    EXPECT_EQ(doc.Members()[1].keyColumn, 16);
    const Json& list = *doc.Find("list");
    EXPECT_EQ(list.GetLine(), 3);
    EXPECT_EQ(list.GetColumn(), 10);
    EXPECT_EQ(list[1].GetLine(), 4);
    EXPECT_EQ(list[1].GetColumn(), 6);
}

// The position is that of the character to fix. A trailing comma is reported at the comma, an
// unterminated string at its opening quote, and a duplicate at the second key along with the place
// of the first. Syntax errors give only the position, while range and duplicate errors also name
// the field's path.
TEST(Json, MalformedTextIsRejectedWithItsPositionAndWhatIsWrong)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Both 1e999 and 1e39 are refused. The second would fit a double, but the limit is what a
    // float can hold. In the UTF-8 case, byte C3 starts a two-byte character and 28 can't continue
    // it.
    const Case cases[] = {
        {"", "t.json:1:1: expected a value, got end of text"},
        {"{\"a\": 1,}", "t.json:1:8: trailing comma before '}'"},
        {"[1, 2,]", "t.json:1:6: trailing comma before ']'"},
        {"{\"a\": 1 \"b\": 2}", "t.json:1:9: expected ',' or '}' after object member, got '\"'"},
        {"[1 2]", "t.json:1:4: expected ',' or ']' after array element, got '2'"},
        {"{\"a\" 1}", "t.json:1:6: expected ':' after member name, got '1'"},
        {"{a: 1}", "t.json:1:2: expected a member name in double quotes, got 'a'"},
        {"{'a': 1}", "t.json:1:2: expected a member name in double quotes, got '''"},
        {"['a']", "t.json:1:2: strings must be in double quotes"},
        {"[1] // note", "t.json:1:5: unexpected '/' after the end of the document"},
        {"// note\n[1]", "t.json:1:1: comments are not allowed in JSON"},
        {"[\"abc", "t.json:1:2: unterminated string"},
        {"[\"ab\ncd\"]", "t.json:1:2: unterminated string (line break inside a string)"},
        {"[\"a\tb\"]", "t.json:1:4: control character 0x09 in a string must be escaped"},
        {"[\"\\x\"]", "t.json:1:3: unknown escape '\\x' in a string"},
        {"[\"\\u12g4\"]", "t.json:1:7: expected a hex digit in \\u escape, got 'g'"},
        {"[\"\\ud800\"]", "t.json:1:3: unpaired surrogate in \\u escape"},
        {"[\"\xC3\x28\"]", "t.json:1:3: invalid UTF-8 in a string"},
        {"[01]", "t.json:1:2: bad number: leading zeros are not allowed"},
        {"[1.]", "t.json:1:4: bad number: expected a digit, got ']'"},
        {"[-]", "t.json:1:3: bad number: expected a digit, got ']'"},
        {"[1e]", "t.json:1:4: bad number: expected a digit, got ']'"},
        {"[1.5.2]", "t.json:1:5: bad number: unexpected '.' in a number"},
        {"[NaN]", "t.json:1:2: expected a value, got 'N'"},
        {"[-Infinity]", "t.json:1:3: bad number: expected a digit, got 'I'"},
        {"[tru]", "t.json:1:2: expected a value, got 'tru'"},
        {"{} {}", "t.json:1:4: unexpected '{' after the end of the document"},
        {"{\"stats\": {\"hp\": [1, 1e999]}}", "t.json:1:22: field 'stats.hp[1]': number 1e999 is out of "
                                              "range (numbers must fit a float, up to about 3.4e38)"},
        {"[1e39]", "t.json:1:2: field '[0]': number 1e39 is out of range (numbers must fit a float, up to "
                   "about 3.4e38)"},
        {"{\"a\": 1, \"b\": {\"c\": 1, \"c\": 2}}",
         "t.json:1:24: field 'b.c': duplicate key (first set at 1:16)"},
    };
    for (const Case& c : cases)
    {
        const JsonResult result = Json::Parse(c.text, "t.json");
        EXPECT_FALSE(result.IsOk()) << c.text;
        EXPECT_EQ(result.error, c.error) << "input: " << c.text;
        // A failed parse gives null, not the part of the tree read so far.
        EXPECT_TRUE(result.value.IsNull());
    }
}

TEST(Json, FixtureFilesWithOneFaultEachNameTheFilePositionAndField)
{
    struct Case
    {
        const char* file;
        const char* error;
    };
    const Case cases[] = {
        {"trailing_comma.json", "Units/Miner.json:3:19: trailing comma before '}'"},
        {"unterminated_string.json",
         "Units/Miner.json:2:13: unterminated string (line break inside a string)"},
        {"bad_number.json", "Units/Miner.json:2:18: bad number: unexpected '.' in a number"},
        {"missing_comma.json", "Units/Miner.json:3:5: expected ',' or '}' after object member, got '\"'"},
        {"number_out_of_range.json", "Units/Miner.json:3:21: field 'stats.runPower': number 1e999 is out of "
                                     "range (numbers must fit a float, up to "
                                     "about 3.4e38)"},
        {"duplicate_key.json", "Units/Miner.json:3:5: field 'health': duplicate key (first set at 2:5)"},
    };
    for (const Case& c : cases)
    {
        const std::string text = ReadFixture(c.file);
        // Without this check an unreadable fixture would be parsed as empty text and fail with a
        // misleading message about the end of the text.
        ASSERT_FALSE(text.empty()) << c.file;
        EXPECT_EQ(Json::Parse(text, "Units/Miner.json").error, c.error) << c.file;
    }
}

// The limit is 256 levels, so the bracket at column 257 is the first one refused and exactly 256
// are accepted. The brackets are balanced in both texts, which leaves depth as the only possible
// fault.
TEST(Json, DeepNestingIsAnErrorNotAStackOverflow)
{
    const std::string tooDeep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(Json::Parse(tooDeep, "t.json").error, "t.json:1:257: nesting deeper than 256 levels");
    const std::string deepest = std::string(256, '[') + std::string(256, ']');
    EXPECT_TRUE(Json::Parse(deepest, "t.json").IsOk());
}

// Writes the same string as UTF-8 and as pure ASCII and expects the original back from both.
TEST(Json, StringsWithEscapesAndUnicodeRoundTrip)
{
    const std::string text = "quote \" backslash \\ slash / tab \t newline \n bell \x07 é 漢 🙂";
    const Json value(text);
    for (bool isAsciiOnly : {false, true})
    {
        const std::string written = engine::ToText(value, false, isAsciiOnly);
        EXPECT_EQ(ParseOk(written).AsString(), text) << written;
    }
    EXPECT_EQ(engine::ToText(Json("é漢🙂\x01"), false, true), R"("\u00e9\u6f22\ud83d\ude42\u0001")");
    EXPECT_EQ(ParseOk(R"("\u00e9\ud83d\ude42\/")").AsString(), "é🙂/");
    // Text that is not UTF-8 would give a document nothing can read back: it becomes U+FFFD.
    EXPECT_EQ(ParseOk(engine::ToText(Json("a\xFF"
                                          "b")))
                  .AsString(),
              "a\xEF\xBF\xBD"
              "b");
}

// JSON has no text for NaN or infinity. 1e300 is finite but beyond a float, so the parser would
// refuse it, and it is written as 0 too. Four values give four warnings, one each.
TEST(Json, NonFiniteNumbersBuiltInCodeAreWrittenAsZeroWithAWarning)
{
    WarningCatcher catcher;
    const Json values[] = {Json(std::numeric_limits<float>::quiet_NaN()),
                           Json(std::numeric_limits<float>::infinity()),
                           Json(-std::numeric_limits<double>::infinity()), Json(1e300)};
    for (const Json& value : values)
        EXPECT_EQ(engine::ToText(value), "0");
    EXPECT_EQ(catcher.warnings.size(), 4u);
}

// A number too small for a float is not an error, unlike one that is too large. 1e-50 becomes zero
// as a float, with its sign kept, but is still exact when read as a double.
TEST(Json, TinyNumbersReadAsZeroAndAByteOrderMarkIsSkipped)
{
    EXPECT_EQ(ParseOk("1e-50").AsFloat(), 0.f);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(ParseOk("-1e-50").AsFloat()), std::bit_cast<std::uint32_t>(-0.f));
    EXPECT_EQ(ParseOk("1e-50").AsDouble(), 1e-50);
    const Json doc = ParseOk("\xEF\xBB\xBF{\"a\": 1}");
    EXPECT_EQ(doc.Find("a")->AsInt(), 1);
    // The byte order mark takes up no column, so the opening brace is still at column 1.
    EXPECT_EQ(doc.GetColumn(), 1);
}

// Equality covers kinds, values and member order, so 1 differs from true and swapped keys make two
// objects unequal.
TEST(Json, EqualityComparesTreesAndIgnoresPositions)
{
    EXPECT_EQ(ParseOk("{\"a\": [1, 2.5, \"x\"]}"), ParseOk("{\n\"a\":[1,2.5,\"x\"]}"));
    EXPECT_NE(ParseOk("{\"a\": 1, \"b\": 2}"), ParseOk("{\"b\": 2, \"a\": 1}")); // order matters
    EXPECT_NE(ParseOk("[1]"), ParseOk("[true]"));
    // Widened to double, 0.1f is about 0.1000000015 and not the double 0.1, yet the two have to
    // compare equal. Otherwise a value set in code would differ from the same value read from a
    // file.
    EXPECT_EQ(Json(0.1f), ParseOk("0.1"));
}
