// The torvane-sim command as a player or a script uses it: its result object, its overlay folder and
// its exit codes with their messages.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
struct CommandRun
{
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

CommandRun RunSim(const std::string& arguments)
{
    const std::string command = std::string(TORVANE_SIM_EXE) + " " + arguments + " 2>&1";
    CommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST(SimCommand, PrintsOneResultObjectWithBothTeams)
{
    const CommandRun run = RunSim("--level LastManStanding --seed 3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* field :
         {"\"level\":\"LastManStanding\"", "\"seed\":3", "\"difficulty\":0",
          "\"winner\":", "\"gameSeconds\":", "\"physicsSteps\":", "\"wallSeconds\":", "\"realtimeFactor\":",
          "\"friendly\":{\"gold\":", "\"enemy\":{\"gold\":", "\"unitsBuilt\":{",
          "\"unitsLost\":", "\"statueHealth\":", "\"statueMaxHealth\":", "\"militaryPopulation\":"})
        EXPECT_TRUE(Has(run.output, field)) << field << " missing from " << run.output;
}

TEST(SimCommand, ATournamentOpponentPlaysItsMapAndIsNamedInTheResult)
{
    const CommandRun run = RunSim("--level Meadow --tournament-opponent goth --seed 2 --max-seconds 60");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "\"level\":\"Tournament/Meadow\"")) << run.output;
    EXPECT_TRUE(Has(run.output, "\"opponent\":\"GOTH\"")) << run.output;
    // The opponent's record shows: its extra statue health.
    EXPECT_TRUE(Has(run.output, "\"statueMaxHealth\":3100")) << run.output;
    const CommandRun plain = RunSim("--level Level1 --seed 2 --max-seconds 5");
    EXPECT_FALSE(Has(plain.output, "\"opponent\"")) << "an ordinary battle names none";
}

TEST(SimCommand, ADataFolderIsLaidOverTheGamesData)
{
    const CommandRun run = RunSim(std::string("--level ArchersOnly --max-seconds 240 --data ") +
                                  TORVANE_FIXTURES_DIR + "/sim/archers");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Has(run.output, "\"winner\":\"enemy\"")) << run.output;
}

TEST(SimCommand, BadArgumentsAndBadAssetsExitWithTheirCodesAndSayWhy)
{
    struct Case
    {
        std::string arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"", 2, "--level"},
        {"--level Level1 --difficulty 3", 2, "--difficulty"},
        {"--level Level1 --player human", 2, "--player"},
        {"--level Level1 --max-seconds -5", 2, "--max-seconds"},
        {"--level Level1 --data /no/such/folder", 2, "--data"},
        {"--level ../Level1", 2, "not a level name"},
        {"--level NoSuchLevel", 3, "Levels/NoSuchLevel.json"},
        {std::string("--level Level1 --data ") + TORVANE_FIXTURES_DIR + "/sim/malformed", 3,
         "Levels/Level1.json"},
        {"--level Meadow --tournament-opponent NOBODY", 2, "--tournament-opponent"},
        {"--level Meadow --tournament-opponent PLAYER", 2, "--tournament-opponent"},
        {"--level Level1 --tournament-opponent GOTH", 3, "needs a tournament map"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const CommandRun run = RunSim(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(Has(run.output, c.message)) << run.output;
    }
}
