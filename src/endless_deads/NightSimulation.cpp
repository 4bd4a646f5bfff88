/*
 * Carries a simulated night into and out of the game's own run state. `Read` or `Starting` yields
 * an army, and `PrepareNight` writes it with the night's index into the static fields of
 * `EndlessDeadsData`, from which the battle is then played. `ReportNight` gathers the result from
 * the driver, the director and those same statics, so it tells the state at the moment of the
 * call.
 */
#include "endless_deads/NightSimulation.h"

#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "endless_deads/EndlessDeads.h"
#include "endless_deads/EndlessDeadsData.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/data/PreferenceStore.h"

#include <fmt/format.h>

#include <cmath>
#include <span>

NightArmy NightArmy::Starting()
{
    NightArmy army;
    for (const EndlessDeads::StartingPlace& place : EndlessDeads::STARTING_ARMY)
        army.units.push_back(place.type);
    army.healthLoss.assign(army.units.size(), 0.f);
    return army;
}

bool NightArmy::Read(const engine::Json& document, std::string_view fileName, NightArmy& army,
                     std::vector<std::string>& errors)
{
    engine::JsonReader r(document, fileName);
    // Everything is collected in `read` and moved to `army` only when no error was recorded, so a
    // failed call leaves the caller's army as it was.
    NightArmy read;
    const std::vector<std::string> names = r.StringArray("units");
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        UnitType kind{};
        if (!engine::EnumFromName<UnitType>(UNIT_TYPE_NAMES, names[i], kind))
            r.AddError("units", fmt::format("element {}: '{}' is not a unit kind", i, names[i]));
        else if (kind == UnitType::STATUE || kind == UnitType::BARRICADE || kind == UnitType::MINION)
            r.AddError("units",
                       fmt::format("element {}: a {} is not carried from night to night", i, names[i]));
        else
            read.units.push_back(kind);
    }
    read.healthLoss = r.FloatArray("healthLoss");
    // The size is compared with the names, not with the kinds accepted, so a misspelt unit does
    // not raise a second error here: 3 names with 1 rejected still expect 3 losses.
    if (read.healthLoss.empty())
        read.healthLoss.assign(read.units.size(), 0.f);
    else if (read.healthLoss.size() != names.size())
        r.AddError("healthLoss", fmt::format("expected {} health losses, one per unit, got {}", names.size(),
                                             read.healthLoss.size()));
    // The negated test also catches NaN, which fails every ordered comparison. One message does
    // for the whole list.
    for (float loss : read.healthLoss)
        if (!(loss >= 0.f) || !std::isfinite(loss))
        {
            r.AddError("healthLoss", "expected health losses >= 0");
            break;
        }
    read.gold = r.Int("gold", read.gold);
    read.statueHealthLost = r.Float("statueHealthLost", read.statueHealthLost);
    if (read.gold < 0)
        r.AddError("gold", "expected gold >= 0");
    if (!(read.statueHealthLost >= 0.f))
        r.AddError("statueHealthLost", "expected a health loss >= 0");
    r.WarnUnknownKeys();
    if (r.HasErrors())
    {
        errors.insert(errors.end(), r.GetErrors().begin(), r.GetErrors().end());
        return false;
    }
    army = std::move(read);
    return true;
}

void PrepareNight(const NightOptions& options)
{
    EndlessDeadsData::SwitchToEndlessDeadsMode();
    // Lives until the function returns, by the early return too, so the writes below all happen
    // within its lifetime.
    EndlessDeadsData::SaveTogether commit;
    if (options.night >= 0)
        EndlessDeadsData::_currentDay = options.night;
    // Night 0 or -1 without an army keeps the units, gold and damage the run already has. Night 3
    // without an army gets the starting one; night -1 with an army replaces the army but leaves
    // the day alone.
    if (options.night <= 0 && !options.hasArmy)
        return;
    const NightArmy army = options.hasArmy ? options.army : NightArmy::Starting();
    EndlessDeadsData::_units = EndlessDeadsData::Units{army.units, army.healthLoss};
    EndlessDeadsData::_gold = army.gold;
    EndlessDeadsData::_statueHealthLost = army.statueHealthLost;
}

namespace
{
engine::Json ByKind(const std::array<int, UNIT_TYPE_COUNT>& counts)
{
    engine::Json object = engine::Json::Object();
    for (const auto& kind : UNIT_TYPE_NAMES)
        if (const int count = counts[static_cast<std::size_t>(kind.value)]; count > 0)
            object.Set(kind.name, count);
    return object;
}
} // namespace

NightReport ReportNight(const GameUI& driver)
{
    NightReport report;
    // The null test comes first: with no winner and no friendly team the two pointers would
    // compare equal and count as survival.
    if (driver.winningTeam && driver.winningTeam == driver.friendlyTeam.get())
        report.outcome = "survived";
    else if (driver.winningTeam)
        report.outcome = "fallen";
    if (const EndlessDeads* director = EndlessDeads::instance)
    {
        report.night = director->currentDay;
        report.zombiesSpawned = director->SpawnedByKind();
    }
    report.zombiesKilled = EndlessDeadsData::nightKillsByKind;
    // The statue is skipped here because its health is reported on its own below.
    if (driver.friendlyTeam)
        for (const Unit* unit : driver.friendlyTeam->units)
            if (!unit->IsDead() && unit->type != UnitType::STATUE)
                ++report.survivors[static_cast<std::size_t>(unit->type)];
    if (const Statue* statue = driver.friendlyStatue)
    {
        report.statueHealth = std::max(0.f, statue->health);
        report.statueMaxHealth = statue->maxHealth;
    }
    return report;
}

engine::Json NightReport::ToJson() const
{
    engine::Json json = engine::Json::Object();
    json.Set("night", night);
    json.Set("outcome", outcome);
    json.Set("zombiesSpawned", ByKind(zombiesSpawned));
    json.Set("zombiesKilled", ByKind(zombiesKilled));
    json.Set("survivors", ByKind(survivors));
    json.Set("statueHealth", statueHealth);
    json.Set("statueMaxHealth", statueMaxHealth);
    return json;
}
