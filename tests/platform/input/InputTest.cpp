/*
 * Drives Input by hand, as a platform layer would, and checks what a game reads back. BeginFrame
 * opens a frame with its length in seconds and ages the last frame's changes; the On... calls then
 * alter the state, and reads see it at once. Touches, the left mouse button acting as a finger,
 * and keys follow the same pattern: a press or release shows as new for one frame. Further tests
 * cover focus loss, the UI query, the current-input pointer and allocations.
 */
#include "platform/input/Input.h"

#include "AllocationCounter.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Input;
using engine::Key;
using engine::MouseButton;
using engine::TouchAction;
using engine::TouchPhase;
using engine::Vec2;

namespace
{

constexpr float FRAME_SECONDS = 1.f / 60.f;

} // namespace

TEST(InputTouches, FingerGoesThroughBeganMovedStationaryEndedThenDisappears)
{
    Input input;
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(7, TouchAction::DOWN, {100.f, 200.f});
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_EQ(input.GetTouch(0).fingerId, 7);

    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(7, TouchAction::MOVE, {110.f, 195.f});
    input.OnTouch(7, TouchAction::MOVE, {130.f, 190.f});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::MOVED);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(130.f, 190.f));
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(30.f, -10.f)); // both moves of the frame add up
    EXPECT_NEAR(input.GetTouch(0).deltaTime, FRAME_SECONDS, 1e-6f);

    input.BeginFrame(FRAME_SECONDS);
    // No event came in this frame, so BeginFrame alone turns the moved finger stationary and
    // clears its delta.
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::STATIONARY);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2());

    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(7, TouchAction::MOVE, {140.f, 190.f});
    EXPECT_NEAR(input.GetTouch(0).deltaTime, 2.f * FRAME_SECONDS, 1e-6f); // time since it last moved

    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(7, TouchAction::UP, {145.f, 190.f});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::ENDED);
    // The lift carries its own position, so it still yields a delta: 145 - 140 = 5.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(5.f, 0.f));

    input.BeginFrame(FRAME_SECONDS);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(InputTouches, TapWithinOneFrameIsReportedBeganThenEndedNextFrame)
{
    Input input;
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(1, TouchAction::DOWN, {10.f, 10.f});
    // The lift arrives before the game has seen the finger at all. It is held back so that BEGAN
    // gets a frame of its own, and its position of 12 is reported with ENDED in the next.
    input.OnTouch(1, TouchAction::UP, {12.f, 10.f});
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::BEGAN);

    input.BeginFrame(FRAME_SECONDS);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(12.f, 10.f));

    input.BeginFrame(FRAME_SECONDS);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(InputTouches, QuickSecondTapAtTheSamePlaceCountsTwoButSlowOrFarOneDoesNot)
{
    struct Case
    {
        const char* name;
        float pauseSeconds;
        Vec2 secondAt;
        int expectedTapCount;
    };
    // The first row pauses 0.2 s and moves 5 pixels; the others break one condition each, with a
    // pause of 0.8 s or a distance of 200 pixels.
    const Case cases[] = {
        {"quick and near", 0.2f, {105.f, 100.f}, 2},
        {"too slow", 0.8f, {100.f, 100.f}, 1},
        {"too far", 0.2f, {300.f, 100.f}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Input input;
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(3, TouchAction::DOWN, {100.f, 100.f});
        input.BeginFrame(FRAME_SECONDS);
        input.OnTouch(3, TouchAction::UP, {100.f, 100.f});
        // Input keeps time from the lengths given to BeginFrame, so this one long frame is the
        // whole pause.
        input.BeginFrame(c.pauseSeconds);
        // The new finger id shows that a double tap is judged by time and place, not by which
        // finger made it.
        input.OnTouch(4, TouchAction::DOWN, c.secondAt);
        ASSERT_EQ(input.TouchCount(), 1);
        EXPECT_EQ(input.GetTouch(0).tapCount, c.expectedTapCount);
    }
}

TEST(InputTouches, ExtraFingersBeyondCapacityAndStrayEventsAreIgnored)
{
    Input input;
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(99, TouchAction::MOVE, {1.f, 1.f}); // never went down
    input.OnTouch(98, TouchAction::UP, {1.f, 1.f});
    EXPECT_EQ(input.TouchCount(), 0);
    // Ids start at 1, so slot MAX_TOUCHES - 1 ends up with id MAX_TOUCHES. Three more fingers
    // follow, and the last check shows that they did not push that one out.
    for (int i = 0; i < Input::MAX_TOUCHES + 3; ++i)
        input.OnTouch(i + 1, TouchAction::DOWN, {float(i), 0.f});
    EXPECT_EQ(input.TouchCount(), Input::MAX_TOUCHES);
    EXPECT_EQ(input.GetTouch(Input::MAX_TOUCHES - 1).fingerId, Input::MAX_TOUCHES);
}

TEST(InputMouse, LeftButtonActsAsFingerZeroThroughEveryPhase)
{
    Input input;
    input.BeginFrame(FRAME_SECONDS);
    input.OnMouseMove({50.f, 60.f});
    EXPECT_EQ(input.TouchCount(), 0); // hovering is not a touch
    input.OnMouseButton(MouseButton::LEFT, true, {50.f, 60.f});
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, Input::MOUSE_FINGER_ID);
    EXPECT_TRUE(input.GetTouch(0).isMouse);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::LEFT));

    input.BeginFrame(FRAME_SECONDS);
    input.OnMouseMove({70.f, 60.f});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::MOVED);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(20.f, 0.f));
    // A press shows in GetMouseButtonDown for one frame, while GetMouseButton stays true for as
    // long as the button is held.
    EXPECT_FALSE(input.GetMouseButtonDown(MouseButton::LEFT));
    EXPECT_TRUE(input.GetMouseButton(MouseButton::LEFT));

    input.BeginFrame(FRAME_SECONDS);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::STATIONARY);

    input.BeginFrame(FRAME_SECONDS);
    // No OnMouseMove reports this place, so the final position has to come from the button event
    // itself.
    input.OnMouseButton(MouseButton::LEFT, false, {72.f, 61.f});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(72.f, 61.f));
    EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::LEFT));

    input.BeginFrame(FRAME_SECONDS);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(InputMouse, RealTouchesHideTheMouseFingerAndRightButtonMakesNoTouch)
{
    Input input;
    input.BeginFrame(FRAME_SECONDS);
    input.OnMouseButton(MouseButton::RIGHT, true, {5.f, 5.f});
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::RIGHT));
    input.OnMouseButton(MouseButton::LEFT, true, {5.f, 5.f});
    input.OnTouch(42, TouchAction::DOWN, {300.f, 300.f});
    // The left button is still held, yet the count is 1 rather than 2, because a real finger takes
    // the mouse's finger out of the list.
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 42);
    EXPECT_FALSE(input.GetTouch(0).isMouse);
}

TEST(InputMouse, PressAgainInTheFrameTheClickEndedStartsANewTouchNextFrame)
{
    Input input;
    input.BeginFrame(FRAME_SECONDS);
    input.OnMouseButton(MouseButton::LEFT, true, {5.f, 5.f});
    input.BeginFrame(FRAME_SECONDS);
    input.OnMouseButton(MouseButton::LEFT, false, {5.f, 5.f});
    // The mouse finger cannot show ENDED and BEGAN at once, so the new press waits until the ended
    // click has had its frame.
    input.OnMouseButton(MouseButton::LEFT, true, {5.f, 5.f});
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::ENDED);
    input.BeginFrame(FRAME_SECONDS);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_EQ(input.GetTouch(0).tapCount, 2);
}

TEST(InputKeys, DownHeldUpFollowTheFrames)
{
    Input input;
    input.BeginFrame(FRAME_SECONDS);
    input.OnKey(Key::SPACE, true);
    EXPECT_TRUE(input.GetKeyDown(Key::SPACE));
    // Keys can be asked for by enum or by name, and names ignore case: "Space" here and "space"
    // below mean the same key.
    EXPECT_TRUE(input.GetKey("Space"));
    input.OnKey(Key::SPACE, true); // a second down without an up is not a new press
    input.BeginFrame(FRAME_SECONDS);
    EXPECT_FALSE(input.GetKeyDown(Key::SPACE));
    EXPECT_TRUE(input.GetKey(Key::SPACE));
    input.OnKey(Key::SPACE, false);
    EXPECT_TRUE(input.GetKeyUp("space"));
    EXPECT_FALSE(input.GetKey(Key::SPACE));
    input.BeginFrame(FRAME_SECONDS);
    EXPECT_FALSE(input.GetKeyUp(Key::SPACE));

    // A press and release inside one frame is still seen.
    input.OnKey(Key::ESCAPE, true);
    // The down edge is kept apart from the held state, so it survives the release that follows in
    // the same frame.
    input.OnKey(Key::ESCAPE, false);
    EXPECT_TRUE(input.GetKeyDown("Escape"));
    EXPECT_TRUE(input.GetKeyUp("Escape"));
}

TEST(InputKeys, EveryKeyNameRoundTripsAndUnknownNamesAreRejected)
{
    // Walks the enum by number, so its values must run from 0 without gaps, with COUNT last. The
    // round trip also fails if two keys share a name, since one would come back as the other.
    for (int i = 0; i < static_cast<int>(Key::COUNT); ++i)
    {
        const Key key = static_cast<Key>(i);
        EXPECT_EQ(engine::KeyFromName(engine::KeyName(key)), key) << engine::KeyName(key);
    }
    const struct
    {
        const char* name;
        std::optional<Key> key;
    } cases[] = {
        {"Escape", Key::ESCAPE}, {"enter", Key::ENTER}, {"Return", Key::ENTER},
        {"F11", Key::F11},       {"w", Key::W},         {"7", Key::NUM_7},
        {"Left", Key::LEFT},     {"", std::nullopt},    {"Spacebar", std::nullopt},
        {"F13", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::KeyFromName(c.name), c.key) << c.name;

    Input input;
    // The log is silenced just around the unknown name and restored at once, so that later tests
    // are not muted.
    engine::SetLogQuiet(true);
    EXPECT_FALSE(input.GetKey("NoSuchKey"));
    engine::SetLogQuiet(false);
}

TEST(InputFocus, ReleaseAllLetsGoOfKeysButtonsAndTouches)
{
    Input input;
    input.BeginFrame(FRAME_SECONDS);
    input.OnKey(Key::D, true);
    input.OnTouch(5, TouchAction::DOWN, {1.f, 1.f});
    input.BeginFrame(FRAME_SECONDS);
    // The two kinds end differently: the key reports an ordinary release, while the touch becomes
    // CANCELED, so a game can tell lost focus from a finished tap.
    input.ReleaseAll();
    EXPECT_FALSE(input.GetKey(Key::D));
    EXPECT_TRUE(input.GetKeyUp(Key::D));
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::CANCELED);
    input.BeginFrame(FRAME_SECONDS);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(InputUi, PointerOverUiAsksTheInstalledQueryAtTheFingersPosition)
{
    Input input;
    EXPECT_FALSE(input.IsPointerOverUi(Input::MOUSE_FINGER_ID)); // nothing installed
    std::vector<Vec2> asked;
    // The lambda captures nothing; it reaches the vector through the context pointer, which must
    // stay valid while the query is installed. It notes each position it is asked about for the
    // comparison at the end.
    input.SetPointerOverUiQuery(
        [](Vec2 px, void* context)
        {
            static_cast<std::vector<Vec2>*>(context)->push_back(px);
            return px.x < 100.f; // a button along the left edge
        },
        &asked);
    input.BeginFrame(FRAME_SECONDS);
    input.OnTouch(2, TouchAction::DOWN, {50.f, 10.f});
    input.OnTouch(3, TouchAction::DOWN, {500.f, 10.f});
    input.OnMouseMove({20.f, 20.f});
    EXPECT_TRUE(input.IsPointerOverUi(2));
    EXPECT_FALSE(input.IsPointerOverUi(3));
    // No finger has id 77, so the answer is false without asking the query: the four calls here
    // leave three entries in the list.
    EXPECT_FALSE(input.IsPointerOverUi(77));
    EXPECT_TRUE(input.IsPointerOverUi(Input::MOUSE_FINGER_ID)); // the hovering mouse
    EXPECT_EQ(asked, (std::vector<Vec2>{{50.f, 10.f}, {500.f, 10.f}, {20.f, 20.f}}));
}

TEST(InputCurrent, CurrentPointerIsClearedWhenThatInputIsDestroyed)
{
    {
        // The inner block ends this Input's life before the last check, which shows that no
        // dangling pointer is left in Input::current.
        Input input;
        input.MakeCurrent();
        EXPECT_EQ(Input::current, &input);
    }
    EXPECT_EQ(Input::current, nullptr);
}

TEST(InputAllocation, BusyFramesAllocateNothing)
{
    Input input;
    alloc_counter::Start();
    // Each finger goes through ten cycles of 20 frames: down in frame 0, moving up to frame 19,
    // and lifted at the end of it. Button and key change in rhythms of two and three frames, so
    // the edges fall together in varying ways.
    for (int frame = 0; frame < 200; ++frame)
    {
        input.BeginFrame(FRAME_SECONDS);
        for (int finger = 0; finger < 4; ++finger)
        {
            const Vec2 at{float(frame + finger * 50), 100.f};
            input.OnTouch(finger, frame % 20 == 0 ? TouchAction::DOWN : TouchAction::MOVE, at);
            if (frame % 20 == 19)
                input.OnTouch(finger, TouchAction::UP, at);
        }
        input.OnMouseButton(MouseButton::LEFT, frame % 2 == 0, {1.f, 2.f});
        input.OnKey(Key::A, frame % 3 == 0);
        (void)input.GetKey("A");
    }
    EXPECT_EQ(alloc_counter::Stop(), 0u);
}
