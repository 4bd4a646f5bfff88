/*
 * Reads a tournament opponent from JSON, adds its strengths to a level and then plays its part
 * during the battle. ReadFromJson checks the data, Init merges it into the enemy side and starts
 * the clocks, and Update, which needs Init first, steers one unit, shows the opponent's lines and
 * casts its items. Direct control shares three things between calls: the enemy team's
 * `unitSelected`, the life number noted when it was picked, and the time of the next pick.
 */
#include "tournament/Personality.h"

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/data/JsonReader.h"
#include "units/Spell.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>

// The direct control of an opponent mirrors a player's: it holds one unit at a time (the enemy team's
// `unitSelected`), which gets the controlled unit's speed, attack speed and regeneration, and the unit
// AIs play it more sharply when the opponent is a pro. The opponent picks a fighter near the front
// every 0.5 to 1.5 times its skill's interval; while a barricade stands (passive mode) it drives a
// miner instead, unless its skill is LIMITED, and a change of mode can bring the next pick forward.

const std::array<engine::EnumName<Personality::Type>, Personality::TYPE_COUNT> Personality::TYPE_NAMES = {{
    {Type::FILLER, "FILLER"},
    {Type::PLAYER, "PLAYER"},
    {Type::GRANDMA, "GRANDMA"},
    {Type::CHEERLEADER, "CHEERLEADER"},
    {Type::FOOTBALLER, "FOOTBALLER"},
    {Type::CLIMBER, "CLIMBER"},
    {Type::BIKER, "BIKER"},
    {Type::GOTH, "GOTH"},
    {Type::BRO, "BRO"},
    {Type::SKATER, "SKATER"},
    {Type::NERD, "NERD"},
    {Type::GAMER, "GAMER"},
    {Type::WILDFEN, "WILDFEN"},
    {Type::PRO, "PRO"},
    {Type::FILLER1, "FILLER1"},
    {Type::FILLER2, "FILLER2"},
    {Type::FILLER3, "FILLER3"},
    {Type::FILLER4, "FILLER4"},
    {Type::FILLER5, "FILLER5"},
    {Type::FILLER6, "FILLER6"},
    {Type::FILLER7, "FILLER7"},
    {Type::FILLER8, "FILLER8"},
    {Type::FILLER9, "FILLER9"},
    {Type::FILLER10, "FILLER10"},
    {Type::FILLER11, "FILLER11"},
    {Type::FILLER12, "FILLER12"},
    {Type::FILLER13, "FILLER13"},
    {Type::FILLER14, "FILLER14"},
    {Type::FILLER15, "FILLER15"},
    {Type::FILLER16, "FILLER16"},
    {Type::FILLER17, "FILLER17"},
    {Type::FILLER18, "FILLER18"},
}};

// The spellings accepted for "tier" in the JSON; the array length is fixed, so a new tier needs it
// raised too.
const std::array<engine::EnumName<Personality::Tier>, 3> Personality::TIER_NAMES = {{
    {Tier::BOTTOM, "BOTTOM"},
    {Tier::MID, "MID"},
    {Tier::TOP, "TOP"},
}};

const std::array<engine::EnumName<Personality::UserControlSkill>, 3> Personality::SKILL_NAMES = {{
    {UserControlSkill::LIMITED, "LIMITED"},
    {UserControlSkill::USES_IT_BUT_NOT_WELL, "USES_IT_BUT_NOT_WELL"},
    {UserControlSkill::PRO, "PRO"},
}};

namespace
{
// The one clock of this code: cast waits and pick times are both measured on it, so they can be
// compared with each other.
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

// A unit without positive maximum health counts as 0, which avoids dividing by zero.
float HealthFraction(const Unit& unit)
{
    return unit.maxHealth > 0.f ? unit.health / unit.maxHealth : 0.f;
}
} // namespace

// ---- names

std::string_view Personality::TypeName(Type type)
{
    return engine::NameOfEnum(std::span<const engine::EnumName<Type>>(TYPE_NAMES), type);
}

// Turns the table's spelling into a capitalised one: "GRANDMA" gives "Grandma" and "FILLER1" gives
// "Filler1". It is also the default display name in ReadFromJson.
std::string Personality::PictureName(Type type)
{
    std::string name(TypeName(type));
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(name[i]))
                                           : std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

Personality::Type Personality::TypeFromName(std::string_view typeName)
{
    // The lookup's return value is not tested: FILLER is the result unless the lookup writes
    // another type.
    Type type = Type::FILLER;
    engine::EnumFromName(std::span<const engine::EnumName<Type>>(TYPE_NAMES), typeName, type);
    return type;
}

bool Personality::IsFiller(Type type)
{
    // Goes by the spelling in TYPE_NAMES, so FILLER and the numbered ones all match, and a new
    // type whose name starts this way would count as a filler too.
    return TypeName(type).starts_with("FILLER");
}

// ---- reading

bool Personality::ReadFromJson(const engine::Json& document, std::string_view fileName, Personality& result,
                               std::vector<std::string>& errors)
{
    engine::JsonReader reader(document, fileName);
    // Everything is gathered in a local object and moved to `result` only when the reader has no
    // errors. A rejected document leaves `result` as it was, and the checks go on after a bad
    // value so that one pass reports as many errors as it can.
    Personality p;
    p.type = reader.RequireEnum("type", std::span(TYPE_NAMES));
    p.userControlSkill = reader.Enum("userControlSkill", std::span(SKILL_NAMES), p.userControlSkill);
    p.tier = reader.RequireEnum("tier", std::span(TIER_NAMES));
    p.rating = reader.Float("rating", 0.f);
    // Needs `type` to be read already, since a missing name falls back to the type's picture name.
    p.name = reader.String("name", PictureName(p.type));
    p.description = reader.String("description", "");
    p.statue = reader.String("statue", "");
    if (!p.statue.empty())
    {
        std::string reason;
        // The path's form is checked before the file is looked for, so a malformed path gives its
        // own reason and is not used for a lookup.
        if (!engine::Assets::IsValidPath(p.statue, &reason))
            reader.AddError("statue", fmt::format("'{}' is not a valid asset path: {}", p.statue, reason));
        else if (!engine::Assets::Exists(p.statue + ".json"))
            reader.AddError("statue", fmt::format("no statue template '{}'", p.statue));
    }
    p.statueHealth = reader.Int("statueHealth", 0);
    p.startingGold = reader.Int("startingGold", 0);
    if (p.statueHealth < 0)
        reader.AddError("statueHealth", "expected the health added to the statue, >= 0");
    if (p.startingGold < 0)
        reader.AddError("startingGold", "expected the gold added to the start, >= 0");
    p.aiAttackMilitaryPopulationTarget = reader.Int("aiAttackMilitaryPopulationTarget", 0);
    if (p.aiAttackMilitaryPopulationTarget < 0 ||
        p.aiAttackMilitaryPopulationTarget > GameUI::POPULATION_LIMIT)
        reader.AddError("aiAttackMilitaryPopulationTarget",
                        fmt::format("expected a population from 0 to {}", GameUI::POPULATION_LIMIT));
    p.startingUnits = ReadUnitTypes(reader, "startingUnits", true);
    p.customUnits = ReadUnitOverrides(reader, "customUnits");
    p.buildTargets = ReadBuildTargets(reader, "buildTargets");
    for (const AiBuildTarget& target : p.buildTargets)
        if (target.numberOfUnit < 0)
            reader.AddError("buildTargets", "expected numbers of units >= 0");
    for (engine::JsonReader& entry : reader.Array("spawnGroups"))
        p.spawnGroups.push_back(ReadSpawnGroup(entry, true));
    if (reader.Has("desperationSpawnGroup"))
    {
        engine::JsonReader group = reader.Object("desperationSpawnGroup");
        p.desperationSpawnGroup = ReadSpawnGroup(group, false);
    }
    // The limit covers starting units, desperation group and spawn groups together: 5 starting
    // units, 3 desperate ones and two groups of 4 count as 16.
    std::size_t addedUnits = p.startingUnits.size() + p.desperationSpawnGroup.units.size();
    for (const SpawnGroup& group : p.spawnGroups)
        addedUnits += group.units.size();
    if (addedUnits > static_cast<std::size_t>(MAX_ADDED_UNITS))
        reader.AddError(
            fmt::format("{} units in its starting units and spawn groups; an opponent adds at most {}",
                        addedUnits, MAX_ADDED_UNITS));
    if (p.spawnGroups.size() > static_cast<std::size_t>(MAX_ADDED_SPAWN_GROUPS))
        reader.AddError("spawnGroups", fmt::format("{} spawn groups; an opponent adds at most {}",
                                                   p.spawnGroups.size(), MAX_ADDED_SPAWN_GROUPS));
    p.startOfBattle = reader.StringArray("startOfBattle");
    p.whenUsingGlobalSpells = reader.StringArray("whenUsingGlobalSpells");
    p.aiHasAdvantage = reader.StringArray("aiHasAdvantage");
    p.aiHasJustLostAFairBitOfStatueHealth = reader.StringArray("aiHasJustLostAFairBitOfStatueHealth");
    p.aiWon = reader.StringArray("aiWon");
    p.aiLost = reader.StringArray("aiLost");
    for (engine::JsonReader& entry : reader.Array("specialAbilities"))
    {
        SpecialAbilityConfig ability;
        ability.spell = entry.RequireEnum("spell", std::span(ShopData::ITEM_NAMES));
        if (ability.spell == ShopData::Item::BASIC_LOOT_BOX)
            entry.AddError("spell", "a loot box is not a battle item");
        ability.timeToWaitBetweenCasts = entry.RequireFloat("timeToWaitBetweenCasts");
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // waits.
        if (!(ability.timeToWaitBetweenCasts > 0.f))
            entry.AddError("timeToWaitBetweenCasts", "expected seconds > 0");
        p.specialAbilities.push_back(ability);
    }
    p.smallProfilePicture = reader.String("smallProfilePicture", "");
    p.largeProfilePicture = reader.String("largeProfilePicture", "");
    // Comes after all the keys above have been asked for. Warnings are logged even when the
    // document is then rejected, but do not reject it themselves.
    reader.WarnUnknownKeys();
    for (const std::string& warning : reader.GetWarnings())
        engine::LogWarning(warning);
    if (reader.HasErrors())
    {
        errors.insert(errors.end(), reader.GetErrors().begin(), reader.GetErrors().end());
        return false;
    }
    result = std::move(p);
    return true;
}

// ---- the battle

void Personality::Init(Level& level)
{
    TeamVariables& enemy = level.enemyTeam;
    // Health and gold are added to what the map gives, so calling Init twice on one level would
    // add them twice.
    enemy.statueHealth += statueHealth;
    enemy.startingGold += startingGold;
    // These three replace the map's values, even when the opponent's own are zero or empty.
    enemy.aiAttackMilitaryPopulationTarget = aiAttackMilitaryPopulationTarget;
    enemy.customUnits = customUnits;
    enemy.buildTargets = buildTargets;
    // A battle is built for so many units a side (the pools are reserved from the level): a map already
    // near it keeps the opponent's numbers but not its extra units.
    std::size_t units = enemy.startingUnits.size() + startingUnits.size() +
                        level.desperationSpawnGroup.units.size() + desperationSpawnGroup.units.size();
    for (const SpawnGroup& group : enemy.spawnGroups)
        units += group.units.size();
    for (const SpawnGroup& group : spawnGroups)
        units += group.units.size();
    // All or nothing: if either the units or the number of groups goes over its limit, none of the
    // three lists is extended. The health, gold, targets and overrides set above stay in either
    // case.
    if (units > static_cast<std::size_t>(Level::MAX_UNITS_PER_TEAM) ||
        enemy.spawnGroups.size() + spawnGroups.size() > static_cast<std::size_t>(Level::MAX_SPAWN_GROUPS))
        engine::LogWarning(
            fmt::format("{}: the map with {}'s units would place more than {} units; the opponent "
                        "brings none of its own",
                        level.Object().Name(), name, Level::MAX_UNITS_PER_TEAM));
    else
    {
        enemy.startingUnits.insert(enemy.startingUnits.end(), startingUnits.begin(), startingUnits.end());
        enemy.spawnGroups.insert(enemy.spawnGroups.end(), spawnGroups.begin(), spawnGroups.end());
        std::vector<UnitType>& desperate = level.desperationSpawnGroup.units;
        desperate.insert(desperate.end(), desperationSpawnGroup.units.begin(),
                         desperationSpawnGroup.units.end());
    }

    // No item is cast before its first full wait.
    const float now = Now();
    for (SpecialAbilityConfig& ability : specialAbilities)
        ability.lastCastTime = now;
    // The skill's enum value is the index, so SELECTION_INTERVALS must follow the enumerators'
    // order.
    timeBetweenUnitSelections = SELECTION_INTERVALS[static_cast<std::size_t>(userControlSkill)];
    // Picks gather into the scratch list every few seconds: room for a full army, so they allocate nothing.
    listOfEligableUnits.clear();
    listOfEligableUnits.reserve(GameUI::POPULATION_LIMIT * 2);
}

void Personality::Update()
{
    GameUI* driver = GameUI::instance;
    // Nothing runs while the battle is paused, already won or missing a team, so the code below
    // can use both teams without testing them again.
    if (!driver || GameUI::IsPaused() || driver->winningTeam || !driver->friendlyTeam || !driver->enemyTeam)
        return;
    UpdateUserControl();
    // The opening line waits until no tutorial message is showing. Like the two flags below, this
    // one is set even if the opponent has no such line, so the check is not repeated.
    if (!hasSaidStartOfBattle && !GameUI::Screens().IsTutorialMessageShowing())
    {
        Say(startOfBattle);
        hasSaidStartOfBattle = true;
    }
    const Statue* playerStatue = driver->friendlyTeam->statue;
    // A low player statue brings the boasting line, and the opponent's own low statue brings the
    // other one below. The two flags are separate, so both lines can be said in one battle.
    if (!hasSaidAiWinning && playerStatue && HealthFraction(*playerStatue) < STATUE_LINE_FRACTION)
    {
        Say(aiHasAdvantage);
        hasSaidAiWinning = true;
    }
    const Statue* ownStatue = driver->enemyTeam->statue;
    if (!hasSaidAiLosing && ownStatue && HealthFraction(*ownStatue) < STATUE_LINE_FRACTION)
    {
        Say(aiHasJustLostAFairBitOfStatueHealth);
        hasSaidAiLosing = true;
    }
    CastSpecialAbilities(*driver->enemyTeam);
}

void Personality::CastSpecialAbilities(Team& enemy)
{
    const float now = Now();
    for (SpecialAbilityConfig& ability : specialAbilities)
    {
        // The wait must be exceeded, not just reached: with a wait of 30 and a cast at 100, the
        // item is first considered after 130. An item whose spell is still active is passed over
        // too.
        if (!(now - ability.lastCastTime > ability.timeToWaitBetweenCasts) ||
            enemy.IsSpellActive(ability.spell))
            continue;
        // The item's template judges the moment (a rain only with targets in reach, a heal only when
        // the statue is hurt); the item's own condition (a unit of its kind on the field) comes first.
        const Spell* item = Spell::GetTemplate(ability.spell);
        // A refusal here or by Cast leaves `lastCastTime` alone, so the item is tried again at the
        // next Update instead of after another full wait.
        if (!item || !Spell::MayCast(ability.spell, enemy) || !item->AiShouldCast(enemy))
            continue;
        if (!Spell::Cast(ability.spell, enemy))
            continue;
        // The new wait starts only with a cast that succeeded. The loop then goes on, so several
        // items can be cast in one Update.
        ability.lastCastTime = now;
        Say(whenUsingGlobalSpells);
    }
}

void Personality::Say(std::span<const std::string> sayings)
{
    // Returning early also keeps Range from being asked for an index into an empty list.
    if (sayings.empty())
        return;
    try
    {
        // The line is only a look: its draw must not move the rules' random source.
        const int index = engine::Random::Looks().Range(0, static_cast<int>(sayings.size()));
        // The index is used as drawn, so this relies on Range leaving out its upper bound: three
        // sayings give 0, 1 or 2.
        GameUI::Screens().ShowPersonalityMessage(sayings[static_cast<std::size_t>(index)]);
    }
    catch (const std::exception& e)
    {
        // A line that cannot be shown is logged and dropped, so the battle goes on; callers have
        // no need to catch anything derived from std::exception.
        engine::LogWarning(fmt::format("Personality saying messed up: {}", e.what()));
    }
}

// ---- direct control

void Personality::UpdateUserControl()
{
    GameUI* driver = GameUI::instance;
    if (!driver || !driver->enemyTeam)
        return;
    Team& enemy = *driver->enemyTeam;
    if (Unit* selected = enemy.unitSelected)
    {
        // A pooled unit that died and came back is another unit: the opponent no longer holds it.
        const bool isGone =
            selected->IsDead() || selected->LifeNumber() != selectedLife || selected->team != &enemy;
        // Outside the ATTACK stance a wounded unit is let go: at 30 of 100 health with a threshold
        // of 0.4, 0.3 is below it and the unit is released. In ATTACK it is kept however hurt it
        // is.
        const bool isTooHurt = enemy.stance != Team::Stance::ATTACK &&
                               HealthFraction(*selected) < selected->healthPercentageToSkirmishUntil;
        // Releasing does not touch the timer, so the opponent may hold no unit until the next pick
        // is due.
        if (isGone || isTooHurt)
            enemy.SetUnitSelected(nullptr);
    }
    // Called for its effects: it updates `wasInPassiveMode`, which is read below, and may bring
    // the pick time forward. It must come before the timer test so that a change of mode counts in
    // this same call.
    IsInPassiveMode();
    if (enemy.units.empty())
        return;
    const float now = Now();
    if (!(now > timeOfNextUserControlAction))
        return;
    if (wasInPassiveMode)
    {
        // Returns without setting a new time, so a pick that has fallen due stays due. When the
        // last barricade goes, such an opponent picks a fighter in that same call.
        if (userControlSkill == UserControlSkill::LIMITED)
            return;
        PickAMinerToControl();
    }
    else
        PickAnAttackingUnitToControl();
    // With an interval of 4 and r = 0.25 the next pick is 1 + 2 = 3 seconds away. The time moves
    // on even if no unit was eligible, so a failed pick is not retried at once. The draw affects
    // play and therefore comes from the game's random source, unlike the one in Say.
    const float r = engine::Random::Game().Range(0.f, 1.f);
    timeOfNextUserControlAction = now + timeBetweenUnitSelections * r + 0.5f * timeBetweenUnitSelections;
}

bool Personality::IsInPassiveMode()
{
    const GameUI* driver = GameUI::instance;
    const bool isPassive = driver && !driver->barricades.empty();
    // Acts only when barricades appear or the last one goes. Refreshing on every call would keep
    // drawing random numbers and pulling the pick time forward.
    if (isPassive != wasInPassiveMode)
    {
        RefreshAiTimer();
        wasInPassiveMode = isPassive;
    }
    return false;
}

void Personality::RefreshAiTimer()
{
    const float r = engine::Random::Game().Range(0.f, 1.f);
    // The minimum means a change of mode can only hasten the next pick. With an interval of 4 and
    // r = 0.5 at time 100, the candidate is 101: a pick planned for 105 moves to 101, while one
    // planned for 100.5 stays.
    timeOfNextUserControlAction =
        std::min(Now() + 0.5f * timeBetweenUnitSelections * r, timeOfNextUserControlAction);
}

void Personality::PickAMinerToControl()
{
    GameUI* driver = GameUI::instance;
    if (!driver || !driver->enemyTeam)
        return;
    // The scratch list is shared by both kinds of pick, so it is emptied first; clearing keeps the
    // room reserved in Init.
    listOfEligableUnits.clear();
    for (Unit* unit : driver->enemyTeam->units)
        if (unit->type == UnitType::MINER && !unit->IsDead())
            listOfEligableUnits.push_back(unit);
    SelectFromEligible(*driver->enemyTeam);
}

void Personality::PickAnAttackingUnitToControl()
{
    GameUI* driver = GameUI::instance;
    if (!driver || !driver->enemyTeam)
        return;
    Team& enemy = *driver->enemyTeam;
    listOfEligableUnits.clear();
    // Without a front unit the list stays empty and SelectFromEligible changes nothing.
    if (const Unit* front = enemy.mostForwardUnit)
    {
        const float frontX = front->Position().x;
        // Fighters within the range on either side of the front unit qualify, the front unit
        // itself included if it is a living fighter. Units still walking up from far behind are
        // left out.
        for (Unit* unit : enemy.units)
            if (unit->type != UnitType::MINER && unit->type != UnitType::STATUE && !unit->IsDead() &&
                std::fabs(unit->Position().x - frontX) < ATTACK_PICK_RANGE)
                listOfEligableUnits.push_back(unit);
    }
    SelectFromEligible(enemy);
}

void Personality::SelectFromEligible(Team& enemy)
{
    // With nobody eligible the unit already held stays selected, and no random number is drawn.
    if (listOfEligableUnits.empty())
        return;
    // Each eligible unit has its own place in the list, and the draw can land on the one already
    // held.
    const int index = engine::Random::Game().Range(0, static_cast<int>(listOfEligableUnits.size()));
    Unit* unit = listOfEligableUnits[static_cast<std::size_t>(index)];
    // Noted together with the selection: UpdateUserControl compares it with the unit's current
    // life number and lets the unit go when they differ.
    selectedLife = unit->LifeNumber();
    enemy.SetUnitSelected(unit);
}
