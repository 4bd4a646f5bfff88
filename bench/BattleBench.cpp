// A whole battle's step with 40 population a side (every kind: miners, swordsmen, archers, spearmen, a
// wizard with its minions, a healer and a giant, all fighting), next to two baselines made of the
// battle's own bodies: Box2D alone stepping them (what the physics would cost if they were all still
// Box2D's), and our physics floor stepping them (what the battle's physics costs at least). Also
// reports the heap allocations per step once the pools are warm (expected 0) and how much faster
// than real time the battle runs.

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
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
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

/// One body of the battle as it stands when the measurement starts: what a bare physics world needs
/// to stand in for it.
struct BodyCopy
{
    engine::BodyType type;
    engine::Vec2 position;
    engine::Vec2 velocity;
    float drag;
    float gravityScale;
    float mass;
    bool isBullet;
    struct Box
    {
        engine::Vec2 halfSize;
        engine::Vec2 offset;
        bool isTrigger;
        std::uint16_t categoryBits;
        std::uint16_t maskBits;
    };
    std::vector<Box> boxes; // the shapes switched on (a unit's own box is off: units pass through)
};

/// Every enabled body of the warmed skirmish with its enabled shapes, in creation order.
std::vector<BodyCopy> CopyTheBattlesBodies()
{
    std::vector<BodyCopy> copies;
    BattleSimulation battle;
    if (!StartSkirmish(battle))
        return copies;
    std::vector<const engine::PhysicsBody*> seen;
    for (const auto& object : engine::World::Objects())
    {
        if (!object->IsActiveInHierarchy())
            continue;
        const engine::PhysicsBody* body = nullptr;
        if (const auto* rb = object->GetComponent<engine::Rigidbody2D>())
            body = rb->Body();
        else if (const auto* box = object->GetComponent<engine::BoxCollider2D>(); box && box->Shape())
            body = &box->Shape()->GetBody();
        if (!body || !body->IsEnabled() || std::find(seen.begin(), seen.end(), body) != seen.end())
            continue;
        seen.push_back(body);
        BodyCopy copy{body->GetType(), body->GetPosition(), body->GetVelocity(), body->GetLinearDrag(),
                      body->GetGravityScale(), body->GetMass(), body->IsBullet(), {}};
        for (int i = 0; i < body->GetShapeCount(); ++i)
        {
            const engine::PhysicsShape& shape = body->GetShape(i);
            if (shape.IsEnabled())
                copy.boxes.push_back({shape.GetHalfSize(), shape.GetOffset(), shape.IsTrigger(),
                                      shape.GetCategoryBits(), shape.GetMaskBits()});
        }
        copies.push_back(std::move(copy));
    }
    EndSkirmish();
    return copies;
}

/// The force that keeps a body at its speed against its drag, turned around every 2 s, so the crowd
/// keeps moving about where it stood (units running to and fro, as in the fight).
engine::Vec2 SustainingForce(const BodyCopy& body, int step)
{
    const float sign = (step / 100) % 2 == 0 ? 1.f : -1.f;
    const float k = sign * body.mass * body.drag;
    return {k * body.velocity.x, k * body.velocity.y};
}

/// Counts contact begins and ends, as the adapter's bridge records them.
struct ContactCounter final : b2ContactListener
{
    int events = 0;
    void BeginContact(b2Contact*) override { ++events; }
    void EndContact(b2Contact*) override { ++events; }
};

/// Box2D alone stepping the skirmish's own bodies: the same kinds, places, speeds, drags, masses and
/// gravity, each enabled shape as a fixture with its own filter, the triggers as sensors (so, as in
/// the battle, no solid contact anywhere), kept moving by the force that holds their speed. What
/// the battle's physics would cost if every body were still Box2D's.
void BM_BareBox2DStepSameBodies(benchmark::State& state)
{
    const std::vector<BodyCopy> copies = CopyTheBattlesBodies();
    if (copies.empty())
    {
        state.SkipWithError("the bench skirmish did not set up");
        return;
    }
    const engine::PhysicsWorldDef def = engine::DefaultPhysicsWorldDef();
    b2World world(b2Vec2(def.gravity.x, def.gravity.y));
    ContactCounter counter;
    world.SetContactListener(&counter);
    std::vector<b2Body*> bodies;
    int shapes = 0;
    for (const BodyCopy& copy : copies)
    {
        b2BodyDef bodyDef;
        bodyDef.type = copy.type == engine::BodyType::STATIC      ? b2_staticBody
                       : copy.type == engine::BodyType::KINEMATIC ? b2_kinematicBody
                                                                  : b2_dynamicBody;
        bodyDef.position.Set(copy.position.x, copy.position.y);
        bodyDef.linearVelocity.Set(copy.velocity.x, copy.velocity.y);
        bodyDef.linearDamping = copy.drag;
        bodyDef.gravityScale = copy.gravityScale;
        bodyDef.fixedRotation = true;
        bodyDef.bullet = copy.isBullet;
        b2Body* body = world.CreateBody(&bodyDef);
        for (const BodyCopy::Box& box : copy.boxes)
        {
            b2PolygonShape polygon;
            polygon.SetAsBox(box.halfSize.x, box.halfSize.y, b2Vec2(box.offset.x, box.offset.y), 0.f);
            b2FixtureDef fixture;
            fixture.shape = &polygon;
            fixture.density = 1.f;
            fixture.isSensor = box.isTrigger;
            fixture.filter.categoryBits = box.categoryBits;
            fixture.filter.maskBits = box.maskBits;
            body->CreateFixture(&fixture);
            ++shapes;
        }
        if (copy.type == engine::BodyType::DYNAMIC && copy.mass > 0.f)
        {
            b2MassData mass;
            body->GetMassData(&mass);
            mass.mass = copy.mass;
            body->SetMassData(&mass);
        }
        bodies.push_back(body);
    }
    int step = 0;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (copies[i].type == engine::BodyType::DYNAMIC)
            {
                const engine::Vec2 f = SustainingForce(copies[i], step);
                bodies[i]->ApplyForceToCenter(b2Vec2(f.x, f.y), true);
            }
        world.Step(engine::Time::FIXED_STEP_SECONDS, def.velocityIterations, def.positionIterations);
        ++step;
    }
    state.counters["bodies"] = static_cast<double>(bodies.size());
    state.counters["shapes"] = shapes;
    state.counters["contacts"] = world.GetContactCount();
    state.counters["events"] = counter.events;
}
BENCHMARK(BM_BareBox2DStepSameBodies)->Iterations(MEASURED_STEPS)->Unit(benchmark::kMicrosecond);

/// The physics floor the battle stands on: the same bodies and shapes in our own world, none of them
/// with contact response (as every battle body is), the same forces, contacts found and delivered to
/// a listener. The battle's physics step costs at least this.
void BM_PhysicsFloorStepSameBodies(benchmark::State& state)
{
    const std::vector<BodyCopy> copies = CopyTheBattlesBodies();
    if (copies.empty())
    {
        state.SkipWithError("the bench skirmish did not set up");
        return;
    }
    struct Listener final : engine::ContactListener
    {
        int events = 0;
        void OnTriggerEnter(engine::PhysicsShape&, engine::PhysicsShape&) override { ++events; }
        void OnTriggerExit(engine::PhysicsShape&, engine::PhysicsShape&) override { ++events; }
    } listener;
    engine::PhysicsWorldDef def = engine::DefaultPhysicsWorldDef();
    def.contactCapacity = 1024;
    engine::PhysicsWorld world(def);
    std::vector<engine::PhysicsBody*> bodies;
    for (const BodyCopy& copy : copies)
    {
        engine::BodyDef bodyDef = engine::DefaultBodyDef();
        bodyDef.type = copy.type;
        bodyDef.position = copy.position;
        bodyDef.velocity = copy.velocity;
        bodyDef.linearDrag = copy.drag;
        bodyDef.gravityScale = copy.gravityScale;
        bodyDef.isRotationFixed = true;
        bodyDef.isBullet = copy.isBullet;
        bodyDef.hasContactResponse = copy.type == engine::BodyType::STATIC; // the screen edges stay Box2D's
        engine::PhysicsBody* body = world.CreateBody(bodyDef);
        for (const BodyCopy::Box& box : copy.boxes)
        {
            engine::BoxShapeDef shape = engine::DefaultBoxShapeDef();
            shape.halfWidth = box.halfSize.x;
            shape.halfHeight = box.halfSize.y;
            shape.offset = box.offset;
            shape.isTrigger = box.isTrigger;
            shape.categoryBits = box.categoryBits;
            shape.maskBits = box.maskBits;
            body->AddBoxShape(shape);
        }
        if (copy.type == engine::BodyType::DYNAMIC && copy.mass > 0.f)
            body->SetMass(copy.mass);
        body->SetContactListener(&listener);
        bodies.push_back(body);
    }
    world.Step(engine::Time::FIXED_STEP_SECONDS); // the first step meets the shapes' filter classes
    alloc_counter::Start();
    int step = 0;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (copies[i].type == engine::BodyType::DYNAMIC)
                bodies[i]->AddForce(SustainingForce(copies[i], step));
        world.Step(engine::Time::FIXED_STEP_SECONDS);
        ++step;
    }
    state.counters["allocs"] = static_cast<double>(alloc_counter::Stop());
    state.counters["bodies"] = static_cast<double>(bodies.size());
    state.counters["contacts"] = world.GetTouchingContactCount();
    state.counters["events"] = listener.events / 2; // each begin and end is heard by both bodies
}
BENCHMARK(BM_PhysicsFloorStepSameBodies)->Iterations(MEASURED_STEPS)->Unit(benchmark::kMicrosecond);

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
