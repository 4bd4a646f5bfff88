// A battle's worth of animated units: 200 soldiers, each running on track 0 with the arm-only run
// (or an attack) laid over it on track 1, updated, applied and posed once per frame.

#include "AllocationCounter.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/Skeleton.h"
#include "platform/animation/SkeletonData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int UNIT_COUNT = 200;
constexpr float FRAME_SECONDS = 1.f / 60.f;

std::string SoldierPath()
{
    return std::string(TORVANE_BENCH_DIR) + "/../tests/fixtures/skeletons/soldier.json";
}

struct Unit
{
    // Both parts are built from the same loaded data and stepped as a pair, with the state's
    // result applied to this skeleton.
    std::unique_ptr<engine::Skeleton> skeleton;
    std::unique_ptr<engine::AnimationState> state;
};

struct EventCounter : engine::AnimationListener
{
    long events = 0;
    void OnEvent(const engine::TrackEntry&, const engine::Event&) override { ++events; }
};

void BM_AnimateTwoTrackUnits(benchmark::State& benchState)
{
    std::string error;
    auto data = engine::SkeletonData::LoadFromFile(SoldierPath(), error);
    if (data == nullptr)
    {
        benchState.SkipWithError(error.c_str());
        return;
    }
    const engine::Animation& run = *data->FindAnimation("Run");
    const engine::Animation& attack = *data->FindAnimation("Attack");
    // The copy is made once and shared by the 200 units. Like the data and the listener, it is
    // declared before the units, so on return the units are destroyed first and what they refer to
    // goes last.
    auto arms = run.CopyWithBonesNamed("RunWithOnlyArms", std::vector<std::string_view>{"arm"});
    EventCounter counter;

    std::vector<Unit> units(UNIT_COUNT);
    for (int i = 0; i < UNIT_COUNT; ++i)
    {
        Unit& unit = units[static_cast<std::size_t>(i)];
        unit.skeleton = std::make_unique<engine::Skeleton>(*data);
        unit.skeleton->SetPosition(0.1f * static_cast<float>(i), -3.f);
        unit.skeleton->SetFlipX(i % 2 == 1);
        unit.state = std::make_unique<engine::AnimationState>(*data);
        unit.state->AddListener(&counter);
        // Start times are staggered so the crowd is not in one pose: unit 0 starts at 0 s and unit
        // 199 at 0.796 s.
        unit.state->SetAnimation(0, run, true)->SetTrackTime(0.004f * static_cast<float>(i));
        unit.state->SetAnimation(1, *arms, true);
    }

    // The count runs on from the warm-up into the measured loop, so the attack schedule is not
    // restarted when measuring begins.
    long frame = 0;
    auto step = [&]()
    {
        for (int i = 0; i < UNIT_COUNT; ++i)
        {
            Unit& unit = units[static_cast<std::size_t>(i)];
            // Every unit attacks now and then, so track 1 switches and queues too.
            if ((frame + i) % 90 == 0)
            {
                // Adding i spreads the attacks over the frames: on frame 0 units 0, 90 and 180
                // attack, on frame 1 units 89 and 179. The attack does not loop, and the arm run
                // queued behind it takes the track back.
                unit.state->SetAnimation(1, attack, false);
                unit.state->AddAnimation(1, *arms, true, 0.f);
            }
            // The order matters: time moves on first, then the tracks are written to the skeleton,
            // and last the bones' world positions are worked out from that pose. Swapping them
            // would pose the figure from the previous frame.
            unit.state->Update(FRAME_SECONDS);
            unit.state->Apply(*unit.skeleton);
            unit.skeleton->UpdateWorldTransform();
        }
        ++frame;
    };
    // 120 frames are longer than the 90-frame attack cycle, so each unit has switched and queued
    // track 1 at least once before allocations are counted.
    for (int i = 0; i < 120; ++i) // warm the pools
        step();

    alloc_counter::Start();
    for (auto _ : benchState)
    {
        step();
        // Reading a result of the step keeps the compiler from treating the work as unused.
        benchmark::DoNotOptimize(units.front().skeleton->GetBone(0).WorldX());
    }
    const auto allocations = static_cast<double>(alloc_counter::Stop());
    benchState.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    benchState.counters["events"] =
        benchmark::Counter(static_cast<double>(counter.events), benchmark::Counter::kAvgIterations);
    benchState.SetItemsProcessed(benchState.iterations() * UNIT_COUNT);
}

} // namespace

BENCHMARK(BM_AnimateTwoTrackUnits)->Unit(benchmark::kMicrosecond);
