// torvane-sim: one battle from a level file, headless and as fast as the machine allows, for tests,
// balance work and benchmarks. Prints one JSON object with the result.
//
//     torvane-sim --level Level1 [--seed N] [--difficulty 0|1|2] [--max-seconds S] [--player idle|ai]
//                 [--items ITEM=N,...|all=N] [--tournament-opponent TYPE] [--data DIR] [--store FILE]
//                 [--pretty] [--verbose]
//     torvane-sim --soak SECONDS [--level Level1] ...
//     torvane-sim --sweep [--out docs/balance.md] [--jobs N]
//     torvane-sim --mode endless [--night N] [--army FILE] [--store FILE] ...   one Zaruduz Urizu night
//
// Exit codes (the same table as the game's, engine::ExitCode): 0 the battle ran, 2 bad arguments,
// 3 a missing or malformed asset.

#include "battle/BattleSimulation.h"
#include "campaign/CampaignBalance.h"
#include "campaign/CampaignData.h"
#include "platform/core/CommandLine.h"
#include "platform/core/FileContents.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "tournament/Personality.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <malloc.h>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using engine::ExitCode;
using engine::ParseFiniteNumber;
using engine::ParseWholeNumber;

namespace
{
/// The text of `path`, at most a data file's size; empty with `error` set when it cannot be read.
std::string ReadWholeFile(const std::string& path, std::string& error)
{
    std::string text;
    if (!engine::ReadFileContents(path, engine::Assets::MAX_FILE_BYTES, path, "army file", text, error))
        return {};
    return text;
}

/// The longest battle a run may ask for: a day of game time (the default is half an hour).
constexpr double MAX_GAME_SECONDS = 24 * 60 * 60;
/// The longest soak: a week of machine time.
constexpr double MAX_SOAK_SECONDS = 7 * 24 * 60 * 60;

/// Only warnings and errors reach standard error unless --verbose: the result is what the run is for.
void WarningsToStandardError(engine::LogLevel level, std::string_view text, void*)
{
    if (level != engine::LogLevel::INFO)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

/// A sweep's battles say nothing while they run: only errors reach standard error (the table
/// reports every battle that could not be played).
void QuietSweepLog(engine::LogLevel level, std::string_view text, void*)
{
    if (level == engine::LogLevel::ERROR)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

/// The levels of the data folder and its overlay, for the message about a name that is none of them.
std::vector<std::string> LevelNames()
{
    std::vector<std::string> names;
    for (const engine::AssetDocument& document : engine::Assets::LoadFolder("Levels").documents)
        names.push_back(document.name);
    return names;
}

/// The most of one item the commander may be given.
constexpr std::int64_t MAX_ITEMS = 999;

/// Reads --items: "ITEM=N" entries (an item's value name, or "all" for every battle item) separated by
/// commas, later entries overriding earlier ones ("all=2,THE_ELITE=0").
bool ParseItems(std::string_view text, std::array<int, ShopData::ITEM_COUNT>& counts, std::string& error)
{
    counts.fill(0);
    while (!text.empty())
    {
        const std::size_t comma = text.find(',');
        const std::string_view entry = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
        {
            error = fmt::format("expected ITEM=N, got '{}'", entry);
            return false;
        }
        const std::string_view name = entry.substr(0, equals);
        std::int64_t count = 0;
        if (!ParseWholeNumber(std::string(entry.substr(equals + 1)), 0, MAX_ITEMS, count, error))
        {
            error = fmt::format("{}: {}", name, error);
            return false;
        }
        ShopData::Item item{};
        if (name == "all")
        {
            counts.fill(static_cast<int>(count));
            counts[static_cast<std::size_t>(ShopData::Item::BASIC_LOOT_BOX)] = 0;
        }
        else if (engine::EnumFromName(std::span<const engine::EnumName<ShopData::Item>>(ShopData::ITEM_NAMES), name,
                                      item) &&
                 item != ShopData::Item::BASIC_LOOT_BOX)
            counts[static_cast<std::size_t>(item)] = static_cast<int>(count);
        else
        {
            std::vector<std::string_view> names;
            for (const auto& row : ShopData::ITEM_NAMES)
                if (row.value != ShopData::Item::BASIC_LOOT_BOX)
                    names.push_back(row.name);
            error = fmt::format("'{}' is no battle item; expected all or one of {}", name, fmt::join(names, ", "));
            return false;
        }
    }
    return true;
}

/// Heap bytes in use, in KiB (glibc's count of what is allocated and not freed), 0 when unknown. Unlike
/// the resident size it does not move with what the allocator keeps for reuse, so it shows a leak of
/// still-reachable memory (a list that only grows) that a leak checker cannot.
long HeapInUseKib()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return static_cast<long>(mallinfo2().uordblks / 1024);
#else
    return 0;
#endif
}

/// Resident memory of this process in KiB (Linux /proc), 0 when unknown.
long ResidentKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

/// Plays battles of `options.level` back to back, each with the next seed, for `soakSeconds` of machine
/// time, and reports the process's memory at the start and the end: memory that grows battle after
/// battle is a leak the single-battle tests cannot see.
int Soak(BattleSimulationOptions options, double soakSeconds, bool isPretty)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    long firstKib = 0, peakKib = 0, firstHeapKib = 0;
    int battles = 0;
    double gameSeconds = 0.0;
    std::vector<std::string> errors;
    while (std::chrono::duration<double>(Clock::now() - started).count() < soakSeconds)
    {
        {
            BattleSimulation battle;
            if (!battle.SetUp(options, errors))
            {
                std::fprintf(stderr, "torvane-sim: the battle of '%s' cannot run:\n", options.level.c_str());
                for (const std::string& e : errors)
                    std::fprintf(stderr, "  %s\n", e.c_str());
                return ExitCode::BAD_DATA;
            }
            gameSeconds += battle.Run().gameSeconds;
        }
        // Measured between battles, each one gone, so the first and the last figures compare.
        ++battles;
        ++options.seed;
        const long kib = ResidentKib();
        if (battles == 1)
        {
            engine::SetLogSink(nullptr, nullptr); // the first battle's warnings are every battle's
            firstKib = kib; // after the first battle: the pools and caches are warm
            firstHeapKib = HeapInUseKib();
        }
        peakKib = std::max(peakKib, kib);
    }
    engine::Json report = engine::Json::Object();
    report.Set("level", options.level);
    report.Set("battles", battles);
    report.Set("gameSeconds", gameSeconds);
    report.Set("wallSeconds", std::chrono::duration<double>(Clock::now() - started).count());
    report.Set("residentKibAfterFirstBattle", static_cast<std::int64_t>(firstKib));
    report.Set("residentKibAtEnd", static_cast<std::int64_t>(ResidentKib()));
    report.Set("residentKibPeak", static_cast<std::int64_t>(peakKib));
    report.Set("heapInUseKibAfterFirstBattle", static_cast<std::int64_t>(firstHeapKib));
    report.Set("heapInUseKibAtEnd", static_cast<std::int64_t>(HeapInUseKib()));
    std::printf("%s\n", engine::ToText(report, isPretty).c_str());
    return ExitCode::OK;
}
/// The campaign's levels that exist in the data folder, in order.
std::vector<int> CampaignLevels()
{
    std::vector<int> levels;
    for (int level = 1; level <= static_cast<int>(CampaignData::levels.size()); ++level)
        if (engine::Assets::Exists(fmt::format("Levels/{}.json", CampaignData::LevelName(level))))
            levels.push_back(level);
    return levels;
}

/// One battle of the sweep, played in this process.
CampaignBalance::Entry PlaySweepBattle(int level, int difficulty, std::uint64_t seed)
{
    CampaignBalance::Entry entry{level, difficulty, seed, {}, {}};
    std::vector<std::string> errors;
    BattleSimulation battle;
    if (!battle.SetUp(CampaignBalance::BattleOptions(level, difficulty, seed), errors))
        entry.error = fmt::format("{}", fmt::join(errors, "; "));
    else
        entry.result = battle.Run();
    return entry;
}

/// Every campaign level at every difficulty over the sweep's seeds, `jobs` battles at a time (each
/// job a process of its own: one battle at a time runs in a process), written as the Markdown table
/// to `outPath` (standard output when empty).
int Sweep(int jobs, const std::string& outPath)
{
    struct Key
    {
        int level, difficulty;
        std::uint64_t seed;
    };
    std::vector<Key> keys;
    for (int level : CampaignLevels())
        for (int difficulty = 0; difficulty < 3; ++difficulty)
            for (int s = 0; s < CampaignBalance::SEED_COUNT; ++s)
                keys.push_back({level, difficulty, static_cast<std::uint64_t>(CampaignBalance::FIRST_SEED + s)});
    std::vector<CampaignBalance::Entry> entries(keys.size());
    const auto started = std::chrono::steady_clock::now();
    // Each worker plays every jobs-th battle and sends back one line per battle: its index, then the
    // result's JSON (or the error).
    struct Worker
    {
        pid_t pid;
        FILE* results;
    };
    std::vector<Worker> workers;
    for (int w = 0; w < jobs; ++w)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return ExitCode::RUN_FAILED;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0)
            return ExitCode::RUN_FAILED;
        if (pid == 0)
        {
            close(pipeEnds[0]);
            FILE* out = fdopen(pipeEnds[1], "w");
            for (std::size_t i = static_cast<std::size_t>(w); i < keys.size(); i += static_cast<std::size_t>(jobs))
            {
                const CampaignBalance::Entry e = PlaySweepBattle(keys[i].level, keys[i].difficulty, keys[i].seed);
                if (e.error.empty())
                    std::fprintf(out, "%zu %d %.6f %.3f %.3f\n", i, static_cast<int>(e.result.winner),
                                 e.result.gameSeconds, e.result.friendly.statueHealth,
                                 e.result.friendly.statueMaxHealth);
                else
                    std::fprintf(out, "%zu !%s\n", i, e.error.c_str());
                std::fflush(out);
            }
            std::fclose(out);
            _exit(0);
        }
        close(pipeEnds[1]);
        workers.push_back({pid, fdopen(pipeEnds[0], "r")});
    }
    bool isComplete = true;
    std::vector<bool> isDone(keys.size(), false);
    for (Worker& worker : workers)
    {
        char* line = nullptr;
        std::size_t capacity = 0;
        while (getline(&line, &capacity, worker.results) > 0)
        {
            char* rest = nullptr;
            const std::size_t i = std::strtoull(line, &rest, 10);
            if (i >= keys.size() || !rest || *rest != ' ')
                continue;
            std::string text(rest + 1);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            CampaignBalance::Entry& e = entries[i];
            e.level = keys[i].level;
            e.difficulty = keys[i].difficulty;
            e.seed = keys[i].seed;
            int winner = 0;
            double gameSeconds = 0.0;
            float health = 0.f, maxHealth = 0.f;
            if (!text.empty() && text[0] == '!')
                e.error = text.substr(1);
            else if (std::sscanf(text.c_str(), "%d %lf %f %f", &winner, &gameSeconds, &health, &maxHealth) == 4)
            {
                e.result.winner = static_cast<BattleResult::Winner>(winner);
                e.result.gameSeconds = gameSeconds;
                e.result.friendly.statueHealth = health;
                e.result.friendly.statueMaxHealth = maxHealth;
            }
            else
                e.error = "the worker's result could not be read";
            isDone[i] = true;
        }
        std::free(line);
        std::fclose(worker.results);
        int status = 0;
        waitpid(worker.pid, &status, 0);
        isComplete = isComplete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (!isDone[i])
        {
            entries[i] = {keys[i].level, keys[i].difficulty, keys[i].seed, {}, "the battle did not report"};
            isComplete = false;
        }
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string howMade =
        fmt::format("Made with `build/torvane-sim --sweep --out docs/balance.md` ({} battles, {} at a time, "
                    "{:.0f} s on the machine). The numbers change with the units, the levels and the physics: "
                    "run it again after any of them changes.",
                    keys.size(), jobs, wallSeconds);
    const std::string table = CampaignBalance::ToMarkdown(entries, howMade);
    if (outPath.empty())
        std::printf("%s", table.c_str());
    else
    {
        std::ofstream out(outPath, std::ios::binary);
        out << table;
        if (!out)
        {
            std::fprintf(stderr, "torvane-sim: --out: '%s' cannot be written\n", outPath.c_str());
            return ExitCode::RUN_FAILED;
        }
    }
    for (const CampaignBalance::Entry& e : entries)
        if (!e.error.empty())
        {
            std::fprintf(stderr, "torvane-sim: Level%d at difficulty %d, seed %llu: %s\n", e.level, e.difficulty,
                         static_cast<unsigned long long>(e.seed), e.error.c_str());
            isComplete = false;
        }
    return isComplete ? ExitCode::OK : ExitCode::BAD_DATA;
}
} // namespace

int main(int argc, char** argv)
{
    // Numbers are taken as text and read strictly below: the whole value, in range, no NaN.
    CLI::App app{"Runs one Torvane battle headless and prints its result as JSON"};
    app.footer("Exit codes: 0 the battle ran, 2 bad arguments, 3 a missing or malformed asset.");
    BattleSimulationOptions options;
    std::string player = "ai";
    std::string overlay;
    std::string seed = std::to_string(options.seed);
    std::string difficulty = std::to_string(options.difficulty);
    std::string maxSeconds = fmt::format("{}", options.maxSeconds);
    std::string soak;
    std::string items;
    std::string mode = "battle";
    std::string night;
    std::string armyFile;
    bool isPretty = false;
    bool isVerbose = false;
    bool isSweep = false;
    bool isCampaign = false;
    std::string outPath;
    std::string jobs = "1";
    CLI::Option* level = app.add_option("--level", options.level, "Level file name under Levels/ (Level1)");
    app.add_option("--seed", seed, fmt::format("Seed of the game's random source, 0 to {}", engine::MAX_SEED))
        ->capture_default_str();
    app.add_option("--difficulty", difficulty, "0 normal, 1 hard, 2 insane")->capture_default_str();
    app.add_option("--max-seconds", maxSeconds,
                   fmt::format("Game seconds before the battle is called undecided (above 0, at most {})",
                               MAX_GAME_SECONDS))
        ->capture_default_str();
    app.add_option("--player", player, "ai: the friendly side has a commander; idle: only its starting units")
        ->check(CLI::IsMember({"idle", "ai"}))
        ->capture_default_str();
    app.add_option("--items", items,
                   "Battle items the friendly commander may cast: ITEM=N,... (e.g. DUDIDARI_RAIN=2) or "
                   "all=N; at most one every 5 s, the first in shop order whose moment has come");
    app.add_option("--tournament-opponent", options.tournamentOpponent,
                   "A tournament battle against this personality (GOTH, PRO, ...); the level is a map under "
                   "Levels/Tournament/ (Tournament/Meadow, or just Meadow)");
    app.add_option("--data", overlay, "Folder laid over the data folder: its files are found first")
        ->check(CLI::ExistingDirectory);
    app.add_option("--store", options.storePath,
                   "Preference store file to read and write (default: a temporary store in memory)");
    app.add_option("--soak", soak,
                   "Play battles back to back (seeds counting up from --seed) for this many seconds of "
                   "machine time and report memory at the start and the end (--level defaults to Level1)");
    app.add_option("--mode", mode, "battle: a level's battle; endless: one Zaruduz Urizu night")
        ->check(CLI::IsMember({"battle", "endless"}))
        ->capture_default_str();
    app.add_option("--night", night, "With --mode endless: the night's index, 0 (the first night) or more");
    app.add_option("--army", armyFile,
                   "With --mode endless: a JSON file of the army carried into the night (units, healthLoss, "
                   "gold, statueHealthLost); default: the first night's army");
    app.add_flag("--campaign", isCampaign,
                 "Play a campaign level (--level Level1 to Level12) as a save slot reaching it plays it: "
                 "the armory upgrades bought by then on the player's side");
    app.add_flag("--sweep", isSweep,
                 "Play every campaign level at every difficulty over seeds 1 to 5 as --campaign plays them "
                 "and write the table of results (Markdown)");
    app.add_option("--out", outPath, "With --sweep: the file the table goes to (default: standard output)");
    app.add_option("--jobs", jobs, "With --sweep: battles played at a time, 1 to 16")->capture_default_str();
    app.add_flag("--pretty", isPretty, "Indent the JSON result");
    app.add_flag("--verbose", isVerbose, "Show the whole log on standard error");
    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::Success& e)
    {
        return app.exit(e); // --help
    }
    catch (const CLI::ParseError& e)
    {
        app.exit(e);
        return ExitCode::BAD_ARGUMENTS;
    }
    std::string error;
    const auto refuse = [&error](std::string_view option)
    {
        std::fprintf(stderr, "torvane-sim: %.*s: %s\n", static_cast<int>(option.size()), option.data(),
                     error.c_str());
        return ExitCode::BAD_ARGUMENTS;
    };
    std::int64_t number = 0;
    double seconds = 0.0;
    if (!ParseWholeNumber(seed, 0, engine::MAX_SEED, number, error))
        return refuse("--seed");
    options.seed = static_cast<std::uint64_t>(number);
    if (!ParseWholeNumber(difficulty, 0, 2, number, error))
        return refuse("--difficulty");
    options.difficulty = static_cast<int>(number);
    if (!ParseFiniteNumber(maxSeconds, 0.0, MAX_GAME_SECONDS, seconds, error) || seconds <= 0.0)
    {
        if (error.empty())
            error = fmt::format("expected a number above 0, got '{}'", maxSeconds);
        return refuse("--max-seconds");
    }
    options.maxSeconds = static_cast<float>(seconds);
    double soakSeconds = 0.0;
    if (!soak.empty() && (!ParseFiniteNumber(soak, 0.0, MAX_SOAK_SECONDS, soakSeconds, error) || soakSeconds <= 0.0))
    {
        if (error.empty())
            error = fmt::format("expected a number of seconds above 0, got '{}'", soak);
        return refuse("--soak");
    }
    if (isSweep)
    {
        if (level->count() > 0 || !soak.empty() || mode != "battle" || isCampaign)
        {
            error = "a sweep plays the campaign's own levels; --level, --soak, --mode and --campaign are for one battle";
            return refuse("--sweep");
        }
        if (!ParseWholeNumber(jobs, 1, 16, number, error))
            return refuse("--jobs");
        if (!outPath.empty() && std::filesystem::is_directory(outPath))
        {
            error = fmt::format("'{}' is a folder; give the table's file", outPath);
            return refuse("--out");
        }
        engine::SetLogQuiet(!isVerbose);
        engine::SetLogSink(isVerbose ? nullptr : &QuietSweepLog, nullptr);
        if (!overlay.empty())
            engine::Assets::SetOverlayFolder(std::filesystem::absolute(overlay).string());
        return Sweep(static_cast<int>(number), outPath);
    }
    if (!outPath.empty() || jobs != "1")
    {
        error = "--out and --jobs go with --sweep";
        return refuse(outPath.empty() ? "--jobs" : "--out");
    }
    if (mode == "endless")
    {
        if (level->count() > 0 || !soak.empty())
        {
            error = "a night plays the mode's own level; --level and --soak are for battles";
            return refuse("--mode endless");
        }
        NightOptions nightOptions;
        if (!night.empty())
        {
            if (!ParseWholeNumber(night, 0, 9999, number, error))
                return refuse("--night");
            nightOptions.night = static_cast<int>(number);
        }
        if (!armyFile.empty())
        {
            // A file that is not there is a bad argument; one that is there but wrong (or too large)
            // is bad data.
            if (!std::filesystem::is_regular_file(armyFile))
            {
                error = fmt::format("'{}' is no file", armyFile);
                return refuse("--army");
            }
            const std::string text = ReadWholeFile(armyFile, error);
            engine::JsonResult document = engine::Json::Parse(text, armyFile);
            std::vector<std::string> armyErrors;
            if (!error.empty())
                armyErrors.push_back(error);
            else if (!document.error.empty())
                armyErrors.push_back(document.error);
            else if (NightArmy::Read(document.value, armyFile, nightOptions.army, armyErrors))
                nightOptions.hasArmy = true;
            if (!armyErrors.empty())
            {
                std::fprintf(stderr, "torvane-sim: --army: %s\n", fmt::format("{}", fmt::join(armyErrors, "\n  ")).c_str());
                return ExitCode::BAD_DATA;
            }
        }
        options.night = nightOptions;
        options.level = std::string(ENDLESS_DEADS_LEVEL);
    }
    else if (!night.empty() || !armyFile.empty())
    {
        error = "--night and --army need --mode endless";
        return refuse(night.empty() ? "--army" : "--night");
    }
    if (level->count() == 0 && !options.night)
    {
        if (soak.empty())
        {
            std::fprintf(stderr, "--level is required\nRun with --help for more information.\n");
            return ExitCode::BAD_ARGUMENTS;
        }
        options.level = "Level1";
    }
    if (std::string reason; !engine::Assets::IsValidPath("Levels/" + options.level, &reason))
    {
        error = fmt::format("'{}' is not a level name: {}", options.level, reason);
        return refuse("--level");
    }
    options.isFriendlyAi = player == "ai";
    if (isCampaign)
    {
        int campaignLevel = 0;
        for (int l = 1; l <= static_cast<int>(CampaignData::levels.size()); ++l)
            if (options.level == CampaignData::LevelName(l))
                campaignLevel = l;
        if (campaignLevel == 0 || !options.tournamentOpponent.empty() || options.night)
        {
            error = fmt::format("'{}' is not a campaign level (Level1 to Level{})", options.level,
                                CampaignData::levels.size());
            return refuse("--campaign");
        }
        BattleSimulationOptions campaign = CampaignBalance::BattleOptions(campaignLevel, options.difficulty, options.seed);
        options.campaignLevel = campaign.campaignLevel;
        options.campaignUpgrades = campaign.campaignUpgrades;
    }
    if (!items.empty())
    {
        if (!ParseItems(items, options.friendlyItems, error))
            return refuse("--items");
        if (!options.isFriendlyAi || options.night)
        {
            error = options.night ? "the items are cast by a battle's friendly commander; a night's army has its own"
                                  : "the items are cast by the friendly commander, which --player idle leaves out";
            return refuse("--items");
        }
    }
    if (!options.tournamentOpponent.empty())
    {
        std::string typeName = options.tournamentOpponent;
        for (char& c : typeName)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (Personality::TypeName(Personality::TypeFromName(typeName)) != typeName || typeName == "PLAYER")
        {
            error = fmt::format("'{}' is not a personality type (GRANDMA, GOTH, PRO, ...)",
                                options.tournamentOpponent);
            return refuse("--tournament-opponent");
        }
        options.tournamentOpponent = typeName;
    }
    if (!options.storePath.empty() && std::filesystem::is_directory(options.storePath))
    {
        error = fmt::format("'{}' is a folder; give the store's file", options.storePath);
        return refuse("--store");
    }

    engine::SetLogQuiet(!isVerbose);
    if (!isVerbose)
        engine::SetLogSink(&WarningsToStandardError, nullptr);
    if (!overlay.empty())
        engine::Assets::SetOverlayFolder(std::filesystem::absolute(overlay).string());
    // A tournament map may be named without its folder.
    if (!options.tournamentOpponent.empty() && !engine::Assets::Exists(fmt::format("Levels/{}.json", options.level)) &&
        engine::Assets::Exists(fmt::format("Levels/Tournament/{}.json", options.level)))
        options.level = fmt::format("Tournament/{}", options.level);
    if (!engine::Assets::Exists(fmt::format("Levels/{}.json", options.level)))
    {
        error = fmt::format("there is no level named '{}' (no Levels/{}.json). Levels: {}", options.level,
                            options.level, fmt::join(LevelNames(), ", "));
        return refuse("--level");
    }
    if (!soak.empty())
        return Soak(options, soakSeconds, isPretty);

    std::vector<std::string> errors;
    BattleSimulation battle;
    if (!battle.SetUp(options, errors))
    {
        std::fprintf(stderr, "torvane-sim: the battle of '%s' cannot run:\n", options.level.c_str());
        for (const std::string& e : errors)
            std::fprintf(stderr, "  %s\n", e.c_str());
        return ExitCode::BAD_DATA;
    }
    const BattleResult result = battle.Run();
    std::printf("%s\n", result.ToJson(isPretty).c_str());
    return ExitCode::OK;
}
