// The frame of a full battle as the player's phone would build it: the Warband level (every kind of
// unit on both sides) on autoplay, the camera following the fight, at a 16:9 and a 20:9 screen. One
// iteration is one frame's work on the CPU: the game's update, then the draw pass turning every
// figure, effect, the scenery and the interface into batched triangles, which are counted but not
// handed to SDL (what the graphics driver does with them is measured in the window, see README).
// Also reports the heap allocations per frame once warm (expected 0). pictures:0 draws the scenery's
// shapes every frame instead of showing the pictures kept of it, the cost the cache saves.

#include "AllocationCounter.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Localization.h"
#include "platform/data/PreferenceStore.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/input/Input.h"
#include "platform/sdl/Renderer2D.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/TextRenderer.h"
#include "platform/sdl/Window.h"
#include "shell/App.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
constexpr float FRAME_SECONDS = 1.f / 60.f;
constexpr int WARM_FRAMES = 60 * 16; // the armies march, meet, and every cache has filled
constexpr int MEASURED_FRAMES = 600;

struct BattleFrame
{
    engine::PreferenceStore store;
    engine::Localization texts;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Renderer2D> renderer;
    std::unique_ptr<engine::TextRenderer> text;
    std::unique_ptr<engine::SdlCanvas> canvas;
    engine::Camera camera;
    engine::Input input;

    bool Open(benchmark::State& state, int widthPx, int heightPx, bool isKeepingPictures)
    {
        engine::SetLogQuiet(true);
        AppOptions options;
        options.levelName = "Warband";
        options.isAutoplay = true;
        options.widthPx = widthPx;
        options.heightPx = heightPx;
        options.userDataFolder = "/tmp/torvane-frame-bench";
        if (StartApp(options, store, texts) >= 0)
        {
            state.SkipWithError("the game did not start");
            return false;
        }
        std::string error;
        window = engine::Window::OpenOffscreen(widthPx, heightPx, error);
        if (!window)
        {
            state.SkipWithError(error.c_str());
            return false;
        }
        renderer = std::make_unique<engine::Renderer2D>(*window);
        renderer->SetHandingToSdl(false);
        renderer->SetUiScale(engine::Renderer2D::SuggestedUiScale(heightPx));
        text = std::make_unique<engine::TextRenderer>(*renderer);
        canvas = std::make_unique<engine::SdlCanvas>(*renderer, *text);
        canvas->SetKeepingPictures(isKeepingPictures);
        camera.SetScreenSizePx(widthPx, heightPx);
        camera.MakeMain();
        input.MakeCurrent();
        engine::FrameLoop::SetDeterministicFrameTime(FRAME_SECONDS);
        engine::SceneManager::Load(FirstSceneName(options));
        for (int i = 0; i < WARM_FRAMES; ++i)
            Frame();
        return true;
    }

    void Frame()
    {
        input.BeginFrame(FRAME_SECONDS);
        engine::FrameLoop::RunFrame(FRAME_SECONDS);
        renderer->BeginFrame({0.f, 0.f, 0.f, 1.f});
        engine::DrawSystem::DrawAll(*canvas, &camera);
        renderer->EndFrame();
    }

    ~BattleFrame()
    {
        engine::FrameLoop::Reset();
        engine::PreferenceStore::instance = nullptr;
        engine::Localization::instance = nullptr;
        engine::SetLogQuiet(false);
    }
};

void BM_BattleFrame(benchmark::State& state)
{
    BattleFrame frame;
    if (!frame.Open(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    state.range(2) != 0))
        return;
    alloc_counter::Start();
    for (auto _ : state)
        frame.Frame();
    state.counters["allocs"] = static_cast<double>(alloc_counter::Stop()) / static_cast<double>(state.iterations());
    const engine::DrawStats stats = frame.renderer->LastFrameStats();
    state.counters["vertices"] = stats.vertices;
    state.counters["drawCalls"] = stats.drawCalls;
}
BENCHMARK(BM_BattleFrame)
    ->ArgNames({"width", "height", "pictures"})
    ->Args({1280, 720, 1})
    ->Args({2400, 1080, 1})
    ->Args({2400, 1080, 0}) // the scenery drawn as shapes every frame, as before it was kept
    ->Iterations(MEASURED_FRAMES)
    ->Unit(benchmark::kMillisecond);

} // namespace
