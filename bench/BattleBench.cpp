// A whole battle's step with 40 population a side (every kind: miners, swordsmen, archers, spearmen, a
// wizard with its minions, a healer and a giant, all fighting), next
// to a bare Box2D world stepping as many bodies with the same step and solver settings: what the
// game's own work costs on top of the physics. Also reports the heap allocations per step once the
// pools are warm (expected 0) and how much faster than real time the battle runs.

#include "AllocationCounter.h"
#include "battle/AssetCache.h"
#include "battle/BattleSimulation.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "units/Spell.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/data/Assets.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <span>
#include <string>
#include <vector>

namespace
{
constexpr int MEASURED_STEPS = 500;     // 10 s of fighting
constexpr float WARM_UP_SECONDS = 14.f; // the armies march and meet
constexpr int WARM_WINDOWS = 2;         // then fight this many windows before the measured one
constexpr int SPARE_EFFECTS = 40;       // spare copies made ready in every effect pool

std::string SourceFolder()
{
    return std::string(TORVANE_BENCH_DIR);
}

/// The bench skirmish from bench/data over the game's data, warmed until the armies are fighting and
/// the pools have stopped growing.
bool StartSkirmish(BattleSimulation& battle)
{
    engine::SetLogQuiet(true);
    engine::Assets::SetDataFolder(SourceFolder() + "/../assets");
    engine::Assets::SetOverlayFolder(SourceFolder() + "/data");
    BattleSimulationOptions options;
    options.level = "Skirmish40";
    options.seed = 11;
    std::vector<std::string> errors;
    if (!battle.SetUp(options, errors))
        return false;
    for (int i = 0; i < static_cast<int>(WARM_UP_SECONDS / engine::Time::FIXED_STEP_SECONDS); ++i)
        battle.Step();
    // Every effect pool gets spare copies that have been out once (a pool grows to the most copies
    // the battle ever shows at once, arrows lying in the grass and blood of the thickest melee), and
    // windows of the measured length before the measured one fill the unit pools that only grow once
    // the fighting has gone on a while (the wizards' minions lie 25 s after they fall).
    std::vector<engine::GameObject*> spares;
    for (const std::string& name : AssetCache::EffectNames())
        if (engine::ObjectPool* pool = AssetCache::GetEffectPool(name))
            for (int i = 0; i < SPARE_EFFECTS; ++i)
                spares.push_back(pool->Get());
    battle.Step();
    for (engine::GameObject* spare : spares)
        spare->SetActive(false);
    for (int i = 0; i < WARM_WINDOWS * MEASURED_STEPS; ++i)
        battle.Step();
    return true;
}

void EndSkirmish()
{
    engine::Assets::SetOverlayFolder("");
    engine::Assets::SetDataFolder("");
    engine::SetLogQuiet(false);
}

void BM_BattleStepFortyASide(benchmark::State& state)
{
    int bodies = 0;
    {
        BattleSimulation battle;
        if (!StartSkirmish(battle))
        {
            state.SkipWithError("the bench skirmish did not set up");
            EndSkirmish();
            return;
        }
        const GameUI& ui = *battle.Driver();
        const int populationBefore = ui.friendlyTeam->population + ui.enemyTeam->population;
        bodies = engine::Physics2D::World().GetEnabledBodyCount();
        alloc_counter::Start();
        for (auto _ : state)
            battle.Step();
        const auto allocations = static_cast<double>(alloc_counter::Stop());
        state.counters["allocs"] = allocations;
        state.counters["bodies"] = bodies;
        state.counters["population"] = populationBefore;
        state.counters["realtime_x"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * engine::Time::FIXED_STEP_SECONDS,
                               benchmark::Counter::kIsRate);
    }
    EndSkirmish();
}
BENCHMARK(BM_BattleStepFortyASide)->Iterations(MEASURED_STEPS)->Unit(benchmark::kMicrosecond);

/// The same number of bodies as the skirmish (each a solid box and a trigger box, like a unit),
/// drifting and bumping in the battlefield's depth band, stepped by Box2D alone.
void BM_BareBox2DStepSameBodies(benchmark::State& state)
{
    int bodyCount = 0;
    {
        BattleSimulation battle;
        if (!StartSkirmish(battle))
        {
            state.SkipWithError("the bench skirmish did not set up");
            EndSkirmish();
            return;
        }
        bodyCount = engine::Physics2D::World().GetEnabledBodyCount();
    }
    EndSkirmish();

    const engine::PhysicsWorldDef def = engine::DefaultPhysicsWorldDef();
    b2World world(b2Vec2(0.f, 0.f));
    engine::Random random(5);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < bodyCount; ++i)
    {
        // Like a unit: a solid box on its feet (10 kg) and a hit box that only arrows touch, the two
        // armies starting on either side of the middle and pushed into each other.
        const float side = i % 2 == 0 ? -1.f : 1.f;
        b2BodyDef bodyDef;
        bodyDef.type = b2_dynamicBody;
        bodyDef.fixedRotation = true;
        bodyDef.linearDamping = 2.f;
        bodyDef.position.Set(side * random.Range(2.f, 12.f),
                             random.Range(GameUI::BATTLEFIELD_BOTTOM, GameUI::BATTLEFIELD_TOP));
        b2Body* body = world.CreateBody(&bodyDef);
        b2PolygonShape box;
        box.SetAsBox(0.4f, 0.95f, b2Vec2(0.f, 0.95f), 0.f);
        body->CreateFixture(&box, 10.f / (0.8f * 1.9f));
        b2FixtureDef hit;
        hit.shape = &box;
        hit.isSensor = true;
        hit.filter.categoryBits = 2;
        hit.filter.maskBits = 4;
        body->CreateFixture(&hit);
        bodies.push_back(body);
    }
    int stepIndex = 0;
    for (auto _ : state)
    {
        // Units push toward the enemy: alternate pushes keep the crowd moving into each other.
        const float push = (stepIndex++ / 100) % 2 == 0 ? 40.f : -40.f;
        for (std::size_t i = 0; i < bodies.size(); ++i)
            bodies[i]->ApplyForceToCenter(b2Vec2(i % 2 == 0 ? push : -push, 0.f), true);
        world.Step(engine::Time::FIXED_STEP_SECONDS, def.velocityIterations, def.positionIterations);
    }
    state.counters["bodies"] = bodyCount;
}
BENCHMARK(BM_BareBox2DStepSameBodies)->Iterations(MEASURED_STEPS)->Unit(benchmark::kMicrosecond);

/// The skirmish with every battle item cast for both sides: the summons once while it warms, and the
/// lasting items (Gold Rush, Rage, Dudidari Rain, Madness, Statue Turret) running through the measured
/// steps. A first round of the lasting items fills their pools (the rain's arrows lie a while).
void BM_BattleStepFortyASideWithItems(benchmark::State& state)
{
    using Item = ShopData::Item;
    constexpr Item LASTING[] = {Item::MINER_GOLD_RUSH, Item::RURIDUZUZE_RAGE, Item::DUDIDARI_RAIN,
                                Item::ZOVUVAZI_MADNESS, Item::STATUE_TURRET};
    constexpr Item SUMMONS[] = {Item::SPAWN_ZEZAZ, Item::GOLDEN_ZOVUVAZI, Item::THE_ELITE, Item::THE_ANCIENT_GIANT};
    {
        BattleSimulation battle;
        if (!StartSkirmish(battle))
        {
            state.SkipWithError("the bench skirmish did not set up");
            EndSkirmish();
            return;
        }
        const GameUI& ui = *battle.Driver();
        auto cast = [&ui](std::span<const Item> items)
        {
            for (Team* team : {ui.friendlyTeam.get(), ui.enemyTeam.get()})
                for (Item item : items)
                    Spell::Cast(item, *team);
        };
        auto run = [&battle](float seconds)
        {
            for (int i = 0; i < static_cast<int>(seconds / engine::Time::FIXED_STEP_SECONDS); ++i)
                battle.Step();
        };
        cast(SUMMONS);
        cast(LASTING);
        run(16.f);
        cast(LASTING);
        run(2.f);
        alloc_counter::Start();
        for (auto _ : state)
            battle.Step();
        state.counters["allocs"] = static_cast<double>(alloc_counter::Stop());
        int running = 0;
        for (Item item : LASTING)
            running += ui.friendlyTeam->IsSpellActive(item) + ui.enemyTeam->IsSpellActive(item);
        state.counters["itemsRunning"] = running;
    }
    EndSkirmish();
}
BENCHMARK(BM_BattleStepFortyASideWithItems)->Iterations(MEASURED_STEPS)->Unit(benchmark::kMicrosecond);

} // namespace
