/*
 * Measures three costs of the interface: drawing a screen, running a whole frame under two
 * touches, and asking whether a point lies on a control. Each benchmark resets the frame loop,
 * builds the same screen with BuildHud and runs at least one frame before timing, then resets the
 * loop again. Drawing goes to a counting canvas, so no rasterising enters the figures. The first
 * two also average the heap allocations over the iterations; the last reports time alone.
 */
#include "AllocationCounter.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/draw/Canvas.h"
#include "platform/draw/Drawable.h"
#include "platform/input/Input.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"

#include "CountingCanvas.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

/// Takes the calls and draws nothing, so the numbers are the widgets' own cost.


engine::GameObject* Widget(engine::GameObject* parent, engine::Vec2 min, engine::Vec2 size)
{
    engine::GameObject* o = engine::GameObject::Create("Widget", parent);
    auto* r = o->AddComponent<engine::UiRect>();
    // With both anchors and the pivot at the parent's origin corner, the position is simply the
    // widget's minimum corner and sizeDelta its full size. A button at (10, 230) sized 48 by 60
    // spans x 10 to 58 and y 230 to 290.
    r->anchorMin = r->anchorMax = {0.f, 0.f};
    r->pivot = {0.f, 0.f};
    r->anchoredPosition = min;
    r->sizeDelta = size;
    return o;
}

/// A HUD-like screen of 100 widgets: 25 buttons with labels, 25 radial gauges, 25 panels behind them
/// and a full-screen battlefield view under everything.
engine::GameObject* BuildHud()
{
    using namespace engine;
    GameObject* screen = GameObject::Create("Hud");
    screen->AddComponent<UiCanvas>()->SetScreenSizePx(1280, 720);
    screen->AddComponent<UiEventSystem>();
    auto* field = Widget(screen, {0, 0}, {1280, 720})->AddComponent<UiScrollView>();
    field->orderInLayer = -1;
    for (int i = 0; i < 25; ++i)
    {
        // Columns are 50 apart and 48 wide, so the last one ends at 1210 + 48 = 1258, inside the
        // 1280 screen. The y offset steps through 0 to 96 and repeats every five columns. Within a
        // column the panel covers 0 to 120, the button 130 to 190 and the gauge 200 to 248.
        const Vec2 at{10.f + 50.f * static_cast<float>(i % 25), 100.f + 24.f * static_cast<float>(i % 5)};
        auto* panel = Widget(screen, at, {48, 120})->AddComponent<UiPanel>();
        panel->cornerRadius = 8.f;
        panel->borderWidth = 2.f;
        GameObject* b = Widget(screen, at + Vec2{0, 130}, {48, 60});
        b->AddComponent<UiButton>()->onClick.AddListener([] {});
        auto* label = Widget(b, {0, 0}, {48, 60})->AddComponent<UiText>();
        label->SetNumber(i * 25);
        label->isAutoShrinking = true;
        auto* gauge = Widget(screen, at + Vec2{0, 200}, {48, 48})->AddComponent<UiImage>();
        gauge->fillMethod = UiImage::FillMethod::RADIAL_360;
        // Fills run from 0.1 to 0.94, so no gauge is empty or full, where a radial shape could be
        // drawn more cheaply.
        gauge->SetFillAmount(0.1f + 0.035f * static_cast<float>(i));
    }
    return screen;
}

void BM_UiDrawHundredWidgets(benchmark::State& state)
{
    engine::FrameLoop::Reset();
    BuildHud();
    engine::FrameLoop::RunFrames(2);
    engine::CountingCanvas canvas;
    // An uncounted first pass takes whatever drawing sets up once out of the allocation figure.
    engine::DrawSystem::DrawAll(canvas);
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        alloc_counter::Start();
        engine::DrawSystem::DrawAll(canvas);
        allocations += alloc_counter::Stop();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["drawCalls"] =
        benchmark::Counter(static_cast<double>(canvas.Calls()), benchmark::Counter::kAvgIterations);
    engine::FrameLoop::Reset();
}
BENCHMARK(BM_UiDrawHundredWidgets);

void BM_UiFrameWithTwoFingers(benchmark::State& state)
{
    engine::FrameLoop::Reset();
    engine::FrameLoop::SetDeterministicFrameTime(1.f / 60.f);
    engine::Input input;
    input.MakeCurrent();
    BuildHud();
    engine::CountingCanvas canvas;
    int frame = 0;
    const auto step = [&]
    {
        // The order matters: the input frame is opened, the touches are put into it, the loop runs
        // with them, and the result is drawn.
        input.BeginFrame(1.f / 60.f);
        const int phase = frame % 4;
        // Starts at 34, the middle of the first column (10 + 24), and moves one column a frame.
        // Finger 1 presses on phase 0 and lifts on phase 2, so the lift falls two columns further
        // on, except where x wraps.
        const float x = 34.f + 50.f * static_cast<float>(frame % 25);
        input.OnTouch(1,
                      phase == 0 ? engine::TouchAction::DOWN
                                 : (phase == 2 ? engine::TouchAction::UP : engine::TouchAction::MOVE),
                      {x, 300.f});
        input.OnTouch(2, frame % 30 == 0 ? engine::TouchAction::DOWN : engine::TouchAction::MOVE,
                      {640.f + 300.f * std::sin(static_cast<float>(frame) * 0.1f), 650.f});
        engine::FrameLoop::RunFrames(1);
        engine::DrawSystem::DrawAll(canvas);
        ++frame;
    };
    // Phase and column repeat together after 4 x 25 = 100 frames, so 120 warm-up frames meet every
    // pairing before counting starts.
    for (int i = 0; i < 120; ++i)
        step();
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        alloc_counter::Start();
        step();
        allocations += alloc_counter::Stop();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    engine::FrameLoop::Reset();
}
BENCHMARK(BM_UiFrameWithTwoFingers);

void BM_UiRaycast(benchmark::State& state)
{
    engine::FrameLoop::Reset();
    engine::GameObject* hud = BuildHud();
    engine::FrameLoop::RunFrames(1);
    auto* events = hud->GetComponent<engine::UiEventSystem>();
    float x = 0.f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(events->IsPointerOverControl({x, 260.f}));
        // Steps of 7 do not divide the column spacing of 50, so the queries fall on columns and on
        // the gaps between them. The sweep goes back to 0 after 1281, the first value past the
        // edge.
        x = x > 1280.f ? 0.f : x + 7.f;
    }
    engine::FrameLoop::Reset();
}
BENCHMARK(BM_UiRaycast);

} // namespace
