/*
 * Works out which upgrades a campaign player owns at each level, sets up simulated battles with
 * them, and turns the results into a Markdown report. BattleOptions takes its upgrades from
 * UpgradesAtLevel, which replays a fixed purchase plan, so no save slot is read. ToMarkdown takes
 * the finished entries, formats each through Cell, counts wins against an aim per difficulty, and
 * closes with the texts of RemarkFor. Difficulty is an index from 0 to 2 throughout and also picks
 * the name and the counters.
 */
#include "campaign/CampaignBalance.h"

#include "campaign/CampaignData.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace
{
/// One armory visit: the level it opens on (after the win of the level before) and the two upgrades
/// bought there. A steady player grows the economy first, then the wall and the kinds as they come.
struct Visit
{
    int level;
    std::array<std::string_view, 2> upgrades;
};

// Keep the rows in rising level order, since UpgradesAtLevel stops at the first visit above the
// level asked for. A key that appears again buys one more level of that upgrade.
constexpr std::array<Visit, 11> PLAYER_UPGRADE_PLAN = {{
    {2, {CampaignData::U_MINER_PICKAXE, CampaignData::U_STATUE_HEALTH}},
    {3, {CampaignData::U_CASTLE_ARCHER, CampaignData::U_DUDIDARI_ARROW}},
    {4, {CampaignData::U_MINER_BAG, CampaignData::U_RURIDUZUZE_SPEED}},
    {5, {CampaignData::U_ZOVUVAZI_SHIELD, CampaignData::U_DUDIDARI_ARROW}},
    {6, {CampaignData::U_ZOVUVAZI_SPEAR, CampaignData::U_MINER_PICKAXE}},
    {7, {CampaignData::U_RURIDUZUZE_SWORD, CampaignData::U_ZAVAZEZO_SUMMON}},
    {8, {CampaignData::U_STATUE_HEALTH, CampaignData::U_ZOVUVAZI_HELMET}},
    {9, {CampaignData::U_CASTLE_ARCHER, CampaignData::U_MINER_BAG}},
    {10, {CampaignData::U_GIANT_HEALTH, CampaignData::U_ZOVUVAZI_SHIELD}},
    {11, {CampaignData::U_DUDIDARI_ARROW, CampaignData::U_STATUE_INCOME}},
    {12, {CampaignData::U_GIANT_HEALTH, CampaignData::U_RURIDUZUZE_SWORD}},
}};

// The campaign level from which the armory gives the sword its free first level.
constexpr int FREE_SWORD_LEVEL = 4;

constexpr std::array<std::string_view, 3> DIFFICULTY_NAMES = {"normal", "hard", "insane"};

std::string LevelKindOf(int level)
{
    switch (level)
    {
    case 1:
        return "tutorial";
    case 3:
        return "ambush";
    case 5:
        return "camp";
    case 8:
        return "last ambush";
    case 12:
        return "giant boss";
    default:
        return "battle";
    }
}

// Gives one battle's table cell, such as "won 312 s 45%" for 450 of 1000 statue health left. An
// entry with an error shows only "error", because its result means nothing.
std::string Cell(const CampaignBalance::Entry& entry)
{
    if (!entry.error.empty())
        return "error";
    const BattleResult& r = entry.result;
    const char* winner = r.winner == BattleResult::Winner::FRIENDLY ? "won"
                         : r.winner == BattleResult::Winner::ENEMY  ? "lost"
                                                                    : "none";
    // A maximum of zero reads as 0% instead of dividing by it.
    const float maxHealth = r.friendly.statueMaxHealth;
    const int healthPercent =
        maxHealth > 0.f ? static_cast<int>(std::lround(100.f * r.friendly.statueHealth / maxHealth)) : 0;
    return fmt::format("{} {:.0f} s {}%", winner, r.gameSeconds, healthPercent);
}
} // namespace

namespace CampaignBalance
{
// Counts purchases up to and including this level's visit. Level 1 gives an empty map; the sword
// is at 1 from level 4, 2 from level 7 and 3 at level 12. Nothing is capped here, so the plan
// itself must stay within the armory's limits: the Dudidari arrow reaches 3 at level 11, the
// default maximum in CampaignData.cpp.
std::map<std::string, int, std::less<>> UpgradesAtLevel(int level)
{
    std::map<std::string, int, std::less<>> upgrades;
    // CampaignData.cpp has its own constant for this level; the two must agree for the sweep to
    // match a real campaign.
    if (level >= FREE_SWORD_LEVEL)
        upgrades[std::string(CampaignData::U_RURIDUZUZE_SWORD)] = 1;
    for (const Visit& visit : PLAYER_UPGRADE_PLAN)
    {
        if (visit.level > level)
            break;
        for (std::string_view key : visit.upgrades)
            ++upgrades[std::string(key)];
    }
    return upgrades;
}

BattleSimulationOptions BattleOptions(int level, int difficulty, std::uint64_t seed)
{
    BattleSimulationOptions options;
    // The level goes in twice: as a name, such as "Level7", and below as the number of the
    // campaign level.
    options.level = CampaignData::LevelName(level);
    options.difficulty = difficulty;
    options.seed = seed;
    options.isFriendlyAi = true;
    options.campaignLevel = level;
    options.campaignUpgrades = UpgradesAtLevel(level);
    return options;
}

// An empty text means no remark, and ToMarkdown then writes no line for that level.
std::string RemarkFor(int level)
{
    switch (level)
    {
    case 1:
        return "The lesson needs a person at the controls: with the computer at the player's side it is "
               "skipped (both sides get the skip's units) and the battle is played out.";
    case 3:
        return "The item lesson is skipped the same way (the skip's gold and two Ruriduzuze); the "
               "ambush's sunset clock then runs as in the game.";
    case 12:
        return "The finale's taps are made by the computer, one as soon as the tap rule takes one, so "
               "the time includes the finale as a tapping player sees it.";
    default:
        return {};
    }
}

// Cells are added in the order of the entries, not looked up by seed, so each level and difficulty
// needs its entries in seed order, one per seed, to line up with the headings.
std::string ToMarkdown(const std::vector<Entry>& entries, const std::string& howMade)
{
    std::string text;
    text += "# Campaign balance\n\n";
    // The seed range is spelled out in this text, so it has to be edited along with FIRST_SEED and
    // SEED_COUNT.
    text += "Every campaign level played headless at every difficulty over seeds 1 to 5, with the "
            "computer commanding the player's side and the armory upgrades a player has bought on "
            "reaching that level (two points after each win, spent in a fixed order; see "
            "`src/campaign/CampaignBalance.cpp`). Each cell: who won, the game time of the battle and "
            "the health the player's statue has left.\n\n";
    text += howMade + "\n\n";
    text += "Aims: at normal the player's side wins every level at every seed; at hard at least three "
            "seeds in five; at insane at least one; and the time or the statue health left shows the "
            "levels getting harder.\n\n";

    // With no entries this stays 0: the loops below don't run, and the report has a table heading
    // without rows and aims of 0/0.
    int maxLevel = 0;
    for (const Entry& e : entries)
        maxLevel = std::max(maxLevel, e.level);
    text += "| Level | Kind | Difficulty |";
    for (int s = 0; s < SEED_COUNT; ++s)
        text += fmt::format(" Seed {} |", FIRST_SEED + s);
    text += " Wins |\n|---|---|---|";
    for (int s = 0; s < SEED_COUNT; ++s)
        text += "---|";
    // Closes the Wins column; the separator needs as many cells as the heading, or the table won't
    // render.
    text += "---|\n";
    std::array<int, 3> levelsMeetingAim{};
    std::array<int, 3> levelsPlayed{};
    for (int level = 1; level <= maxLevel; ++level)
        for (int difficulty = 0; difficulty < 3; ++difficulty)
        {
            std::string row = fmt::format("| {} | {} | {} |", level, LevelKindOf(level),
                                          DIFFICULTY_NAMES[static_cast<std::size_t>(difficulty)]);
            int wins = 0, played = 0;
            for (const Entry& e : entries)
                if (e.level == level && e.difficulty == difficulty)
                {
                    row += " " + Cell(e) + " |";
                    // A battle that could not be set up is no win but still counts as played, so
                    // at normal it makes the level miss its aim.
                    wins += e.error.empty() && e.result.winner == BattleResult::Winner::FRIENDLY ? 1 : 0;
                    ++played;
                }
            // A combination without entries gets no row and stays out of the aim totals, so a
            // partial sweep is judged on what it played.
            if (played == 0)
                continue;
            // Normal needs every battle won, hard 3 and insane 1, whatever the number played: 4
            // wins of 5 miss at normal but pass at hard. The aims paragraph above states the same
            // rule in words and must change with it.
            const int needed = difficulty == 0 ? played : difficulty == 1 ? 3 : 1;
            ++levelsPlayed[static_cast<std::size_t>(difficulty)];
            levelsMeetingAim[static_cast<std::size_t>(difficulty)] += wins >= needed ? 1 : 0;
            text += row + fmt::format(" {}/{} |\n", wins, played);
        }
    text += "\nLevels meeting the aim:";
    for (int difficulty = 0; difficulty < 3; ++difficulty)
        text += fmt::format(" {} {}/{}{}", DIFFICULTY_NAMES[static_cast<std::size_t>(difficulty)],
                            levelsMeetingAim[static_cast<std::size_t>(difficulty)],
                            levelsPlayed[static_cast<std::size_t>(difficulty)], difficulty < 2 ? "," : ".");
    text += "\n\nThe exceptions:\n\n";
    // Goes by the highest level present, not by the rows written: a sweep of level 3 alone also
    // lists the remark for level 1.
    for (int level = 1; level <= maxLevel; ++level)
        if (const std::string remark = RemarkFor(level); !remark.empty())
            text += fmt::format("- Level {} ({}): {}\n", level, LevelKindOf(level), remark);
    return text;
}
} // namespace CampaignBalance
