/*
 * Times two kinds of frame on an offscreen window: many strokes and discs in world space, and a
 * handful of outlined labels. Each benchmark opens its own scene, which holds the window, the
 * renderer and the camera, and gives up if that fails. Both draw their content once before
 * measuring so that buffers and cached text are ready. The allocation counter is then started and
 * stopped around each frame, and the sum is reported as an average per frame.
 */
#include "AllocationCounter.h"
#include "platform/draw/Camera.h"
#include "platform/sdl/Renderer2D.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/Window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

// A battlefield-sized frame: `figures` stick figures' worth of strokes and discs in world space,
// drawn offscreen at 1280 x 720 with the software renderer.
void DrawFigures(engine::Renderer2D& renderer, int figures, float phase)
{
    renderer.BeginFrame({0.45f, 0.6f, 0.8f, 1.f});
    renderer.SetSpace(engine::DrawSpace::WORLD);
    for (int i = 0; i < figures; ++i)
    {
        // Spreads the figures evenly from -8 towards 8. With 500 of them the step is 0.032 and the
        // last stands at 7.968. With none the loop does not run, so there is no division by zero.
        const float x = -8.f + 16.f * static_cast<float>(i) / static_cast<float>(figures);
        // Each figure bobs between -3.5 and -2.5, 0.7 radians ahead of its neighbour.
        const float y = -3.f + 0.5f * std::sin(phase + i * 0.7f);
        const engine::Color ink = {0.1f, 0.1f, 0.12f, 1.f};
        // The foot of the stroke stays at x while its top sways by up to 0.1.
        renderer.DrawStroke({x, y}, {x + 0.1f * std::sin(phase + i), y + 0.6f}, 0.06f, ink);
        renderer.FillDisc({x, y + 0.75f}, 0.14f, ink);
    }
    renderer.EndFrame();
}

struct Scene
{
    // The window is declared before the renderer built on it, so it is destroyed after it.
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer2D> renderer;
    engine::Camera camera;

    // On failure the reason has already been reported to the benchmark, so the caller just
    // returns.
    bool Open(benchmark::State& state)
    {
        std::string error;
        window = engine::Window::OpenOffscreen(1280, 720, error);
        if (window == nullptr)
        {
            state.SkipWithError(error.c_str());
            return false;
        }
        renderer = std::make_unique<engine::Renderer2D>(*window);
        camera.SetScreenSizePx(1280, 720);
        camera.SetOrthographicSize(5.f);
        renderer->SetCamera(&camera);
        return true;
    }
};

void BM_DrawStrokesAndDiscs(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open(state))
        return;
    const int figures = static_cast<int>(state.range(0));
    DrawFigures(*scene.renderer, figures, 0.f); // warm the buffers
    std::size_t allocations = 0;
    float phase = 0.f;
    for (auto _ : state)
    {
        alloc_counter::Start();
        DrawFigures(*scene.renderer, figures, phase);
        allocations += alloc_counter::Stop();
        // The small step gives each frame slightly different shapes.
        phase += 0.016f;
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // These two figures describe the last frame drawn and are not averages.
    state.counters["drawCalls"] = scene.renderer->LastFrameStats().drawCalls;
    state.counters["vertices"] = scene.renderer->LastFrameStats().vertices;
}
BENCHMARK(BM_DrawStrokesAndDiscs)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_DrawCachedText(benchmark::State& state)
{
    Scene scene;
    if (!scene.Open(state))
        return;
    engine::TextRenderer text(*scene.renderer);
    if (!text.HasFont())
    {
        state.SkipWithError("no font");
        return;
    }
    engine::TextStyle style;
    style.effect = engine::TextEffect::OUTLINE;
    const char* labels[] = {"Gold 500", "Population 12/40", "Defend", "Attack", "Garrison", "Night 3"};
    // The same six labels and style are used in the measured loop, so its draws find their text
    // already prepared. The 6 here and below has to match the length of the list.
    for (int i = 0; i < 6; ++i) // fill the cache before measuring
        text.DrawText(labels[i], {20.f, 20.f + 40.f * i}, style);
    std::size_t allocations = 0;
    for (auto _ : state)
    {
        alloc_counter::Start();
        scene.renderer->BeginFrame(engine::Color::Black());
        for (int i = 0; i < 6; ++i)
            text.DrawText(labels[i], {20.f, 20.f + 40.f * i}, style);
        scene.renderer->EndFrame();
        allocations += alloc_counter::Stop();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawCachedText)->Unit(benchmark::kMillisecond);

} // namespace
