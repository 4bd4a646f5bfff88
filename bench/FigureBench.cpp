// A battle's worth of figures: 200 animated units (humanoids, giants and minions, half of them
// mirrored) run, attack now and then and raise their guard, then every one is drawn onto a canvas
// that discards the shapes. Reports the allocations per frame (expected 0) and the shapes drawn.

#include "AllocationCounter.h"
#include "platform/animation/Animation.h"
#include "platform/animation/AnimationState.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/animation/SkeletonRenderer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/draw/Canvas.h"
#include "platform/draw/Drawable.h"

#include "CountingCanvas.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

constexpr int FIGURE_COUNT = 200;
// Picked by i % 4, so the doubled entry gives 100 humanoids, 50 giants and 50 minions.
const char* const FIGURES[] = {"Humanoid", "Humanoid", "Giant", "Minion"};

std::string AssetsFolder()
{
    return std::string(TORVANE_BENCH_DIR) + "/../assets";
}



/// What a unit does with its figure: runs, attacks every couple of seconds, guards now and then.
class Driver final : public engine::BehaviourOf<Driver>
{
public:
    // Set by the benchmark after the component is added, and read from Start onwards. It shifts
    // this figure's place in the animation and in the attack and guard cycles.
    int phase = 0;

    void Start() override
    {
        animation = Object().GetComponent<engine::SkeletonAnimation>();
        const engine::SkeletonData& data = animation->Data();
        // Giants name their animations differently, so the lookup falls back to their names when
        // the usual one is absent.
        run = data.FindAnimation(data.FindAnimation("Run") ? "Run" : "Giant-Walk");
        attack = data.FindAnimation(data.FindAnimation("Attack1") ? "Attack1" : "Giant-Attack");
        // May be null for a figure that has no guard; Update then leaves track 1 alone.
        block = data.FindAnimation("Block");
        animation->State().SetAnimation(0, *run, true)->SetTrackTime(0.01f * static_cast<float>(phase));
    }
    void Update() override
    {
        engine::AnimationState& state = animation->State();
        ++frames;
        if ((frames + phase) % 120 == 0)
        {
            // The attack plays once and the run is queued behind it. With phase 0 this first
            // happens on frame 120, after 2 s; with phase 7 on frame 113.
            state.SetAnimation(0, *attack, false);
            state.AddAnimation(0, *run, true, 0.f);
        }
        // The guard goes up when the sum reaches a multiple of 150 and comes down 60 frames later,
        // so it is held for 1 s in every 2.5 s over whatever track 0 plays. A release can come
        // before the first guard: with phase 0 it falls on frame 60 and the guard on frame 150.
        if (block && (frames + phase) % 150 == 0)
            state.SetAnimation(1, *block, true);
        if (block && (frames + phase) % 150 == 60)
            state.SetEmptyAnimation(1, 0.2f);
    }

private:
    engine::SkeletonAnimation* animation = nullptr;
    const engine::Animation* run = nullptr;
    const engine::Animation* attack = nullptr;
    const engine::Animation* block = nullptr;
    int frames = 0;
};

void BM_AnimateAndDrawFigures(benchmark::State& benchState)
{
    engine::FrameLoop::Reset();
    engine::FrameLoop::SetDeterministicFrameTime(1.f / 60.f);
    engine::SetLogQuiet(true);
    engine::Assets::SetDataFolder(AssetsFolder());
    // Loading up front lets a bad file skip the benchmark with its error, before any figure is
    // created.
    for (const char* name : FIGURES)
    {
        std::string error;
        if (!engine::SkeletonAnimation::LoadData(name, &error))
        {
            benchState.SkipWithError(error.c_str());
            return;
        }
    }
    for (int i = 0; i < FIGURE_COUNT; ++i)
    {
        engine::GameObject* o = engine::GameObject::Create("unit");
        // Depth runs from -2.3 for the first figure to about -4.79 for the last. It serves as both
        // y and z, so no two figures share a depth.
        const float depth = -2.3f - 0.0125f * static_cast<float>(i % 200);
        o->GetTransform().SetPosition({0.25f * static_cast<float>(i % 80), depth, depth});
        // Odd figures are mirrored. By the i % 4 choice those are half the humanoids and the
        // minions, while the giants keep their direction.
        o->GetTransform().SetLocalScale({i % 2 ? -1.f : 1.f, 1.f, 1.f});
        auto animation = std::make_unique<engine::SkeletonAnimation>();
        // The name is set before the behaviour is attached, so it is there from the moment the
        // object takes it over.
        animation->skeletonName = FIGURES[i % 4];
        o->AddBehaviour(std::move(animation));
        o->AddComponent<engine::SkeletonRenderer>()->teamColor =
            i % 2 ? engine::Color{0.8f, 0.2f, 0.2f, 1.f} : engine::Color{0.2f, 0.3f, 0.9f, 1.f};
        // 7 shares no factor with 120 or 150, so the phases spread evenly over both cycles: one or
        // two figures reach their attack on any given frame.
        o->AddComponent<Driver>()->phase = i * 7;
    }
    engine::CountingCanvas canvas;
    auto frame = [&]
    {
        engine::FrameLoop::RunFrames(1);
        engine::DrawSystem::DrawAll(canvas);
    };
    // 300 frames cover both the 120-frame attack cycle and the 150-frame guard cycle, so those
    // paths have run before counting begins.
    for (int i = 0; i < 300; ++i) // warm the pools and buffers
        frame();

    // Drops the shapes drawn while warming, so the average covers just the measured frames.
    canvas.Reset();
    alloc_counter::Start();
    for (auto _ : benchState)
        frame();
    const auto allocations = static_cast<double>(alloc_counter::Stop());
    benchState.counters["allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    benchState.counters["shapes"] =
        benchmark::Counter(static_cast<double>(canvas.Calls()), benchmark::Counter::kAvgIterations);
    benchState.SetItemsProcessed(benchState.iterations() * FIGURE_COUNT);

    // The figures go first, because they hold pointers into the skeleton data that the next line
    // clears.
    engine::FrameLoop::Reset();
    engine::SkeletonAnimation::ClearDataCache();
    engine::Assets::SetDataFolder("");
    engine::SetLogQuiet(false);
}

} // namespace

BENCHMARK(BM_AnimateAndDrawFigures)->Unit(benchmark::kMillisecond);
