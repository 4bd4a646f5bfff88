// Two armies of 40 from the game's own templates, standing in formation: the cost of both teams'
// steps (lane sorts, the mean military x, the build queue, the castle archers, every controller's
// decision, the periodic formation pass), and of one full formation pass. Reports the allocations
// per iteration (expected 0).

#include "AllocationCounter.h"
#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/data/Assets.h"
#include "platform/physics/Physics2D.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
constexpr int ARMY_SIZE = 40;
constexpr float MIDDLE_Y = (GameUI::BATTLEFIELD_TOP + GameUI::BATTLEFIELD_BOTTOM) / 2.f;

std::string AssetsFolder()
{
    return std::string(TORVANE_BENCH_DIR) + "/../assets";
}

/// A battlefield with both teams at full strength; null when the templates did not load.
GameUI* MakeBattle()
{
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, so every battle is built on a freshly reset loop.
    engine::FrameLoop::Reset();
    engine::FrameLoop::SetDeterministicFrameTime(1.f / 60.f);
    engine::SetLogQuiet(true);
    RegisterBattleBehaviours();
    engine::Assets::SetDataFolder(AssetsFolder());
    engine::GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    AssetCache::Init(false);
    // These two lookups stand for the whole template load. They come before the statues are made
    // because makeStatue uses the created unit at once. The settings changed above stay in force
    // on this return, which is why the callers run TearDown for a null result too.
    if (!Unit::GetUnitData(UnitType::STATUE) || !Unit::GetUnitData(UnitType::RURIDUZUZE))
        return nullptr;

    GameUI* ui = engine::GameObject::Create("GameUI")->AddComponent<GameUI>();
    auto makeObject = [](const char* name, float x)
    {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->GetTransform().SetPosition({x, MIDDLE_Y, 0.f});
        return o;
    };
    // The edges must exist before the teams, whose constructors take them.
    ui->screenEdgeLeft = makeObject("ScreenEdgeLeft", -30.f);
    ui->screenEdgeRight = makeObject("ScreenEdgeRight", 30.f);
    auto makeStatue = [](float x)
    {
        auto* statue = dynamic_cast<Statue*>(Unit::CreateUnit(UnitType::STATUE));
        statue->SetPosition({x, MIDDLE_Y, 0.f});
        statue->SetHealth(2000);
        return statue;
    };
    // The field is mirrored about x = 0: edges at 30, statues at 27 and walls at 24 on either
    // side, so each statue stands between its edge and its wall. The directions 1 and -1 are
    // mirrored likewise.
    ui->friendlyTeam = std::make_unique<Team>(ui->screenEdgeLeft, makeObject("FriendlyWall", -24.f), 1,
                                              makeStatue(-27.f), TeamVariables{});
    ui->enemyTeam = std::make_unique<Team>(ui->screenEdgeRight, makeObject("EnemyWall", 24.f), -1,
                                           makeStatue(27.f), TeamVariables{});
    ui->friendlyTeam->SetEnemy(ui->enemyTeam.get());
    const UnitType mix[] = {UnitType::RURIDUZUZE, UnitType::ARCHER, UnitType::MINER};
    // The remainder deals the kinds out in turn: of 40 units, 14 are of the first kind, 13 are
    // archers and 13 are miners, the same for both teams.
    for (int i = 0; i < ARMY_SIZE; ++i)
    {
        ui->friendlyTeam->BuildUnit(mix[i % 3], true);
        ui->enemyTeam->BuildUnit(mix[i % 3], true);
    }
    ui->friendlyTeam->Attack();
    ui->enemyTeam->Attack();
    // One second of game time at the fixed frame length, so that first-time growth of buffers
    // happens before anything is counted.
    engine::FrameLoop::RunFrames(60); // warm
    return ui;
}

void TearDown()
{
    // Restores the process-wide state MakeBattle changed, so the next benchmark does not inherit
    // the battle, its physics world, the data folder or the quiet log.
    engine::FrameLoop::Reset();
    engine::Physics2D::Reset();
    engine::Assets::SetDataFolder("");
    engine::SetLogQuiet(false);
}

void BM_TeamStepsWithFortyUnitsEach(benchmark::State& state)
{
    GameUI* ui = MakeBattle();
    if (!ui)
    {
        state.SkipWithError("the game's unit templates did not load");
        TearDown();
        return;
    }
    alloc_counter::Start();
    for (auto _ : state)
    {
        // The teams are updated directly and no frame is run, which keeps the rest of the loop out
        // of the measurement.
        ui->friendlyTeam->Update();
        ui->enemyTeam->Update();
    }
    const auto allocations = static_cast<double>(alloc_counter::Stop());
    state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    // Two teams of 40 make 80 items an iteration.
    state.SetItemsProcessed(state.iterations() * 2 * ARMY_SIZE);
    TearDown();
}

void BM_FormationPassOfFortyUnits(benchmark::State& state)
{
    GameUI* ui = MakeBattle();
    if (!ui)
    {
        state.SkipWithError("the game's unit templates did not load");
        TearDown();
        return;
    }
    alloc_counter::Start();
    // One team is enough here, so an iteration counts 40 items.
    for (auto _ : state)
        ui->friendlyTeam->UpdateFormation();
    const auto allocations = static_cast<double>(alloc_counter::Stop());
    state.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * ARMY_SIZE);
    TearDown();
}
} // namespace

BENCHMARK(BM_TeamStepsWithFortyUnitsEach)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormationPassOfFortyUnits)->Unit(benchmark::kMicrosecond);
