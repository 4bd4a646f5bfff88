// torvane-sim: one battle from a level file, headless and as fast as the machine allows, for tests,
// balance work and benchmarks. Prints one JSON object with the result.
//
//     torvane-sim --level Level1 [--seed N] [--difficulty 0|1|2] [--max-seconds S] [--player idle|ai]
//                 [--tournament-opponent TYPE] [--data DIR] [--store FILE] [--pretty] [--verbose]
//
// Exit codes: 0 the battle ran, 2 bad arguments, 3 a missing or malformed asset.

#include "battle/BattleSimulation.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "tournament/Personality.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int EXIT_BAD_ARGUMENTS = 2;
constexpr int EXIT_BAD_ASSET = 3;

/// Only warnings and errors reach standard error unless --verbose: the result is what the run is for.
void WarningsToStandardError(engine::LogLevel level, std::string_view text, void*)
{
    if (level != engine::LogLevel::INFO)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}
} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Runs one Torvane battle headless and prints its result as JSON"};
    BattleSimulationOptions options;
    std::string player = "ai";
    std::string overlay;
    bool isPretty = false;
    bool isVerbose = false;
    app.add_option("--level", options.level, "Level file name under Levels/ (Level1)")->required();
    app.add_option("--seed", options.seed, "Seed of the game's random source")->capture_default_str();
    app.add_option("--difficulty", options.difficulty, "0 normal, 1 hard, 2 insane")
        ->check(CLI::Range(0, 2))
        ->capture_default_str();
    app.add_option("--max-seconds", options.maxSeconds, "Game seconds before the battle is called undecided")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    app.add_option("--player", player, "ai: the friendly side has a commander; idle: only its starting units")
        ->check(CLI::IsMember({"idle", "ai"}))
        ->capture_default_str();
    app.add_option("--tournament-opponent", options.tournamentOpponent,
                   "A tournament battle against this personality (GOTH, PRO, ...); the level is a map under "
                   "Levels/Tournament/ (Tournament/Meadow, or just Meadow)");
    app.add_option("--data", overlay, "Folder laid over the data folder: its files are found first")
        ->check(CLI::ExistingDirectory);
    app.add_option("--store", options.storePath,
                   "Preference store file to read and write (default: a temporary store in memory)");
    app.add_flag("--pretty", isPretty, "Indent the JSON result");
    app.add_flag("--verbose", isVerbose, "Show the whole log on standard error");
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::CallForHelp& e)
    {
        return app.exit(e);
    }
    catch (const CLI::ParseError& e)
    {
        app.exit(e);
        return EXIT_BAD_ARGUMENTS;
    }
    if (std::string reason; !engine::Assets::IsValidPath("Levels/" + options.level, &reason))
    {
        std::fprintf(stderr, "--level: '%s' is not a level name: %s\n", options.level.c_str(),
                     reason.c_str());
        return EXIT_BAD_ARGUMENTS;
    }
    options.isFriendlyAi = player == "ai";
    if (!options.tournamentOpponent.empty())
    {
        std::string typeName = options.tournamentOpponent;
        for (char& c : typeName)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (Personality::TypeName(Personality::TypeFromName(typeName)) != typeName || typeName == "PLAYER")
        {
            std::fprintf(stderr, "--tournament-opponent: '%s' is not a personality type (GRANDMA, GOTH, PRO, ...)\n",
                         options.tournamentOpponent.c_str());
            return EXIT_BAD_ARGUMENTS;
        }
        options.tournamentOpponent = typeName;
    }

    engine::SetLogQuiet(!isVerbose);
    if (!isVerbose)
        engine::SetLogSink(&WarningsToStandardError, nullptr);
    if (!overlay.empty())
        engine::Assets::SetOverlayFolder(std::filesystem::absolute(overlay).string());
    // A tournament map may be named without its folder.
    if (!options.tournamentOpponent.empty() && !engine::Assets::Exists("Levels/" + options.level + ".json") &&
        engine::Assets::Exists("Levels/Tournament/" + options.level + ".json"))
        options.level = "Tournament/" + options.level;

    std::vector<std::string> errors;
    BattleSimulation battle;
    if (!battle.SetUp(options, errors))
    {
        std::fprintf(stderr, "torvane-sim: the battle of '%s' cannot run:\n", options.level.c_str());
        for (const std::string& e : errors)
            std::fprintf(stderr, "  %s\n", e.c_str());
        return EXIT_BAD_ASSET;
    }
    const BattleResult result = battle.Run();
    std::printf("%s\n", result.ToJson(isPretty).c_str());
    return 0;
}
