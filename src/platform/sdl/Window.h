#pragma once

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace engine
{

/// How to open the game's window.
struct WindowSettings
{
    std::string title = "Torvane";
    int widthPx = 1280; ///< initial client size in window units (pixels on a normal-DPI screen)
    int heightPx = 720;
    int minWidthPx = 480; ///< the window cannot be made smaller than this (controls stay finger-sized)
    int minHeightPx = 320;
    bool isFullscreen = false; ///< start in desktop fullscreen
    bool isVsync = true;       ///< present in step with the display (60 fps on phones)
};

/// The defaults of WindowSettings.
WindowSettings DefaultWindowSettings();

/// The game's drawing surface: an SDL window with an SDL_Renderer on it, or, in offscreen mode, no
/// window at all but a software renderer drawing into an SDL_Surface of a fixed size (screenshots,
/// tests and benchmarks without a display; works with SDL_VIDEODRIVER=offscreen or dummy, or without
/// SDL video initialised).
///
/// Pixel size vs window size: with high DPI the renderer's output has more pixels than the window has
/// units. Everything the game draws and every position `Input` reports is in output pixels
/// (`PixelWidth()`, `PixelHeight()`); `PixelsPerWindowUnit()` converts mouse coordinates.
class Window
{
public:
    /// Opens a resizable, high-DPI-aware window with an accelerated renderer (vsync as asked), falling
    /// back to the software renderer. Initialises SDL video when needed. Returns null and sets `error`
    /// (naming the SDL call and SDL's message) on failure. The caller owns the result.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    /// An offscreen surface of `widthPx` x `heightPx` (both > 0) with a software renderer; no window.
    /// Returns null and sets `error` on failure.
    static std::unique_ptr<Window> OpenOffscreen(int widthPx, int heightPx, std::string& error);

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // size
    /// Size of the renderer output in pixels.
    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }
    /// Output pixels per window unit (1 without high DPI; 2 on a typical retina screen).
    float PixelsPerWindowUnit() const { return pixelsPerWindowUnit; }
    /// Re-reads the sizes after a resize or display change; true when the pixel size changed. The event
    /// pump calls it on a resize, and the app every frame: a window leaving or entering fullscreen may
    /// report its new drawable size only frames after the event.
    bool RefreshSize();

    // mode
    /// True for the offscreen surface.
    bool IsOffscreen() const { return window == nullptr; }
    /// Switches between a window and desktop fullscreen (F11). Does nothing offscreen.
    void ToggleFullscreen();
    /// Fullscreen on the window's display, or back to the window's last size and place. The window
    /// itself is resized to the display too, so its size is real even where the window manager
    /// ignores fullscreen requests. Does nothing offscreen.
    void SetFullscreen(bool shouldBeFullscreen);
    bool IsFullscreen() const { return isFullscreen; }
    /// Shows the finished frame (waits for vsync when on). Does nothing offscreen.
    void Present();

    // native handles for the SDL half of the engine; owned by this object
    SDL_Renderer* NativeRenderer() const { return renderer; }
    /// Null offscreen.
    SDL_Window* NativeWindow() const { return window; }
    /// The offscreen target surface; null for a real window.
    SDL_Surface* OffscreenSurface() const { return surface; }

private:
    Window() = default;

    SDL_Window* window = nullptr;     // owned; null offscreen
    SDL_Surface* surface = nullptr;   // owned; offscreen only
    SDL_Renderer* renderer = nullptr; // owned
    bool hasInitialisedVideo = false; // this object took a reference on SDL video
    bool isFullscreen = false;
    int pixelWidth = 0;
    int pixelHeight = 0;
    float pixelsPerWindowUnit = 1.f;
    // where the window was before fullscreen, in window units
    int windowedX = 0;
    int windowedY = 0;
    int windowedWidth = 0;
    int windowedHeight = 0;
};

} // namespace engine
