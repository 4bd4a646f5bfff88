// The torvane-sim command as a player or a script uses it: its result object, its overlay folder and
// its exit codes with their messages.

#include "CommandRun.h"
#include "platform/data/PreferenceStore.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using test_support::CommandRun;
using test_support::Has;

namespace
{
// The scratch folder is removed when this returns, which is after the command has been waited for,
// so the program has it for its whole run. Each call gets a new one, so runs share nothing through
// it; state passes between runs only through a path given in the arguments, such as --store.
CommandRun RunSim(const std::string& arguments)
{
    // The services' logs of the run go to a folder of its own, not to the developer's data folder.
    const test_support::ScratchFolder home("sim-home");
    return test_support::RunCommand("TORVANE_DATA_HOME=" + home.Path().string() + " " + TORVANE_SIM_EXE,
                                    arguments);
}
} // namespace

// Checks the result by substrings, not by parsing it, so the exact spelling without spaces
// matters.
TEST(SimCommand, PrintsOneResultObjectWithBothTeams)
{
    const CommandRun run = RunSim("--level LastManStanding --seed 3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Fields settled by the arguments or defaults are matched with their values; those that depend
    // on the battle or the machine are matched by key alone.
    for (const char* field :
         {"\"level\":\"LastManStanding\"", "\"seed\":3", "\"difficulty\":0",
          "\"winner\":", "\"gameSeconds\":", "\"physicsSteps\":", "\"wallSeconds\":", "\"realtimeFactor\":",
          "\"friendly\":{\"gold\":", "\"enemy\":{\"gold\":", "\"unitsBuilt\":{",
          "\"unitsLost\":", "\"statueHealth\":", "\"statueMaxHealth\":", "\"militaryPopulation\":"})
        EXPECT_TRUE(Has(run.output, field)) << field << " missing from " << run.output;
}

// Plays the same battle twice: the first run checks the item counts, the second that the result
// repeats.
TEST(SimCommand, ItemsGivenToThePlayersCommanderAreCastAndCountedPerTeam)
{
    const CommandRun run = RunSim("--level Level2 --seed 5 --items all=1,DUDIDARI_RAIN=0,THE_ELITE=2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Summons are always welcome, so the commander casts both of The Elite (one every 5 s at most).
    EXPECT_TRUE(Has(run.output, "\"THE_ELITE\":2")) << run.output;
    EXPECT_TRUE(Has(run.output, "\"ZOVUVAZI_ELITE\":8")) << run.output;
    // The 0 given after all=1 must override it for this item, so its name may appear nowhere in
    // the output.
    EXPECT_FALSE(Has(run.output, "\"DUDIDARI_RAIN\"")) << run.output;
    EXPECT_TRUE(Has(run.output, "\"itemsCast\":{},\"unitsLost\"")) << "the enemy cast nothing: " << run.output;
    // The same arguments give the same battle.
    const CommandRun again = RunSim("--level Level2 --seed 5 --items all=1,DUDIDARI_RAIN=0,THE_ELITE=2");
    // Blanks the two wall-clock measurements, which differ from run to run even when the battle is
    // the same. Each is cut from its key up to the next comma, which stays, so
    // "wallSeconds":1.5,"gold" leaves ,"gold". A missing key makes erase throw, so the comparison
    // can't pass without both fields.
    const auto withoutTimes = [](std::string text)
    {
        for (const char* field : {"\"wallSeconds\":", "\"realtimeFactor\":"})
        {
            const std::size_t at = text.find(field);
            text.erase(at, text.find(',', at) - at);
        }
        return text;
    };
    EXPECT_EQ(withoutTimes(run.output), withoutTimes(again.output));
}

// The opponent is given in lower case and the map by its bare name; the result must show GOTH and
// Tournament/Meadow.
TEST(SimCommand, ATournamentOpponentPlaysItsMapAndIsNamedInTheResult)
{
    const CommandRun run = RunSim("--level Meadow --tournament-opponent goth --seed 2 --max-seconds 60");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "\"level\":\"Tournament/Meadow\"")) << run.output;
    EXPECT_TRUE(Has(run.output, "\"opponent\":\"GOTH\"")) << run.output;
    // The opponent's record shows: its extra statue health.
    EXPECT_TRUE(Has(run.output, "\"statueMaxHealth\":3100")) << run.output;
    // The counterpart: without the option the field must be absent, not empty.
    const CommandRun plain = RunSim("--level Level1 --seed 2 --max-seconds 5");
    EXPECT_FALSE(Has(plain.output, "\"opponent\"")) << "an ordinary battle names none";
}

// The fixture folder is passed with --data, and the check is on who wins, so the run has to reach
// a decision within the 240 seconds allowed.
TEST(SimCommand, ADataFolderIsLaidOverTheGamesData)
{
    const CommandRun run = RunSim(std::string("--level ArchersOnly --max-seconds 240 --data ") +
                                  TORVANE_FIXTURES_DIR + "/sim/archers");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "\"winner\":\"enemy\"")) << run.output;
}

// First writes a data folder with two refused levels and a broken army file, then runs each row of
// a table against the program. The folder has to outlive the loop, as several rows point into it.
TEST(SimCommand, EveryBadArgumentAndBadAssetExitsWithItsCodeAndSaysWhy)
{
    // A level whose enemy fields ten thousand units: refused when read, never run.
    const test_support::ScratchFolder crowd("sim-crowd");
    // Made first because opening an output file does not create its folder.
    std::filesystem::create_directories(crowd / "Levels");
    {
        std::ifstream minimal(std::string(TORVANE_FIXTURES_DIR) + "/levels/valid_minimal.json");
        std::string text((std::istreambuf_iterator<char>(minimal)), std::istreambuf_iterator<char>());
        std::string units = "\"MINER\"";
        // Counts from 1 because the text already holds one unit: 1 + 9999 gives the 10000 named in
        // the expected message, against a limit of 200.
        for (int i = 1; i < 10000; ++i)
            units += ", \"MINER\"";
        // Takes the last miner in the fixture and swaps it for the whole list; 7 is the length of
        // the name with its two quotes. The rest of the level stays valid, so the crowd is what
        // gets it refused.
        const std::size_t at = text.rfind("\"MINER\"");
        text.replace(at, 7, units);
        // Path() is used here because folder / name gives a string, to which a second / could not
        // be applied. The stream is a temporary, closed at the end of the statement, so the file
        // is complete before any program reads it.
        std::ofstream(crowd.Path() / "Levels" / "Crowd.json") << text;
        // Five MiB of spaces between brackets is still well-formed JSON, so the 4 MiB limit is
        // what must refuse it.
        std::ofstream(crowd.Path() / "Levels" / "Huge.json")
            << "[" << std::string(5 * 1024 * 1024, ' ') << "]";
        std::ofstream(crowd / "army.json") << R"({"units": [)";
    }
    const std::string crowdData = " --data " + crowd.Path().string();
    // The message is a string rather than a literal, since some rows build it from the scratch
    // folder's path, known only at run time.
    struct Case
    {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // Code 2 answers arguments refused as given, 3 data that was found but can't be used: a
    // missing army file gives 2, an oversized one 3. The seeds probe the signed 64-bit range: 2^63
    // is one too many, 2^64 - 1 would wrap to -1, and 2^63 - 1 must run. For --max-seconds, 1e9 is
    // a number but out of range, while --night takes whole numbers and refuses the form 1e3
    // itself.
    const Case cases[] = {
        {"", 2, "--level is required"},
        {"--level Level1 --bogus", 2, "--bogus"},
        {"--level Level1 --difficulty 3", 2, "--difficulty: expected a whole number from 0 to 2, got '3'"},
        {"--level Level1 --difficulty 1.5", 2, "--difficulty: expected a whole number from 0 to 2, got '1.5'"},
        {"--level Level1 --seed -1", 2, "--seed: expected a whole number from 0 to 9223372036854775807, got '-1'"},
        {"--level Level1 --seed 9223372036854775808", 2, "got '9223372036854775808' (out of range)"},
        {"--level Level1 --seed 18446744073709551615", 2, "(out of range)"},
        {"--level Level1 --seed 12abc", 2, "--seed: expected a whole number"},
        {"--level Level1 --max-seconds nan", 2, "--max-seconds: expected a number from 0 to 86400, got 'nan'"},
        {"--level Level1 --max-seconds inf", 2, "--max-seconds: expected a number"},
        {"--level Level1 --max-seconds -5", 2, "--max-seconds"},
        {"--level Level1 --max-seconds 0", 2, "--max-seconds: expected a number above 0, got '0'"},
        {"--level Level1 --max-seconds 1e9", 2, "got '1e9' (out of range)"},
        {"--level Level1 --max-seconds 10s", 2, "--max-seconds"},
        {"--level Level1 --player human", 2, "--player"},
        {"--level Level1 --data /no/such/folder", 2, "--data"},
        {"--level Level1 --store /tmp", 2, "--store: '/tmp' is a folder"},
        {"--soak 0", 2, "--soak: expected a number of seconds above 0"},
        {"--soak nan", 2, "--soak"},
        {"--level ../Level1", 2, "not a level name"},
        {"--level NoSuchLevel", 2, "there is no level named 'NoSuchLevel' (no Levels/NoSuchLevel.json). Levels: "
                                   "Defence, GiantsPass, GoldRush"},
        {std::string("--level Level1 --data ") + TORVANE_FIXTURES_DIR + "/sim/malformed", 3, "Levels/Level1.json"},
        {"--level Crowd" + crowdData, 3,
         "field 'enemyTeam': 10000 units in its starting units and spawn groups; a level places at most 200"},
        {"--level Huge" + crowdData, 3, "Levels/Huge.json: the data file is larger than 4 MiB (the limit)"},
        {"--mode endless --army /no/such/army.json", 2, "--army: '/no/such/army.json' is no file"},
        {"--mode endless --army " + (crowd.Path() / "Levels" / "Huge.json").string(), 3,
         "--army: " + (crowd.Path() / "Levels" / "Huge.json").string() + ": the army file is larger than 4 MiB"},
        {"--mode endless --army " + (crowd / "army.json"), 3, "--army: " + (crowd / "army.json") + ":1:"},
        {"--level Level1 --max-seconds 1 --seed 9223372036854775807", 0, "\"seed\":9223372036854775807"},
        {"--level Level1 --items FROST_NOVA=1", 2, "--items: 'FROST_NOVA' is no battle item; expected all or"},
        {"--level Level1 --items BASIC_LOOT_BOX=1", 2, "'BASIC_LOOT_BOX' is no battle item"},
        {"--level Level1 --items THE_ELITE", 2, "--items: expected ITEM=N, got 'THE_ELITE'"},
        {"--level Level1 --items THE_ELITE=-1", 2, "--items: THE_ELITE: expected a whole number from 0 to 999"},
        {"--level Level1 --items all=2 --player idle", 2, "--items: the items are cast by the friendly commander"},
        {"--level Meadow --tournament-opponent NOBODY", 2, "--tournament-opponent: 'NOBODY' is not a personality type"},
        {"--level Meadow --tournament-opponent PLAYER", 2, "--tournament-opponent"},
        {"--level Level1 --tournament-opponent GOTH", 3, "needs a tournament map"},
        {"--mode endless --night -1", 2, "--night: expected a whole number from 0 to 9999, got '-1'"},
        {"--mode endless --night 1e3", 2, "--night: expected a whole number"},
        {"--mode endless --level Level1", 2, "--mode endless: a night plays the mode's own level"},
        {"--level Level1 --night 2", 2, "--night: --night and --army need --mode endless"},
        {"--sweep --jobs 0", 2, "--jobs: expected a whole number from 1 to 16, got '0'"},
        {"--sweep --jobs 17", 2, "--jobs: expected a whole number from 1 to 16, got '17'"},
        {"--sweep --out /tmp", 2, "--out: '/tmp' is a folder"},
        {"--sweep --level Level1", 2, "--sweep: a sweep plays the campaign's own levels"},
        {"--level Level1 --jobs 2", 2, "--jobs: --out and --jobs go with --sweep"},
        {"--campaign --level Meadow", 2, "--campaign: 'Meadow' is not a campaign level (Level1 to Level12)"},
    };
    for (const Case& c : cases)
    {
        // Adds the row's arguments to a failure's report, which would otherwise not say which row
        // it came from.
        SCOPED_TRACE(c.arguments);
        const CommandRun run = RunSim(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(Has(run.output, c.message)) << run.output;
    }
}

// Two kinds of damage in turn on one store path: first the file itself, then one record inside a
// working store. The order matters, as the second part writes into the store that the first run
// made anew.
TEST(SimCommand, ADamagedStoreOrRecordIsRecoveredAsInTheGameAndTheBattleRuns)
{
    const test_support::ScratchFolder folder("sim-store");
    // A file that is no database: moved aside, a fresh store made.
    const std::string store = folder / "prefs.db";
    // Closed at the end of the statement, so the bytes are on disk before the program opens the
    // store.
    std::ofstream(store) << "this is not a database";
    CommandRun run = RunSim("--level Level1 --max-seconds 1 --store " + store);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "was damaged")) << run.output;
    EXPECT_TRUE(Has(run.output, "\"winner\":")) << run.output;
    int movedAside = 0;
    // Searching backwards from position 0 matches only at the start of a name. The fresh prefs.db
    // lacks the suffix and is not counted, so exactly one file is expected.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        movedAside += entry.path().filename().string().rfind("prefs.db.damaged-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(movedAside, 1) << "the damaged file is kept beside the fresh store";

    // A damaged campaign record reads as a new campaign.
    {
        // The block ends this object's life before the next run opens the same store.
        engine::PreferenceStore prefs(store);
        // JSON cut off after its key: the database is sound, so the fault shows only when the
        // record is parsed.
        prefs.SetString("campaign0", R"({"level":)");
    }
    run = RunSim("--level Level1 --max-seconds 1 --store " + store);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The output must name the damaged record, so the recovery is not silent, and the battle must
    // still give a result.
    EXPECT_TRUE(Has(run.output, "campaign0")) << run.output;
    EXPECT_TRUE(Has(run.output, "\"winner\":")) << run.output;
}
