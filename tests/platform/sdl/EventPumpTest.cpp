/*
 * Feeds hand-built SDL events to an EventPump and checks what comes out in Input, in the
 * registered callbacks and in the main camera. The helpers fill in just the event fields a test
 * cares about, and the pump gets a null window, so no real window is needed. Presses, releases and
 * touch phases belong to a frame, so a test calls BeginFrame before the events whose effect it
 * wants to see apart from earlier ones. Most tests call HandleEvent directly; the last one goes
 * through SDL's own queue with Pump.
 */
#include "platform/sdl/EventPump.h"

#include "platform/draw/Camera.h"

#include <SDL.h>
#include <gtest/gtest.h>

using engine::EventPump;
using engine::Input;
using engine::Key;
using engine::MouseButton;
using engine::TouchPhase;
using engine::Vec2;

namespace
{

// SDL gives finger positions as fractions of the window, not pixels, so x and y here run from 0 to
// 1.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The default which of 0 stands for an ordinary mouse; SDL_TOUCH_MOUSEID marks a mouse event that
// SDL derived from a touch.
SDL_Event MouseButtonEvent(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// Only the scancode is set, not the layout-dependent keycode, so the tests pass only if keys are
// read by position.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.repeat = repeat;
    return e;
}

SDL_Event Simple(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

// For a size change, data1 is the new width and data2 the new height.
SDL_Event WindowEvent(Uint8 windowEvent, int data1 = 0, int data2 = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = windowEvent;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

} // namespace

TEST(EventPump, FingerFractionsBecomePixelTouches)
{
    EventPump pump(nullptr);
    // With no window to ask, this size is what turns fractions into pixels: 0.5 * 800 = 400 and
    // 0.25 * 600 = 150.
    pump.SetScreenSizePx(800, 600);
    Input input;
    input.BeginFrame(0.016f);
    pump.HandleEvent(Finger(SDL_FINGERDOWN, 12, 0.5f, 0.25f), input);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 12);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(400.f, 150.f));
    // The delta is counted from the previous position: 0.75 * 800 - 400 = 200 pixels to the right.
    input.BeginFrame(0.016f);
    pump.HandleEvent(Finger(SDL_FINGERMOTION, 12, 0.75f, 0.25f), input);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::MOVED);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(200.f, 0.f));
    input.BeginFrame(0.016f);
    pump.HandleEvent(Finger(SDL_FINGERUP, 12, 0.75f, 0.25f), input);
    // A lifted finger is still listed in the frame in which it ended, so game code can see the
    // release.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::ENDED);
}

TEST(EventPump, MouseEventsMadeUpFromTouchesAreDropped)
{
    EventPump pump(nullptr);
    Input input;
    input.BeginFrame(0.016f);
    // If this came through, one finger would act both as a touch and as a left click.
    pump.HandleEvent(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID),
                     input);
    EXPECT_FALSE(input.GetMouseButton(MouseButton::LEFT));
    EXPECT_EQ(input.TouchCount(), 0);
    // The pointer position comes from the button event itself; no motion event was sent before it.
    pump.HandleEvent(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 40), input);
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::RIGHT));
    EXPECT_EQ(input.MousePosition(), Vec2(30.f, 40.f));
}

TEST(EventPump, KeysArriveByPositionWithoutRepeats)
{
    // SDL numbers the 0 key after 9, so both ends of the digit row are checked. The Android back
    // key shares ESCAPE, and an unmapped key gives nullopt.
    const struct
    {
        SDL_Scancode scancode;
        std::optional<Key> key;
    } cases[] = {
        {SDL_SCANCODE_W, Key::W},
        {SDL_SCANCODE_D, Key::D},
        {SDL_SCANCODE_SPACE, Key::SPACE},
        {SDL_SCANCODE_ESCAPE, Key::ESCAPE},
        {SDL_SCANCODE_AC_BACK, Key::ESCAPE},
        {SDL_SCANCODE_RETURN, Key::ENTER},
        {SDL_SCANCODE_F11, Key::F11},
        {SDL_SCANCODE_0, Key::NUM_0},
        {SDL_SCANCODE_9, Key::NUM_9},
        {SDL_SCANCODE_LEFT, Key::LEFT},
        {SDL_SCANCODE_CAPSLOCK, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventPump::KeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);

    EventPump pump(nullptr);
    Input input;
    input.BeginFrame(0.016f);
    pump.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_J), input);
    // The new frame ends the first press's down state while J stays held, so a repeat taken for a
    // press would show up in GetKeyDown.
    input.BeginFrame(0.016f);
    pump.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_J, 1), input); // held: auto-repeat
    EXPECT_FALSE(input.GetKeyDown(Key::J));
    EXPECT_TRUE(input.GetKey(Key::J));
    pump.HandleEvent(KeyEvent(SDL_KEYUP, SDL_SCANCODE_J), input);
    EXPECT_TRUE(input.GetKeyUp("J"));
}

TEST(EventPump, AppLifecycleAndWindowEventsReachTheGame)
{
    // The callbacks are captureless lambdas, so they reach these counters through the void
    // pointer. The struct is declared before the pump and therefore outlives it.
    struct Calls
    {
        int pauses = 0;
        int resumes = 0;
        int widthPx = 0;
        int heightPx = 0;
    } calls;
    EventPump pump(nullptr);
    pump.SetPauseCallback([](void* c) { ++static_cast<Calls*>(c)->pauses; }, &calls);
    pump.SetResumeCallback([](void* c) { ++static_cast<Calls*>(c)->resumes; }, &calls);
    pump.SetResizeCallback(
        [](int w, int h, void* c)
        {
            static_cast<Calls*>(c)->widthPx = w;
            static_cast<Calls*>(c)->heightPx = h;
        },
        &calls);
    engine::Camera camera;
    // The pump is never handed this camera; the resize below finds it because it is the main one.
    camera.MakeMain();
    Input input;
    input.BeginFrame(0.016f);
    pump.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), input);
    pump.HandleEvent(Finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f), input);

    input.BeginFrame(0.016f);
    // No key-up or finger-up event is sent: the pump itself must release the key and cancel the
    // touch.
    pump.HandleEvent(Simple(SDL_APP_WILLENTERBACKGROUND), input);
    EXPECT_EQ(calls.pauses, 1);
    EXPECT_TRUE(input.GetKeyUp(Key::A)); // nothing stays held while the app sleeps
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::CANCELED);
    pump.HandleEvent(Simple(SDL_APP_DIDENTERFOREGROUND), input);
    EXPECT_EQ(calls.resumes, 1);

    pump.HandleEvent(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 2340, 1080), input);
    EXPECT_EQ(calls.widthPx, 2340);
    EXPECT_EQ(calls.heightPx, 1080);
    EXPECT_EQ(camera.ScreenWidthPx(), 2340);
    EXPECT_EQ(camera.ScreenHeightPx(), 1080);

    EXPECT_FALSE(pump.IsQuitRequested());
    pump.HandleEvent(Simple(SDL_QUIT), input);
    EXPECT_TRUE(pump.IsQuitRequested());
}

TEST(EventPump, PumpDrainsTheSdlQueue)
{
    // SDL_PushEvent needs the event subsystem running; it returns 1 when the event was queued.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EventPump pump(nullptr);
    pump.SetScreenSizePx(1000, 500);
    Input input;
    input.BeginFrame(0.016f);
    SDL_Event down = Finger(SDL_FINGERDOWN, 5, 0.2f, 0.4f);
    SDL_Event key = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_L);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    pump.Pump(input);
    // Input already holds the results, so SDL can shut down before the checks, and a failed ASSERT
    // below cannot leave it running.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    ASSERT_EQ(input.TouchCount(), 1);
    // 0.2 * 1000 and 0.4 * 500 are both 200, but neither fraction is exact in a float, hence the
    // tolerance.
    EXPECT_NEAR(input.GetTouch(0).position.x, 200.f, 1e-3f);
    EXPECT_NEAR(input.GetTouch(0).position.y, 200.f, 1e-3f);
    EXPECT_TRUE(input.GetKeyDown(Key::L));
}
