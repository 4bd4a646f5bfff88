#pragma once

#include "battle/BattleSimulation.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/// How the campaign's battles are measured: each level played headless as a save slot reaching it
/// would play it, with the computer commanding the player's side and the armory upgrades a steady
/// player has bought by then, at every difficulty over a few seeds (`torvane-sim --sweep`).
namespace CampaignBalance
{
/// Seeds of a sweep: 1 to 5.
constexpr int FIRST_SEED = 1;
constexpr int SEED_COUNT = 5;

/// The upgrades bought on reaching campaign level `level` (1 to 12): after each win two points,
/// spent in the armory in a fixed order of a player who looks after the economy and the army in turn
/// (only on boxes the armory shows at that level), and the free sword level from level 4 on.
std::map<std::string, int, std::less<>> UpgradesAtLevel(int level);

/// The options of campaign level `level`'s battle at `difficulty` with `seed`: the level's file, the
/// computer at the player's side, the save slot at that level with `UpgradesAtLevel`.
BattleSimulationOptions BattleOptions(int level, int difficulty, std::uint64_t seed);

/// One battle of a sweep.
struct Entry
{
    int level = 1;
    int difficulty = 0;
    std::uint64_t seed = 1;
    BattleResult result;
    std::string error; ///< the battle could not be set up (the messages, joined)
};

/// The levels measured with a remark of their own in the table (the lesson and the boss finale,
/// played as the computer plays them), or an empty text.
std::string RemarkFor(int level);

/// The sweep's table as Markdown: one row per level and difficulty with each seed's winner, game
/// time and the player's statue health left, the wins, and how it was made.
std::string ToMarkdown(const std::vector<Entry>& entries, const std::string& howMade);
} // namespace CampaignBalance
