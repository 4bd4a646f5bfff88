// Reading level files: every field of a good file, and a clear message naming the file and the field
// for each broken one (tests/fixtures/levels, one fault per file).

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "EngineFixture.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/Templates.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/ui/UiLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Registers the behaviours before any level is read, because reading a level also builds the
// templates it names, such as the statues.
class LevelReadTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::SetLogQuiet(true);
        engine::RegisterPlatformBehaviours();
        engine::RegisterSceneryBehaviours();
        engine::RegisterUiBehaviours();
        RegisterBattleBehaviours();
        // The fixtures name the game's own statue and scenery templates.
        engine::Assets::SetDataFolder(TORVANE_ASSETS_DIR);
    }

    void TearDown() override
    {
        EngineTest::TearDown();
        engine::Assets::SetDataFolder("");
        engine::SetLogQuiet(false);
    }

    /// Reads the fixture `name` into `level`; returns the messages.
    static std::vector<std::string> Read(const std::string& name, Level& level)
    {
        std::ifstream file(std::string(TORVANE_FIXTURES_DIR "/levels/") + name + ".json");
        std::stringstream text;
        text << file.rdbuf();
        // This short name, not the path on disk, goes to both the parser and the reader, and the
        // broken-file test looks for it in the messages.
        const std::string fileName = "levels/" + name + ".json";
        engine::JsonResult document = engine::Json::Parse(text.str(), fileName);
        // The fixtures read here are broken in content, not in JSON syntax, so a parse error is a
        // failure of its own. EXPECT is used because ASSERT cannot return from a function that has
        // a result.
        EXPECT_TRUE(document.error.empty()) << document.error;
        std::vector<std::string> errors;
        const bool isRead = Level::ReadFromJson(document.value, fileName, level, errors);
        // The result and the messages have to agree: true with no message, false with at least
        // one.
        EXPECT_EQ(isRead, errors.empty());
        return errors;
    }
};

// Puts the messages into one string, each ended by a newline, so that a search finds a text in
// whichever message holds it. No messages give an empty string.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// One row of the broken-file test. The field and the expected text are searched for separately in
// the joined messages, so neither has to follow the other directly.
struct BrokenLevel
{
    const char* fixture;
    const char* field;    // the field the message names
    const char* expected; // what the message says was wrong
};
} // namespace

TEST_F(LevelReadTest, AGoodFileFillsEveryFieldAndTheTemplatesItNames)
{
    Level level;
    EXPECT_TRUE(Read("valid_minimal", level).empty());
    EXPECT_EQ(level.levelType, Level::LEVEL_TYPE::STANDARD);
    EXPECT_EQ(level.goldDistrubtionType, Level::GOLD_DISTRIBUTION_TYPE::STANDARD);
    // Fatal, because the next line dereferences the statue.
    ASSERT_NE(level.friendlyTeam.statue, nullptr);
    EXPECT_TRUE(level.friendlyTeam.statue->IsTemplate());
    EXPECT_EQ(level.friendlyTeam.statueHealth, 1000);
    EXPECT_EQ(level.enemyTeam.startingGold, 500);
    EXPECT_EQ(level.friendlyTeam.startingUnits, std::vector<UnitType>{UnitType::MINER});
    // Compared with a tolerance of a few units in the last place, since 0.3 has no exact binary
    // form.
    EXPECT_FLOAT_EQ(level.castleHealthPercentageToSpawnDesperationSpawnGroup, 0.3f);
    EXPECT_TRUE(level.desperationSpawnGroup.units.empty()) << "no desperation group unless the file has one";
}

TEST_F(LevelReadTest, TheShippedLevelsReadWithTheirGroupsAndTargets)
{
    Level level;
    std::ifstream file(std::string(TORVANE_ASSETS_DIR "/Levels/Level4.json"));
    std::stringstream text;
    text << file.rdbuf();
    engine::JsonResult document = engine::Json::Parse(text.str(), "Levels/Level4.json");
    std::vector<std::string> errors;
    ASSERT_TRUE(Level::ReadFromJson(document.value, "Levels/Level4.json", level, errors)) << Joined(errors);
    // Without this check an empty list would pass the loop below, which would then compare
    // nothing.
    ASSERT_FALSE(level.enemyTeam.spawnGroups.empty());
    // Starts at 1 because each group is compared with the one before it. The order is strict: two
    // groups with the same time fail.
    for (std::size_t i = 1; i < level.enemyTeam.spawnGroups.size(); ++i)
        EXPECT_LT(level.enemyTeam.spawnGroups[i - 1].time, level.enemyTeam.spawnGroups[i].time)
            << "the waves come in the order they are listed";
    EXPECT_FALSE(level.enemyTeam.buildTargets.empty());
    EXPECT_FALSE(level.desperationSpawnGroup.units.empty());
    EXPECT_EQ(level.foregroundPrefab, "LevelBackgrounds/Forest/Foreground");
}

TEST_F(LevelReadTest, ABrokenFileIsRefusedWithTheFileAndFieldNamed)
{
    const BrokenLevel cases[] = {
        {"missing_friendly_team", "friendlyTeam", "missing"},
        {"unknown_level_type", "levelType", "SIEGE"},
        {"unknown_gold_distribution", "goldDistrubtionType", "PLENTY"},
        {"statue_health_as_text", "enemyTeam.statueHealth", "number"},
        {"statue_health_zero", "friendlyTeam.statueHealth", "> 0"},
        {"unknown_unit_kind", "enemyTeam.startingUnits", "'DRAGON' is not a unit kind"},
        {"statue_not_a_statue", "friendlyTeam.statue", "no Statue behaviour"},
        {"statue_template_missing", "friendlyTeam.statue", "Units/NoSuchStatue"},
        {"spawn_group_negative_time", "enemyTeam.spawnGroups[0].time", ">= 0"},
        {"spawn_group_without_time", "enemyTeam.spawnGroups[0].time", "missing"},
        {"scenery_path_leaves_data", "foregroundPrefab", "not a valid asset path"},
        {"scenery_template_missing", "foregroundPrefab", "no scenery template"},
        {"build_target_without_count", "enemyTeam.buildTargets[0].numberOfUnit", "missing"},
        {"music_name_leaves_folder", "backgroundMusic", "not a music name"},
    };
    for (const BrokenLevel& c : cases)
    {
        // Every case runs through the same assertions, so the fixture's name is added to a failure
        // to tell which case it was.
        SCOPED_TRACE(c.fixture);
        // A new level for each case, so that the null statue checked at the end cannot come from
        // an earlier one.
        Level level;
        const std::string messages = Joined(Read(c.fixture, level));
        EXPECT_NE(messages.find(std::string("levels/") + c.fixture + ".json"), std::string::npos) << messages;
        EXPECT_NE(messages.find(c.field), std::string::npos) << messages;
        EXPECT_NE(messages.find(c.expected), std::string::npos) << messages;
        // Holds for faults outside the friendly team too: with music_name_leaves_folder the bad
        // field is the music, and the friendly statue must still be null.
        EXPECT_EQ(level.friendlyTeam.statue, nullptr) << "a refused level keeps no templates";
    }
}

TEST_F(LevelReadTest, ALevelBeyondItsUnitOrGroupLimitIsRefusedWithTheLimitNamed)
{
    std::ifstream file(TORVANE_FIXTURES_DIR "/levels/valid_minimal.json");
    std::stringstream text;
    text << file.rdbuf();
    // The documents of this test are made in memory from this good file, so only the counts set
    // below can cause a refusal.
    const engine::Json minimal = engine::Json::Parse(text.str(), "valid_minimal.json").value;
    // Makes a list of `count` miners; a count of 0 gives an empty array, not a missing field.
    const auto units = [](int count)
    {
        engine::Json list = engine::Json::Array();
        for (int i = 0; i < count; ++i)
            list.Push("MINER");
        return list;
    };
    // Makes `count` groups of equal size at times 0, 10, 20 and so on, so that the times are valid
    // and in order however many there are.
    const auto groups = [&units](int count, int unitsEach)
    {
        engine::Json list = engine::Json::Array();
        for (int i = 0; i < count; ++i)
        {
            engine::Json group = engine::Json::Object();
            group.Set("time", 10.f * static_cast<float>(i));
            group.Set("units", units(unitsEach));
            list.Push(std::move(group));
        }
        return list;
    };
    struct Case
    {
        const char* what;
        int friendlyStarting;
        int enemyStarting;
        int enemyGroups, unitsPerGroup;
        int desperationUnits;
        const char* message; // empty: the level is read
    };
    // At the limit, the friendly team has 200 units and the enemy 100 + 20 * 4 + 20 = 200. The
    // single large group gives 1 + 10000 = 10001, and the desperation case 150 + 60 = 210. The
    // last case has only 1 + 101 = 102 units, so it is the number of groups alone that gets it
    // refused.
    const Case cases[] = {
        {"at the limit", 200, 100, 20, 4, 20, ""},
        {"ten thousand starting units", 10000, 1, 0, 0, 0,
         "field 'friendlyTeam': 10000 units in its starting units and spawn groups; a level places at most 200"},
        {"one spawn group of ten thousand", 1, 1, 1, 10000, 0, "field 'enemyTeam': 10001 units"},
        {"the desperation group counts for the enemy", 1, 150, 0, 0, 60,
         "210 units in its starting units and spawn groups (with the desperation group)"},
        {"too many groups", 1, 1, 101, 1, 0, "field 'enemyTeam.spawnGroups': 101 spawn groups; a team has at most 100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts again from the minimal document, because a desperation group set for one case
        // must not carry over into the next.
        engine::Json document = minimal;
        document.Find("friendlyTeam")->Set("startingUnits", units(c.friendlyStarting));
        document.Find("enemyTeam")->Set("startingUnits", units(c.enemyStarting));
        document.Find("enemyTeam")->Set("spawnGroups", groups(c.enemyGroups, c.unitsPerGroup));
        // With 0 the field is not set at all, which leaves the document as the minimal file has
        // it.
        if (c.desperationUnits > 0)
        {
            engine::Json desperation = engine::Json::Object();
            desperation.Set("units", units(c.desperationUnits));
            document.Set("desperationSpawnGroup", std::move(desperation));
        }
        Level level;
        std::vector<std::string> errors;
        const bool isRead = Level::ReadFromJson(document, "Levels/Big.json", level, errors);
        // Handled apart from the refusals, because searching for an empty string succeeds in any
        // text and would prove nothing.
        if (std::string(c.message).empty())
        {
            EXPECT_TRUE(isRead) << Joined(errors);
            // A level that was read holds statue templates for its teams, and this loop destroys
            // them before the next case reads its own.
            for (TeamVariables* team : {&level.friendlyTeam, &level.enemyTeam})
                if (team->statue)
                    engine::GameObject::Destroy(team->statue);
            continue;
        }
        EXPECT_FALSE(isRead);
        EXPECT_NE(Joined(errors).find(c.message), std::string::npos) << Joined(errors);
        EXPECT_NE(Joined(errors).find("Levels/Big.json"), std::string::npos) << Joined(errors);
    }
}

TEST_F(LevelReadTest, ADamagedLevelFileLoadsNothingAndSaysWhere)
{
    // Replaces the folder chosen in SetUp, so that Load looks among the fixtures. TearDown clears
    // the setting, so it is not put back here.
    engine::Assets::SetDataFolder(TORVANE_FIXTURES_DIR "/levels");
    std::vector<std::string> errors;
    EXPECT_EQ(Level::Load("Truncated", &errors), nullptr);
    // Fatal, because errors[0] is read next and an empty vector has no such element.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("Levels/Truncated.json"), std::string::npos) << errors[0];
    // A failed load must also leave no object tagged as a level in the scene.
    EXPECT_EQ(engine::GameObject::FindWithTag("Level"), nullptr);
    // Emptied so that the checks below cannot be met by the message about the truncated file.
    errors.clear();
    EXPECT_EQ(Level::Load("Absent", &errors), nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("Levels/Absent"), std::string::npos) << errors[0];
}

// A unit kind and the build target expected for it from the team that has its own list.
struct BuildTargetCase
{
    UnitType kind;
    int expected;
};

TEST_F(LevelReadTest, AiBuildTargetsComeFromTheTeamOrTheClassWideDefaults)
{
    TeamVariables variables;
    // ARCHER is listed twice on purpose: the lookup must give 7, not 1 and not the sum of 8.
    variables.buildTargets = {{UnitType::ARCHER, 7}, {UnitType::ARCHER, 1}, {UnitType::MINER, 2}};
    Team team(nullptr, nullptr, -1, nullptr, variables);
    // Kinds absent from the team's list get the defaults: 3 for the four other fighting kinds here
    // and 0 for the statue, which is not something to build.
    const BuildTargetCase cases[] = {
        {UnitType::ARCHER, 7}, // the first entry of a kind wins
        {UnitType::MINER, 2},    {UnitType::RURIDUZUZE, 3}, {UnitType::ZOVUVAZI, 3},
        {UnitType::ZAVAZEZO, 3}, {UnitType::GIANT, 3},      {UnitType::STATUE, 0},
    };
    for (const BuildTargetCase& c : cases)
        EXPECT_EQ(Level::GetTeamAiBuildTargetForUnit(team, c.kind), c.expected) << UnitTypeName(c.kind);
    // A team with no list of its own gets the default for miners too.
    Team plain(nullptr, nullptr, 1, nullptr, TeamVariables{});
    EXPECT_EQ(Level::GetTeamAiBuildTargetForUnit(plain, UnitType::MINER), Level::MINER_BUILD_TARGET);
}
