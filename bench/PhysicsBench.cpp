// Physics step cost on a busy field: 200 units pushed by forces against drag, 50 arrows with trigger
// boxes hitting them and being relaunched. Reports steps per second and heap allocations per step
// (operator new and Box2D's own allocator; both should be 0 once warm).

#include "AllocationCounter.h"
#include "PhysicsStressScene.h"

#include <benchmark/benchmark.h>

static void BM_PhysicsBusyBattleStep(benchmark::State& state)
{
    const int unitCount = static_cast<int>(state.range(0));
    const int arrowCount = static_cast<int>(state.range(1));
    engine::PhysicsStressScene scene(unitCount, arrowCount, 1234u);
    for (int i = 0; i < 400; ++i)
        scene.Step();

    const int hitsBefore = scene.GetHitCount();
    alloc_counter::Start();
    for (auto _ : state)
        scene.Step();
    const std::size_t allocations = alloc_counter::Stop(); // operator new and Box2D's allocator

    const double steps = static_cast<double>(state.iterations());
    state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
    state.counters["allocs"] = static_cast<double>(allocations) / steps;
    state.counters["hits_per_step"] = static_cast<double>(scene.GetHitCount() - hitsBefore) / steps;
    state.counters["bodies"] = scene.GetWorld().GetBodyCount();
}
BENCHMARK(BM_PhysicsBusyBattleStep)->Args({200, 50})->Args({50, 10});
