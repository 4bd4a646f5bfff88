// A late Zaruduz Urizu night with 200 of the dead on the field against a full army: the whole step
// (frame, units, zombie and soldier controllers, the director, physics), with the heap allocations
// per step once the pools are warm (expected 0) and how much faster than real time the night runs.
//
// The night is rehearsed first: 200 zombies fight the army for a while (every pool grows to what such
// a fight needs, effects included), then the field is cleared, the army made whole again and 200 fresh
// zombies sent; the measured steps are the second fight, once it has been going a few seconds.

#include "AllocationCounter.h"
#include "battle/AssetCache.h"
#include "battle/BattleSimulation.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "endless_deads/EndlessDeads.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/physics/Physics2D.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int MEASURED_STEPS = 500; // 10 s of the night
constexpr int ZOMBIES = 200;
constexpr int NIGHT = 16; // the dead at 3.375 times their strength
constexpr int SPARE_EFFECTS = 40;
constexpr int SPARE_MINIONS = 16;

struct Share
{
    UnitType type;
    int count;
};
// The mix of a late night (the eight kinds and the Zad), 200 in all.
constexpr Share HORDE[] = {
    {UnitType::ZOMBIE, 108},        {UnitType::ZOMBIE_RISER, 25},      {UnitType::ZOMBIE_RISER_CRAWLER, 20},
    {UnitType::ZOMBIE_THROWER, 16}, {UnitType::ZOMBIE_RUNNER, 20},     {UnitType::ZOMBIE_TANK, 7},
    {UnitType::ZOMBIE_LEADER, 2},   {UnitType::ZOMBIE_TANK_LEADER, 1}, {UnitType::ZOMBIE_ZAD, 1},
};
// A full army of 40 population.
constexpr Share ARMY[] = {
    {UnitType::MINER, 4},      {UnitType::ZOVUVAZI, 6}, {UnitType::ARCHER, 8},
    {UnitType::RURIDUZUZE, 6}, {UnitType::ZAVAZEZO, 1}, {UnitType::ZEZAZ, 2},
};

std::string SourceFolder()
{
    return std::string(TORVANE_BENCH_DIR);
}

void SendTheDead(EndlessDeads& director, const GameUI& ui)
{
    engine::Random placing(3);
    for (const Share& share : HORDE)
        for (int i = 0; i < share.count; ++i)
        {
            Unit* zombie = share.type == UnitType::ZOMBIE_RISER ? director.RiserSpawn(false)
                                                                : director.SpawnUnit(share.type);
            if (!zombie || share.type == UnitType::ZOMBIE_RISER)
                continue;
            const float x = ui.FieldRightX() - placing.Range(2.f, 30.f);
            zombie->SetPosition({x, placing.Range(GameUI::BATTLEFIELD_BOTTOM, GameUI::BATTLEFIELD_TOP), 0.f});
        }
}

void MakeTheArmyWhole(Team& army)
{
    for (const Share& share : ARMY)
        for (int i = army.NumberOfUnitsOfType(share.type); i < share.count; ++i)
            army.BuildUnit(share.type, true);
}

void ClearTheDead(Team& dead)
{
    while (!dead.units.empty())
        dead.units.back()->RemoveWithoutKilling();
}

bool StartNight(BattleSimulation& battle)
{
    engine::SetLogQuiet(true);
    engine::Assets::SetDataFolder(SourceFolder() + "/../assets");
    BattleSimulationOptions options;
    NightOptions night;
    night.night = NIGHT;
    night.hasArmy = true;
    night.army.gold = 0;
    options.night = night;
    options.seed = 21;
    options.isFriendlyAi = false;
    std::vector<std::string> errors;
    if (!battle.SetUp(options, errors))
        return false;
    battle.Step(); // the director's first step
    battle.Step(); // and its wave, scheduled
    GameUI& ui = *battle.Driver();
    EndlessDeads* director = EndlessDeads::instance;
    if (!director || !ui.friendlyStatue)
        return false;
    // The night's own wave is left out: the bench sends the dead itself. The statue stands it all.
    engine::Routines::StopOwnedBy(&director->Object());
    ui.friendlyStatue->maxHealth = ui.friendlyStatue->health = 1.0e9f;
    // the rehearsal
    MakeTheArmyWhole(*ui.friendlyTeam);
    SendTheDead(*director, ui);
    for (int i = 0; i < 1500; ++i)
        battle.Step();
    std::vector<engine::GameObject*> spares;
    for (const std::string& name : AssetCache::EffectNames())
        if (engine::ObjectPool* pool = AssetCache::GetEffectPool(name))
            for (int i = 0; i < SPARE_EFFECTS; ++i)
                spares.push_back(pool->Get());
    battle.Step();
    for (engine::GameObject* spare : spares)
        spare->SetActive(false);
    // The mage's minions lie 25 s after they fall: their pool has copies to spare that have lived once.
    std::vector<Unit*> minions;
    for (int i = 0; i < SPARE_MINIONS; ++i)
        minions.push_back(ui.friendlyTeam->BuildUnit(UnitType::MINION, true));
    for (Unit* minion : minions)
        minion->RemoveWithoutKilling();
    // the night measured
    ClearTheDead(*ui.enemyTeam);
    MakeTheArmyWhole(*ui.friendlyTeam);
    SendTheDead(*director, ui);
    for (int i = 0; i < 300; ++i)
        battle.Step();
    return true;
}

void BM_NightStepTwoHundredDead(benchmark::State& state)
{
    {
        BattleSimulation battle;
        if (!StartNight(battle))
        {
            state.SkipWithError("the bench night did not set up");
            engine::Assets::SetDataFolder("");
            engine::SetLogQuiet(false);
            return;
        }
        const GameUI& ui = *battle.Driver();
        const int deadBefore = ui.enemyTeam->population;
        const int armyBefore = ui.friendlyTeam->population;
        alloc_counter::Start();
        for (auto _ : state)
            battle.Step();
        state.counters["allocs"] = static_cast<double>(alloc_counter::Stop());
        state.counters["dead"] = deadBefore;
        state.counters["dead_after"] = ui.enemyTeam->population;
        state.counters["army"] = armyBefore;
        state.counters["bodies"] = engine::Physics2D::World().GetEnabledBodyCount();
        state.counters["realtime_x"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * engine::Time::FIXED_STEP_SECONDS,
                               benchmark::Counter::kIsRate);
    }
    engine::Assets::SetDataFolder("");
    engine::SetLogQuiet(false);
}
BENCHMARK(BM_NightStepTwoHundredDead)->Iterations(MEASURED_STEPS)->Unit(benchmark::kMicrosecond);

} // namespace
