#include "AllocationCounter.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace
{
class Mover final : public BehaviourOf<Mover>
{
public:
    void FixedUpdate() override
    {
        Vec3 p = ObjectTransform().LocalPosition();
        p.x += 0.01f;
        ObjectTransform().SetLocalPosition(p);
    }
    void Update() override { ++frames; }
    int frames = 0;
};
} // namespace

// One frame of the loop with `range(0)` objects that move every physics step, some scheduled
// calls and a pool of effects, as in a busy battle. Reports heap allocations per frame.
static void BM_FrameLoop(benchmark::State& state)
{
    FrameLoop::Reset();
    FrameLoop::SetDeterministicFrameTime(1.f / 60.f);
    GameObject* prefab = GameObject::CreateTemplate("Blood");
    prefab->AddComponent<SetInActiveAfterTime>()->secondsToWait = 0.2f;
    ObjectPool effects(prefab, 32);
    for (int i = 0; i < state.range(0); ++i)
        GameObject::Create("unit")->AddComponent<Mover>();
    Scheduler::InvokeRepeating(nullptr, 0.f, 0.05f, [&effects] { effects.Get(); });
    FrameLoop::RunFrames(120);

    alloc_counter::Start();
    for (auto _ : state)
        FrameLoop::RunFrame(0.f);
    const auto allocations = alloc_counter::Stop();
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    FrameLoop::Reset();
}
BENCHMARK(BM_FrameLoop)->Arg(100)->Arg(1000);
