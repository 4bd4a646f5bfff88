/*
 * Translates SDL events into calls on Input, the camera and the app's callbacks. Pump drains SDL's
 * queue and hands each event to HandleEvent, which brings positions to output pixels and keys to
 * the engine's own codes before passing them on. The output size comes from the window when there
 * is one, else from the fallback size, which a resize event can also change. Quitting merely
 * raises a flag for the caller to read, while pausing, resuming and resizing call back at once,
 * from inside Pump.
 */
#include "platform/sdl/EventPump.h"

#include "platform/core/Log.h"
#include "platform/draw/Camera.h"
#include "platform/sdl/Window.h"

#include <SDL.h>

namespace engine
{

EventPump::EventPump(Window* window_) : window(window_) {}

// Has an effect on touches only while there is no window; with one, the window's own pixel size is
// used.
void EventPump::SetScreenSizePx(int widthPx, int heightPx)
{
    TORVANE_ASSERT(widthPx > 0 && heightPx > 0, "screen size must be positive");
    fallbackWidthPx = widthPx;
    fallbackHeightPx = heightPx;
}

void EventPump::SetPauseCallback(AppCallback callback, void* context)
{
    pauseCallback = callback;
    pauseContext = context;
}

void EventPump::SetResumeCallback(AppCallback callback, void* context)
{
    resumeCallback = callback;
    resumeContext = context;
}

void EventPump::SetResizeCallback(ResizeCallback callback, void* context)
{
    resizeCallback = callback;
    resizeContext = context;
}

int EventPump::ScreenWidthPx() const
{
    return window != nullptr ? window->PixelWidth() : fallbackWidthPx;
}
int EventPump::ScreenHeightPx() const
{
    return window != nullptr ? window->PixelHeight() : fallbackHeightPx;
}
// Without a window, mouse positions pass through unscaled.
float EventPump::PixelsPerWindowUnit() const
{
    return window != nullptr ? window->PixelsPerWindowUnit() : 1.f;
}

// The three ranges are mapped by offset, which relies on Key listing its letters, the digits 1 to
// 9 and F1 to F12 without gaps in the same order as SDL. For example, SDL_SCANCODE_D lies 3 after
// A and becomes Key::A + 3. Reordering Key would silently remap the keyboard.
std::optional<Key> EventPump::KeyFromScancode(int scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::NUM_1) + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    switch (scancode)
    {
    // SDL places 0 after 9, not before 1, so it cannot join the digit range above.
    case SDL_SCANCODE_0:
        return Key::NUM_0;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
        return Key::ESCAPE;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return Key::ENTER;
    case SDL_SCANCODE_SPACE:
        return Key::SPACE;
    case SDL_SCANCODE_TAB:
        return Key::TAB;
    case SDL_SCANCODE_BACKSPACE:
        return Key::BACKSPACE;
    case SDL_SCANCODE_LEFT:
        return Key::LEFT;
    case SDL_SCANCODE_RIGHT:
        return Key::RIGHT;
    case SDL_SCANCODE_UP:
        return Key::UP;
    case SDL_SCANCODE_DOWN:
        return Key::DOWN;
    case SDL_SCANCODE_LSHIFT:
        return Key::LEFT_SHIFT;
    case SDL_SCANCODE_RSHIFT:
        return Key::RIGHT_SHIFT;
    case SDL_SCANCODE_LCTRL:
        return Key::LEFT_CONTROL;
    case SDL_SCANCODE_RCTRL:
        return Key::RIGHT_CONTROL;
    case SDL_SCANCODE_LALT:
        return Key::LEFT_ALT;
    case SDL_SCANCODE_RALT:
        return Key::RIGHT_ALT;
    default:
        return std::nullopt;
    }
}

void EventPump::Pump(Input& input)
{
    // Loops until the queue is empty, so several events of one frame reach Input in the order they
    // happened.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        HandleEvent(event, input);
}

void EventPump::HandleEvent(const SDL_Event& event, Input& input)
{
    switch (event.type)
    {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    {
        // The size is asked for on each event, so a touch after a resize scales by the new size.
        // At 1280 x 720, a touch at (0.5, 0.25) becomes (640, 180).
        const Vec2 px{event.tfinger.x * static_cast<float>(ScreenWidthPx()),
                      event.tfinger.y * static_cast<float>(ScreenHeightPx())};
        const TouchAction action = event.type == SDL_FINGERDOWN ? TouchAction::DOWN
                                   : event.type == SDL_FINGERUP ? TouchAction::UP
                                                                : TouchAction::MOVE;
        input.OnTouch(static_cast<std::int64_t>(event.tfinger.fingerId), action, px);
        break;
    }
    case SDL_MOUSEMOTION:
        // A finger already arrives through the SDL_FINGER events; letting its made-up mouse twin
        // through would report it twice.
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            input.OnMouseMove(Vec2{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)} *
                              PixelsPerWindowUnit());
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (event.button.which == SDL_TOUCH_MOUSEID)
            break;
        // COUNT stands for "no button we know", so side buttons are dropped below.
        MouseButton button = MouseButton::COUNT;
        if (event.button.button == SDL_BUTTON_LEFT)
            button = MouseButton::LEFT;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            button = MouseButton::RIGHT;
        else if (event.button.button == SDL_BUTTON_MIDDLE)
            button = MouseButton::MIDDLE;
        if (button == MouseButton::COUNT)
            break;
        // With 2 pixels per window unit, a click at (100, 50) is passed on as (200, 100).
        const Vec2 px = Vec2{static_cast<float>(event.button.x), static_cast<float>(event.button.y)} *
                        PixelsPerWindowUnit();
        input.OnMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, px);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // Input hears one press per key held down, not the repeats the system sends while it stays
        // down.
        if (event.key.repeat != 0)
            break;
        const std::optional<Key> key = KeyFromScancode(event.key.keysym.scancode);
        if (!key)
            break;
        const bool isDown = event.type == SDL_KEYDOWN;
        input.OnKey(*key, isDown);
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        {
            // The event carries window units, which differ from pixels on a high DPI screen. They
            // are therefore used only when there is no window to ask.
            int widthPx = event.window.data1;
            int heightPx = event.window.data2;
            if (window != nullptr)
            {
                window->RefreshSize();
                widthPx = window->PixelWidth();
                heightPx = window->PixelHeight();
            }
            else if (widthPx > 0 && heightPx > 0)
            {
                // A zero size is not remembered, so touches keep scaling by the last usable one.
                fallbackWidthPx = widthPx;
                fallbackHeightPx = heightPx;
            }
            if (widthPx <= 0 || heightPx <= 0)
                break; // minimised
            // The camera is updated before the callback, so a handler that converts positions
            // through it already sees the new size.
            if (Camera::main != nullptr)
                Camera::main->SetScreenSizePx(widthPx, heightPx);
            if (resizeCallback != nullptr)
                resizeCallback(widthPx, heightPx, resizeContext);
        }
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            // The key and button releases may go to another application once focus is gone, so
            // they cannot be waited for.
            input.ReleaseAll();
        }
#ifdef __EMSCRIPTEN__
        // In the browser, a hidden page (another tab, the phone's home screen) is the app in the
        // background, and showing it again brings it back.
        else if (event.window.event == SDL_WINDOWEVENT_HIDDEN && !isPageHidden)
        {
            // The flag pairs the two events: a repeated hide does not pause twice, and a show that
            // follows no hide, as when the window first appears, does not resume.
            isPageHidden = true;
            input.ReleaseAll();
            if (pauseCallback != nullptr)
                pauseCallback(pauseContext);
        }
        else if (event.window.event == SDL_WINDOWEVENT_SHOWN && isPageHidden)
        {
            isPageHidden = false;
            if (resumeCallback != nullptr)
                resumeCallback(resumeContext);
        }
#endif
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        // Input is released before the callback runs, so the app is paused with nothing held.
        input.ReleaseAll();
        if (pauseCallback != nullptr)
            pauseCallback(pauseContext);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        if (resumeCallback != nullptr)
            resumeCallback(resumeContext);
        break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        // The flag is never cleared here, and the events still queued are handled as usual.
        isQuitRequested = true;
        break;
    default:
        break;
    }
}

} // namespace engine
