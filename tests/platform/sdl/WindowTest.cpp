/*
 * Checks both kinds of window: offscreen ones, which need no display, and real ones opened on
 * whatever video driver is present. Offscreen tests look at the size, the missing native handle
 * and the refusal of bad sizes. Real-window tests skip when opening fails; otherwise they draw,
 * toggle fullscreen and resize, then compare the reported pixel size with SDL's window units times
 * the window's own scale.
 */
#include "platform/sdl/Window.h"

#include "platform/core/Log.h"
#include "platform/sdl/Image.h"
#include "platform/sdl/Renderer2D.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

TEST(WindowOffscreen, HasTheAskedSizeAndNoWindow)
{
    std::string error;
    auto window = engine::Window::OpenOffscreen(123, 45, error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_TRUE(window->IsOffscreen());
    EXPECT_EQ(window->PixelWidth(), 123);
    EXPECT_EQ(window->PixelHeight(), 45);
    EXPECT_EQ(window->NativeWindow(), nullptr);
    window->ToggleFullscreen(); // nothing to toggle
    EXPECT_FALSE(window->IsFullscreen());
}

TEST(WindowOffscreen, BadSizesAreRefusedWithAMessage)
{
    // Zero is tried in each dimension, then a negative width; each must give both a null window
    // and a message.
    const int sizes[][2] = {{0, 10}, {10, 0}, {-5, 5}};
    for (const auto& size : sizes)
    {
        std::string error;
        EXPECT_EQ(engine::Window::OpenOffscreen(size[0], size[1], error), nullptr);
        EXPECT_NE(error.find("offscreen size must be positive"), std::string::npos) << error;
    }
}

TEST(WindowReal, OpensDrawsAndTogglesFullscreenOnTheVideoDriverInUse)
{
    std::string error;
    engine::WindowSettings settings = engine::DefaultWindowSettings();
    settings.widthPx = 640;
    settings.heightPx = 360;
    // Quiet only around Open, because failing to open is an accepted outcome on a machine without
    // a display; later messages show as usual.
    engine::SetLogQuiet(true);
    auto window = engine::Window::Open(settings, error);
    engine::SetLogQuiet(false);
    if (window == nullptr)
        GTEST_SKIP() << "no window on this machine: " << error;
    EXPECT_FALSE(window->IsOffscreen());
    EXPECT_GT(window->PixelWidth(), 0);
    EXPECT_GT(window->PixelHeight(), 0);
    engine::Renderer2D renderer(*window);
    renderer.BeginFrame({0.f, 0.f, 1.f, 1.f});
    renderer.FillRect({0.f, 0.f}, {64.f, 64.f}, {1.f, 0.f, 0.f, 1.f});
    engine::Image image;
    ASSERT_TRUE(renderer.ReadPixels(image));
    EXPECT_GT(image.At(10, 10).r, 0.9f);
    EXPECT_GT(image.At(100, 100).b, 0.9f);
    renderer.EndFrame();
    window->ToggleFullscreen();
    window->ToggleFullscreen();
}

TEST(WindowReal, ItsDrawingSizeFollowsFullscreenAndResizes)
{
    std::string error;
    engine::WindowSettings settings = engine::DefaultWindowSettings();
    settings.widthPx = 640;
    settings.heightPx = 360;
    engine::SetLogQuiet(true);
    auto window = engine::Window::Open(settings, error);
    engine::SetLogQuiet(false);
    if (window == nullptr)
        GTEST_SKIP() << "no window on this machine: " << error;
    // The desktop mode gives the expected fullscreen size. It is scaled to pixels below: 1920
    // units at 2 pixels per unit make 3840.
    SDL_DisplayMode display{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &display), 0) << SDL_GetError();
    EXPECT_FALSE(window->RefreshSize()) << "nothing changed since it opened";

    window->ToggleFullscreen();
    ASSERT_TRUE(window->IsFullscreen());
    // Lets SDL take in the pending window events, so the size read next reflects the switch.
    SDL_PumpEvents();
    window->RefreshSize();
    EXPECT_EQ(window->PixelWidth(), static_cast<int>(display.w * window->PixelsPerWindowUnit()));
    EXPECT_EQ(window->PixelHeight(), static_cast<int>(display.h * window->PixelsPerWindowUnit()));

    window->ToggleFullscreen();
    // The player drags the window's corner: the next read sees the new size and says it changed.
    SDL_SetWindowSize(window->NativeWindow(), 900, 500);
    SDL_PumpEvents();
    EXPECT_TRUE(window->RefreshSize());
    EXPECT_EQ(window->PixelWidth(), static_cast<int>(900 * window->PixelsPerWindowUnit()));
    EXPECT_EQ(window->PixelHeight(), static_cast<int>(500 * window->PixelsPerWindowUnit()));
    // The call above already took in the new size, so a second read with no resize in between
    // reports no change.
    EXPECT_FALSE(window->RefreshSize());
}
