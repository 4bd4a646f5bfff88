/*
 * Saves small sample records as JSON text, loads them back, and checks the text, the values and
 * the messages. A record lists its fields in a templated Visit that serves both directions, so the
 * names and order there are the saved format. A value of the wrong type fails the whole read,
 * while an unknown enum name or an oversized integer is repaired with a warning. Tests that look
 * at warnings keep a QuietWarnings alive around the calls that cause them.
 */
#include "platform/data/RecordSerializer.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{

// Stand-ins shaped like the game's saved records: a campaign slot with nested modifiers, a ladder of enum
// names, a map keyed by enum, a tick-count timestamp.
struct Team
{
    enum class Stance
    {
        GARRISON,
        DEFEND,
        ATTACK,
    };

    // GARRISON, first here and in the enum, is what an unknown name in a single field reads as.
    // Warnings list the allowed names in this order.
    static constexpr std::array<engine::EnumName<Stance>, 3> STANCE_NAMES{{
        {Stance::GARRISON, "GARRISON"},
        {Stance::DEFEND, "DEFEND"},
        {Stance::ATTACK, "ATTACK"},
    }};
    // Found by argument-dependent lookup: Team::Stance is a member of Team, so friends of Team are
    // searched. The argument only selects the overload and its value is not used.
    friend constexpr std::span<const engine::EnumName<Stance>> JsonEnumNames(Stance) { return STANCE_NAMES; }
};

struct Modifiers
{
    float health = 1.f;
    float damage = 1.f;
    int extraMiners = 0;

    // The strings are the JSON keys, and the order of the calls is the order in the text. A field
    // left out here would be neither saved nor loaded.
    template <class V> void Visit(V& v)
    {
        v("health", health);
        v("damage", damage);
        v("extraMiners", extraMiners);
    }

    bool operator==(const Modifiers&) const = default;
};

struct Slot
{
    // The initial values in this struct are also what a load leaves in place for members missing
    // from the text.
    int level = 1;
    int difficulty = 0;
    float time = 0.f;
    bool isCampaignFinished = false;
    std::int64_t timeOfLastUnlock = 0;
    double exactRatio = 0.0;
    std::string avatar = "Miner";
    // Not the first enum value, so a kept default (DEFEND) can be told from the fallback for an
    // unknown name (GARRISON).
    Team::Stance stance = Team::Stance::DEFEND;
    engine::Vec2 cameraPosition;
    Modifiers modifiers;
    std::vector<Modifiers> history;
    std::vector<Team::Stance> stances;
    std::vector<std::vector<Team::Stance>> ladder;
    std::vector<float> healthLoss;
    std::map<std::string, int> upgrades;
    // A std::map iterates in key order, so the text does not depend on the order of insertion.
    // Enum keys sort by value and appear in the text as names.
    std::map<Team::Stance, std::vector<std::string>> skins;

    template <class V> void Visit(V& v)
    {
        v("level", level);
        v("difficulty", difficulty);
        v("time", time);
        v("isCampaignFinished", isCampaignFinished);
        v("timeOfLastUnlock", timeOfLastUnlock);
        v("exactRatio", exactRatio);
        v("avatar", avatar);
        v("stance", stance);
        v("cameraPosition", cameraPosition);
        v("modifiers", modifiers);
        v("history", history);
        v("stances", stances);
        v("ladder", ladder);
        v("healthLoss", healthLoss);
        v("upgrades", upgrades);
        v("skins", skins);
    }

    bool operator==(const Slot&) const = default;
};

// Gives each field a value other than its default, so a field lost on the way out or back makes
// the comparison fail.
Slot FilledSlot()
{
    Slot slot;
    slot.level = 7;
    slot.difficulty = 2;
    slot.time = 1234.567f;
    slot.isCampaignFinished = true;
    // The number is odd and above 2^62, where doubles lie 1024 apart, so a detour through double
    // would change it.
    slot.timeOfLastUnlock = 5246848584463724545; // needs all 64 bits
    slot.exactRatio = 0.1;
    // The quotes must be escaped in the text, and the last letter takes more than one byte.
    slot.avatar = "Zovuvazi \"gold\" é";
    slot.stance = Team::Stance::ATTACK;
    slot.cameraPosition = {-3.25f, 1.f / 3.f};
    slot.modifiers = {1.5f, 0.1f, 2};
    slot.history = {{2.f, 3.f, 1}, {0.7f, 0.9f, 0}};
    slot.stances = {Team::Stance::GARRISON, Team::Stance::ATTACK};
    slot.ladder = {{Team::Stance::ATTACK}, {Team::Stance::DEFEND, Team::Stance::GARRISON}};
    slot.healthLoss = {0.f, 12.5f, 1e-7f};
    slot.upgrades = {{"miner_bag", 2}, {"ruriduzuze_sword", 4}};
    slot.skins = {{Team::Stance::DEFEND, {"Gold", "Leaf"}}};
    return slot;
}

// Collects warnings for as long as it lives. It hands its own address to the log sink, so a copy
// would receive nothing, and the copy's destructor would remove the sink the original still relies
// on.
struct QuietWarnings
{
    std::vector<std::string> warnings;

    QuietWarnings()
    {
        engine::SetLogQuiet(true);
        engine::SetLogSink(
            [](engine::LogLevel level, std::string_view text, void* self)
            {
                if (level == engine::LogLevel::WARNING)
                    static_cast<QuietWarnings*>(self)->warnings.emplace_back(text);
            },
            this);
    }
    ~QuietWarnings()
    {
        // Without this the logger would keep a pointer to a destroyed object.
        engine::SetLogSink(nullptr, nullptr);
        engine::SetLogQuiet(false);
    }
};

} // namespace

TEST(RecordSerializer, WritesFieldsInDeclarationOrder)
{
    Modifiers modifiers{0.5f, 2.f, 3};
    EXPECT_EQ(engine::RecordToText(modifiers), R"({"health":0.5,"damage":2,"extraMiners":3})");
    Slot slot;
    slot.upgrades = {{"miner_bag", 1}};
    // The full text of a nearly default record: it fixes the names and their order, shows whole
    // floats without a fraction, and shows that empty containers are written as [] or {} and not
    // left out.
    EXPECT_EQ(engine::RecordToText(slot),
              R"({"level":1,"difficulty":0,"time":0,"isCampaignFinished":false,"timeOfLastUnlock":0,)"
              R"("exactRatio":0,"avatar":"Miner","stance":"DEFEND","cameraPosition":[0,0],)"
              R"("modifiers":{"health":1,"damage":1,"extraMiners":0},"history":[],"stances":[],"ladder":[],)"
              R"("healthLoss":[],"upgrades":{"miner_bag":1},"skins":{}})");
}

TEST(RecordSerializer, SaveLoadSaveIsByteIdentical)
{
    const Slot original = FilledSlot();
    for (bool isPretty : {false, true})
    {
        const std::string first = engine::RecordToText(original, isPretty, true);
        // Starts from the defaults, so what equals the filled record must have come from the text.
        Slot loaded;
        std::string error;
        ASSERT_TRUE(engine::RecordFromText(first, loaded, error)) << error;
        EXPECT_EQ(loaded, original);
        // Stricter than the comparison above, which would take 0 and -0 as equal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(loaded.time), std::bit_cast<std::uint32_t>(original.time));
        EXPECT_EQ(loaded.timeOfLastUnlock, 5246848584463724545);
        EXPECT_EQ(engine::RecordToText(loaded, isPretty, true), first);
    }
}

TEST(RecordSerializer, MissingMembersKeepDefaultsAndUnknownMembersAreIgnored)
{
    Slot slot;
    std::string error;
    ASSERT_TRUE(engine::RecordFromText(
        R"({"level": 4, "modifiers": {"damage": 3}, "history": [{"extraMiners": 5}], "futureField": [1, {"x": 2}]})",
        slot, error))
        << error;
    EXPECT_EQ(slot.level, 4);
    EXPECT_EQ(slot.difficulty, 0);
    EXPECT_EQ(slot.avatar, "Miner");
    EXPECT_EQ(slot.stance, Team::Stance::DEFEND);
    EXPECT_EQ(slot.modifiers, (Modifiers{1.f, 3.f, 0}));
    ASSERT_EQ(slot.history.size(), 1u);
    // A new list element starts from the defaults of Modifiers: health and damage are 1 although
    // the text gives just extraMiners.
    EXPECT_EQ(slot.history[0], (Modifiers{1.f, 1.f, 5}));
}

TEST(RecordSerializer, WrongTypeRejectsTheReadNamesTheFieldAndLeavesTheRecordUnchanged)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // An error gives the label, line, column and field path. The column counts from 1 and points
    // at the value: in the first row the brace is 1, the quoted name 2 to 8, the colon 9 and the
    // space 10, so the string starts at 11.
    const Case cases[] = {
        {R"({"level": "7"})", "slot:1:11: field 'level': expected an integer, got string"},
        {R"({"level": 9, "isCampaignFinished": 1})",
         "slot:1:36: field 'isCampaignFinished': expected a bool (true or false), got number"},
        {R"({"modifiers": {"health": null}})",
         "slot:1:26: field 'modifiers.health': expected a number, got null"},
        {R"({"history": [{}, {"damage": []}]})",
         "slot:1:29: field 'history[1].damage': expected a number, got array"},
        {R"({"upgrades": {"miner_bag": 1, "giant_health": true}})",
         "slot:1:47: field 'upgrades.giant_health': expected an integer, got bool"},
        {R"({"ladder": [["ATTACK"], "DEFEND"]})",
         "slot:1:25: field 'ladder[1]': expected an array, got string"},
        {R"({"stance": 2})", "slot:1:12: field 'stance': expected a string (a value name), got number"},
        {R"({"cameraPosition": [1]})",
         "slot:1:20: field 'cameraPosition': expected an array of 2 numbers [x, y], got array"},
        {R"([1, 2])", "slot:1:1: expected an object, got array"},
        {R"({"level": 2,})", "slot:1:12: trailing comma before '}'"},
    };
    for (const Case& c : cases)
    {
        Slot slot = FilledSlot();
        std::string error;
        EXPECT_FALSE(engine::RecordFromText(c.text, slot, error, "slot")) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // The second row has a valid level 9 before the bad field, yet the slot must still hold 7.
        // Fields read before a failure must not reach the caller's record.
        EXPECT_EQ(slot, FilledSlot()) << c.text;
    }
}

TEST(RecordSerializer, AnIntegerBeyondItsFieldReadsAsTheNearestValueAndKeepsTheRestOfTheRecord)
{
    struct Case
    {
        const char* text;
        int level;
        const char* warning;
    };
    // Both rows go to the nearest int limit instead of wrapping around; -1e30 would not even fit
    // in 64 bits. The stance comes after the bad number and differs from its default, so reading
    // ATTACK proves that the read went on.
    const Case cases[] = {
        {R"({"level": 3000000000, "stance": "ATTACK"})", 2147483647,
         "slot:1:11: field 'level': 3000000000 is beyond the field's range (-2147483648 to 2147483647); read "
         "as 2147483647"},
        {R"({"level": -1e30, "stance": "ATTACK"})", -2147483648,
         "slot:1:11: field 'level': -1e+30 is beyond the field's range (-2147483648 to 2147483647); read as "
         "-2147483648"},
    };
    for (const Case& c : cases)
    {
        QuietWarnings quiet;
        Slot slot;
        std::string error;
        ASSERT_TRUE(engine::RecordFromText(c.text, slot, error, "slot")) << error;
        EXPECT_EQ(slot.level, c.level);
        EXPECT_EQ(slot.stance, Team::Stance::ATTACK);
        EXPECT_EQ(quiet.warnings, std::vector<std::string>{c.warning});
    }
}

TEST(RecordSerializer, UnknownEnumNamesReadAsTheFirstValueOrAreDroppedWithAWarning)
{
    QuietWarnings quiet;
    Slot slot;
    std::string error;
    ASSERT_TRUE(engine::RecordFromText(
        R"({"stance": "CHARGE", "stances": ["ATTACK", "FLEE", "DEFEND"], "skins": {"FLEE": ["x"], "ATTACK": ["y"]}})",
        slot, error, "skinData"))
        << error;
    EXPECT_EQ(slot.stance, Team::Stance::GARRISON);
    // In a list an unknown name is removed, not replaced: DEFEND moves from index 2 to index 1.
    // The warning still gives the position in the text, stances[1].
    EXPECT_EQ(slot.stances, (std::vector<Team::Stance>{Team::Stance::ATTACK, Team::Stance::DEFEND}));
    // An unknown map key takes its value with it, so "x" is dropped along with FLEE.
    EXPECT_EQ(slot.skins, (std::map<Team::Stance, std::vector<std::string>>{{Team::Stance::ATTACK, {"y"}}}));
    EXPECT_EQ(quiet.warnings, (std::vector<std::string>{
                                  "skinData:1:12: field 'stance': unknown value 'CHARGE' read as the first "
                                  "value (allowed: GARRISON, DEFEND, ATTACK)",
                                  "skinData:1:44: field 'stances[1]': unknown value 'FLEE' dropped (allowed: "
                                  "GARRISON, DEFEND, ATTACK)",
                                  "skinData:1:81: field 'skins.FLEE': unknown value 'FLEE' dropped (allowed: "
                                  "GARRISON, DEFEND, ATTACK)",
                              }));
}

TEST(RecordSerializer, IntegerFieldsTruncateStoredFractionsTowardZero)
{
    // Older saves stored every number as a float; integer fields take the whole part.
    struct Case
    {
        const char* text;
        int level;
    };
    // -3.9 tells the rules apart: truncation gives -3, while rounding down or to the nearest would
    // give -4. A number with an exponent, such as 4e0, is accepted too.
    const Case cases[] = {{R"({"level": 3.9})", 3},
                          {R"({"level": -3.9})", -3},
                          {R"({"level": 4e0})", 4},
                          {R"({"level": 12})", 12}};
    for (const Case& c : cases)
    {
        Slot slot;
        std::string error;
        ASSERT_TRUE(engine::RecordFromText(c.text, slot, error)) << error;
        EXPECT_EQ(slot.level, c.level) << c.text;
    }
}

TEST(RecordSerializer, NonFiniteFloatsAreSavedAsZeroSoTheRecordStaysReadable)
{
    QuietWarnings quiet;
    Modifiers modifiers{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1};
    const std::string text = engine::RecordToText(modifiers);
    // JSON has no number for NaN or infinity, so writing them unchanged would give a text that the
    // load below could not read.
    EXPECT_EQ(text, R"({"health":0,"damage":0,"extraMiners":1})");
    Modifiers loaded;
    std::string error;
    EXPECT_TRUE(engine::RecordFromText(text, loaded, error)) << error;
    // One warning for each replaced field, health and damage; the integer causes none.
    EXPECT_EQ(quiet.warnings.size(), 2u);
}
