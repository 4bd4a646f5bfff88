#include "platform/sdl/Window.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>

namespace engine
{

WindowSettings DefaultWindowSettings()
{
    return WindowSettings{};
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error)
{
    std::unique_ptr<Window> result(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        error = fmt::format("SDL_InitSubSystem(VIDEO) failed: {}", SDL_GetError());
        return nullptr;
    }
    result->hasInitialisedVideo = true;
    // The game reads touches itself and treats the mouse as a finger; SDL must not turn one into the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back button must reach the game as a key (it toggles the pause menu).
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

    // Fullscreen comes after the window exists (see SetFullscreen), so the window really covers the
    // display whatever the window manager does.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    result->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      settings.widthPx, settings.heightPx, flags);
    if (result->window == nullptr)
    {
        error = fmt::format("SDL_CreateWindow({}x{}) failed: {}", settings.widthPx, settings.heightPx,
                            SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(result->window, settings.minWidthPx, settings.minHeightPx);

    Uint32 rendererFlags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (settings.isVsync)
        rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    result->renderer = SDL_CreateRenderer(result->window, -1, rendererFlags);
    if (result->renderer == nullptr)
    {
        LogWarning(fmt::format("Window: no accelerated renderer ({}); drawing in software", SDL_GetError()));
        result->renderer =
            SDL_CreateRenderer(result->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (result->renderer == nullptr)
    {
        error = fmt::format("SDL_CreateRenderer failed: {}", SDL_GetError());
        return nullptr;
    }
    result->RefreshSize();
    if (settings.isFullscreen)
        result->SetFullscreen(true);
    return result;
}

std::unique_ptr<Window> Window::OpenOffscreen(int widthPx, int heightPx, std::string& error)
{
    if (widthPx <= 0 || heightPx <= 0)
    {
        error = fmt::format("offscreen size must be positive, got {}x{}", widthPx, heightPx);
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window());
    result->surface = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_RGBA32);
    if (result->surface == nullptr)
    {
        error = fmt::format("SDL_CreateRGBSurfaceWithFormat({}x{}) failed: {}", widthPx, heightPx,
                            SDL_GetError());
        return nullptr;
    }
    result->renderer = SDL_CreateSoftwareRenderer(result->surface);
    if (result->renderer == nullptr)
    {
        error = fmt::format("SDL_CreateSoftwareRenderer failed: {}", SDL_GetError());
        return nullptr;
    }
    result->RefreshSize();
    return result;
}

Window::~Window()
{
    if (renderer != nullptr)
        SDL_DestroyRenderer(renderer);
    if (window != nullptr)
        SDL_DestroyWindow(window);
    if (surface != nullptr)
        SDL_FreeSurface(surface);
    if (hasInitialisedVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::RefreshSize()
{
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
    {
        // Minimised windows can report 0; keep the last good size so nothing divides by zero.
        return false;
    }
    const bool hasChanged = w != pixelWidth || h != pixelHeight;
    pixelWidth = w;
    pixelHeight = h;
    pixelsPerWindowUnit = 1.f;
    if (window != nullptr)
    {
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        if (windowWidth > 0)
            pixelsPerWindowUnit = static_cast<float>(w) / static_cast<float>(windowWidth);
    }
    return hasChanged;
}

void Window::ToggleFullscreen()
{
    SetFullscreen(!isFullscreen);
}

// SDL's fullscreen asks the window manager for it. Without one that honours the request (a bare X
// server, a kiosk session) nothing changes on screen, yet SDL then reports the display's size as the
// window's: the frame was drawn for the display into a window that stayed small, the interface was
// cut off and clicks missed it. So the window itself is first made borderless and as large as its
// display, then fullscreen is asked for on top; leaving gives back the border and the size and place
// it had. Either way the window really is the size SDL reports.
void Window::SetFullscreen(bool shouldBeFullscreen)
{
    if (window == nullptr || shouldBeFullscreen == isFullscreen)
        return;
    if (shouldBeFullscreen)
    {
        SDL_Rect display{};
        const int displayIndex = std::max(0, SDL_GetWindowDisplayIndex(window));
        if (SDL_GetDisplayBounds(displayIndex, &display) != 0)
        {
            LogWarning(fmt::format("Window: cannot read the display's size: {}", SDL_GetError()));
            return;
        }
        SDL_GetWindowPosition(window, &windowedX, &windowedY);
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, display.x, display.y);
        SDL_SetWindowSize(window, display.w, display.h);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            LogWarning(fmt::format("Window: fullscreen refused ({}); the window covers the display instead",
                                   SDL_GetError()));
    }
    else
    {
        if (SDL_SetWindowFullscreen(window, 0) != 0)
            LogWarning(fmt::format("Window: cannot leave fullscreen: {}", SDL_GetError()));
        SDL_SetWindowBordered(window, SDL_TRUE);
        if (windowedWidth > 0 && windowedHeight > 0)
        {
            SDL_SetWindowSize(window, windowedWidth, windowedHeight);
            SDL_SetWindowPosition(window, windowedX, windowedY);
        }
    }
    isFullscreen = shouldBeFullscreen;
    RefreshSize();
}

void Window::Present()
{
    if (window != nullptr)
        SDL_RenderPresent(renderer);
}

} // namespace engine
