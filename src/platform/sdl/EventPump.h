#pragma once

#include "platform/input/Input.h"

#include <optional>

union SDL_Event;

namespace engine
{

class Window;

/// Turns SDL's events into calls on the headless `Input`, and reports what concerns the app as a
/// whole (quit, resize, going to the background and back).
///
/// - Touches (SDL_FINGER*): positions arrive as fractions of the window and are scaled to output
///   pixels; the finger id is SDL's.
/// - Mouse: window coordinates are scaled to output pixels (high DPI). Mouse events SDL makes up from
///   touches are dropped: `Input` does its own mouse-as-finger emulation.
/// - Keys: by physical position (scancode), so W, A, S, D sit in the same place on every layout;
///   auto-repeat is dropped. Android's back button arrives as "Escape". (The app toggles fullscreen on
///   F11 from the game's input, so a scripted F11 does too.)
/// - Window resized: the window re-reads its pixel size, `Camera::main` gets the new screen size (so
///   touches convert to the world as the frame is drawn), then the resize callback runs.
/// - Focus lost: everything held is released (`Input::ReleaseAll`) so no key stays stuck.
/// - App will enter the background: release everything, then the pause callback; did enter the
///   foreground: the resume callback. In the browser, the page hidden and shown again do the same.
///   Quit and app termination set `IsQuitRequested()`.
class EventPump
{
public:
    /// Plain function plus context (not owned): no allocation, no capture.
    using AppCallback = void (*)(void* context);
    using ResizeCallback = void (*)(int widthPx, int heightPx, void* context);

    /// `window` may be null (offscreen or tests); touches then scale by `SetScreenSizePx`.
    explicit EventPump(Window* window);

    /// Output size used when there is no window (default 1280 x 720).
    void SetScreenSizePx(int widthPx, int heightPx);
    void SetPauseCallback(AppCallback callback, void* context);
    void SetResumeCallback(AppCallback callback, void* context);
    void SetResizeCallback(ResizeCallback callback, void* context);

    /// Handles every pending SDL event. Call once per frame after `Input::BeginFrame`.
    /// Precondition: SDL's event subsystem is initialised (SDL video initialises it).
    void Pump(Input& input);
    /// Handles one event (Pump calls it; tests feed made-up events).
    void HandleEvent(const SDL_Event& event, Input& input);

    /// True once the player or the system asked the app to close.
    bool IsQuitRequested() const { return isQuitRequested; }

    /// Our key for an SDL scancode; empty for keys the game does not read.
    static std::optional<Key> KeyFromScancode(int scancode);

private:
    int ScreenWidthPx() const;
    int ScreenHeightPx() const;
    float PixelsPerWindowUnit() const;

    Window* window; // not owned; may be null
    int fallbackWidthPx = 1280;
    int fallbackHeightPx = 720;
    bool isQuitRequested = false;
    bool isPageHidden = false; // the browser build: the page is hidden, the app is in the background
    AppCallback pauseCallback = nullptr;
    void* pauseContext = nullptr;
    AppCallback resumeCallback = nullptr;
    void* resumeContext = nullptr;
    ResizeCallback resizeCallback = nullptr;
    void* resizeContext = nullptr;
};

} // namespace engine
