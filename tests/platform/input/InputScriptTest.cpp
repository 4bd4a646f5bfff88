/*
 * Checks the text scripts that stand in for a player: first that a script's text becomes timed
 * events or a precise error, then that those events reach an Input in the right frames. The feed
 * tests share one loop: BeginFrame opens a frame, Feed hands over what is due at the given game
 * time, and then the touches and keys are read. One script ends with a quit, which sets a request
 * in FrameLoop that outlives the script and has to be reset there.
 */
#include "platform/input/InputScript.h"

#include "AllocationCounter.h"
#include "platform/core/FrameLoop.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using engine::Input;
using engine::InputScript;
using engine::Key;
using engine::TouchPhase;
using engine::Vec2;

TEST(InputScriptParse, ReadsEveryActionAndSkipsCommentsAndBlankLines)
{
    const char* text = "# opening moves\n"
                       "\n"
                       "0 tap 10 20\n"
                       "0.5 down 1 2   # finger on the field\n"
                       "0.5 move 3.5 4\n"
                       "1 up 5 6\n"
                       "2 drag 100 200 400 250 0.5\n"
                       "3 key Escape\n"
                       "3 keydown d\r\n"
                       "4.25 keyup D\n"
                       "5 quit\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(text, "opening.txt", error)) << error;
    const std::vector<InputScript::Event>& events = script.Events();
    // Eleven lines give nine events: the opening comment and the blank line yield none, and the
    // comment behind "0.5 down 1 2" is cut off before the numbers are counted.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].action, InputScript::Action::TAP);
    EXPECT_EQ(events[0].fromPx, Vec2(10.f, 20.f));
    EXPECT_EQ(events[0].line, 3);
    EXPECT_EQ(events[2].fromPx, Vec2(3.5f, 4.f));
    EXPECT_EQ(events[4].action, InputScript::Action::DRAG);
    EXPECT_EQ(events[4].toPx, Vec2(400.f, 250.f));
    EXPECT_FLOAT_EQ(events[4].durationSeconds, 0.5f);
    EXPECT_EQ(events[5].key, Key::ESCAPE);
    EXPECT_EQ(events[6].action, InputScript::Action::KEY_DOWN);
    // A lower-case "d" names the same key as "D", and that line ends in \r\n, so the carriage
    // return must not become part of the name.
    EXPECT_EQ(events[6].key, Key::D);
    EXPECT_FLOAT_EQ(events[7].timeSeconds, 4.25f);
    EXPECT_EQ(events[8].action, InputScript::Action::QUIT);
}

TEST(InputScriptParse, BadLinesNameFileLineAndProblem)
{
    const struct
    {
        const char* text;
        const char* expectedError;
    } cases[] = {
        {"0 tap 1\n", "s.txt:1: \"tap\" takes 2 numbers, found 1"},
        {"0 tap 1 2 3\n", "s.txt:1: \"tap\" takes 2 numbers, found 3"},
        {"\n\nsoon tap 1 2\n", "s.txt:3: expected a game time in seconds (>= 0) first, found \"soon\""},
        {"-1 tap 1 2\n", "s.txt:1: expected a game time in seconds (>= 0) first, found \"-1\""},
        {"nan tap 1 2\n", "s.txt:1: expected a game time in seconds (>= 0) first, found \"nan\""},
        {"0 swipe 1 2\n", "s.txt:1: unknown action \"swipe\" (expected tap, down, move, up, drag, key, "
                          "keydown, keyup or quit)"},
        {"0\n",
         "s.txt:1: expected an action after the time (tap, down, move, up, drag, key, keydown, keyup, quit)"},
        {"2 quit now\n", "s.txt:1: \"quit\" takes 0 numbers, found 1"},
        {"0 move 1 x\n", "s.txt:1: expected a number for argument 2 of \"move\", found \"x\""},
        {"0 drag 1 2 3 4 -1\n", "s.txt:1: drag duration must be >= 0 seconds, found -1"},
        {"0 key Spacebar\n", "s.txt:1: unknown key name \"Spacebar\""},
        {"0 keydown\n", "s.txt:1: \"keydown\" takes one key name, found 0 words"},
        {"2 tap 1 2\n1 tap 1 2\n", "s.txt:2: time 1 is earlier than the line before (2)"},
        {"0 tap 1e30 2\n", "s.txt:1: argument 1 of \"tap\" is 1e+30 pixels; a coordinate is at most 100000"},
        {"0 drag 1 2 3 -200000 1\n",
         "s.txt:1: argument 4 of \"drag\" is -200000 pixels; a coordinate is at most 100000"},
    };
    for (const auto& c : cases)
    {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, "s.txt", error)) << c.text;
        EXPECT_EQ(error, c.expectedError);
        // In the row with times 2 and 1 the first line is valid, so this also shows that a late
        // error drops the events read before it.
        EXPECT_TRUE(script.Events().empty());
    }
}

TEST(InputScriptParse, AScriptBeyondItsEventOrSizeLimitIsRefusedWithTheLimitNamed)
{
    std::string text;
    // All lines carry time 1: equal times are accepted, and just a step backwards is an error.
    for (int i = 0; i < InputScript::MAX_EVENTS; ++i)
        text += "1 key A\n";
    InputScript script;
    std::string error;
    EXPECT_TRUE(script.Parse(text, "s.txt", error)) << error;
    EXPECT_EQ(script.Events().size(), static_cast<std::size_t>(InputScript::MAX_EVENTS));
    text += "# a comment is no event\n\n1 key A\n";
    EXPECT_FALSE(script.Parse(text, "s.txt", error));
    EXPECT_EQ(error, "s.txt:100003: more than 100000 events (the limit for an input script)");
    // The same object parsed successfully a moment ago, so a refused parse must clear the earlier
    // events too.
    EXPECT_TRUE(script.Events().empty());

    // A file is refused by its size before it is read whole; /dev/zero never ends.
    const test_support::ScratchFolder folder("big-script");
    const std::string big = folder / "big-script.txt";
    {
        // The inner block closes the file, and so flushes it, before LoadFile sees it. Its 5 MiB
        // are one long comment, so the size is the one thing that can get it refused.
        std::ofstream file(big, std::ios::binary);
        const std::string comments(1024 * 1024, '#');
        for (int i = 0; i < 5; ++i)
            file << comments;
    }
    EXPECT_FALSE(script.LoadFile(big, error));
    EXPECT_EQ(error, big + ": the input script is larger than 4 MiB (the limit)");
    EXPECT_FALSE(script.LoadFile("/dev/zero", error));
    EXPECT_EQ(error, "/dev/zero: the input script is larger than 4 MiB (the limit)");
}

TEST(InputScriptParse, LoadFileReportsTheFixturesBadLineAndAMissingFile)
{
    InputScript script;
    std::string error;
    const std::string path = std::string(TORVANE_FIXTURES_DIR) + "/input_script_drag_without_duration.txt";
    EXPECT_FALSE(script.LoadFile(path, error));
    EXPECT_EQ(error, path + ":3: \"drag\" takes 5 numbers, found 4");

    EXPECT_FALSE(script.LoadFile("/no/such/script.txt", error));
    EXPECT_EQ(error, "/no/such/script.txt: cannot open the input script (No such file or directory)");
}

namespace
{

// What the game would see of the script's finger in one frame. With a touchCount of 0 the other
// two fields are fillers and must not be compared.
struct Frame
{
    int touchCount;
    TouchPhase phase;
    Vec2 position;
};

// Runs the script at 10 frames per game second and records finger 1 in each frame.
std::vector<Frame> Play(InputScript& script, int frameCount)
{
    Input input;
    std::vector<Frame> frames;
    for (int i = 0; i < frameCount; ++i)
    {
        input.BeginFrame(0.1f);
        // The extra 1e-4 s keeps float rounding from putting a frame just short of a line's time:
        // frame 2 is fed 0.2001, clearly past a line at 0.2.
        script.Feed(input, i * 0.1f + 1e-4f);
        if (input.TouchCount() == 0)
            frames.push_back({0, TouchPhase::CANCELED, {}});
        else
            frames.push_back({input.TouchCount(), input.GetTouch(0).phase, input.GetTouch(0).position});
    }
    return frames;
}

} // namespace

TEST(InputScriptFeed, DragBeginsMovesAlongItsPathAndEndsAtItsEndPoint)
{
    InputScript script;
    std::string error;
    // The drag starts at 0.2 s and lasts 0.4 s, so at ten frames a second it begins in frame 2 and
    // ends in frame 6, moving 100 pixels a frame.
    ASSERT_TRUE(script.Parse("0.2 drag 100 50 500 50 0.4\n", "drag.txt", error)) << error;
    const std::vector<Frame> frames = Play(script, 9);
    const Frame expected[] = {
        {0, TouchPhase::CANCELED, {}},         {0, TouchPhase::CANCELED, {}},
        {1, TouchPhase::BEGAN, {100.f, 50.f}}, {1, TouchPhase::MOVED, {200.f, 50.f}},
        {1, TouchPhase::MOVED, {300.f, 50.f}}, {1, TouchPhase::MOVED, {400.f, 50.f}},
        {1, TouchPhase::ENDED, {500.f, 50.f}}, {0, TouchPhase::CANCELED, {}},
        {0, TouchPhase::CANCELED, {}},
    };
    ASSERT_EQ(frames.size(), std::size(expected));
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].touchCount, expected[i].touchCount);
        if (expected[i].touchCount == 0)
            continue;
        EXPECT_EQ(frames[i].phase, expected[i].phase);
        // Play's time offset shifts the finger a little: in frame 3 the drag is 0.1001 / 0.4 =
        // 0.25025 done, which gives x = 200.1 rather than 200.
        EXPECT_NEAR(frames[i].position.x, expected[i].position.x, 0.5f);
        EXPECT_NEAR(frames[i].position.y, expected[i].position.y, 0.5f);
    }
    EXPECT_TRUE(script.IsFinished());
}

TEST(InputScriptFeed, TapIsDownOneFrameUpTheNextAndKeyIsReleasedTheNextFrame)
{
    InputScript script;
    std::string error;
    // The first two lines share time 0, so both take effect in the first frame; the third falls
    // due just when the first tap is lifting.
    ASSERT_TRUE(script.Parse("0 tap 30 40\n0 key Space\n0.1 tap 60 40\n", "tap.txt", error)) << error;
    Input input;
    input.BeginFrame(0.f);
    script.Feed(input, 0.f);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_TRUE(input.GetKeyDown(Key::SPACE));

    input.BeginFrame(0.1f);
    script.Feed(input, 0.1f); // the second tap waits: the finger is lifting this frame
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::ENDED);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(30.f, 40.f));
    EXPECT_TRUE(input.GetKeyUp(Key::SPACE));
    EXPECT_FALSE(script.IsFinished());

    input.BeginFrame(0.1f);
    script.Feed(input, 0.2f);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::BEGAN);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(60.f, 40.f));
}

TEST(InputScriptFeed, LinesOfDifferentTimesNeverShareAFrameEvenWhenASlowFrameMadeThemAllDue)
{
    // A slow first frame makes every line due at once: a key held by one line and let go by the next is
    // still seen held, and a finger put down and lifted by two lines is still seen down; lines of one
    // moment come together.
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("0.3 keydown W\n0.5 keyup W\n0.5 keydown A\n0.6 down 5 5\n0.7 up 5 5\n", "slow.txt",
                             error))
        << error;
    Input input;
    // Game time 2 is past the last line at 0.7, so from here on it is the rule of one moment per
    // frame, not the clock, that holds lines back.
    input.BeginFrame(2.f);
    script.Feed(input, 2.f);
    EXPECT_TRUE(input.GetKeyDown(Key::W));
    EXPECT_FALSE(input.GetKeyDown(Key::A));

    input.BeginFrame(0.016f);
    script.Feed(input, 2.016f);
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_TRUE(input.GetKeyDown(Key::A)) << "the same moment as W's release";
    EXPECT_EQ(input.TouchCount(), 0);

    input.BeginFrame(0.016f);
    script.Feed(input, 2.032f);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::BEGAN);

    input.BeginFrame(0.016f);
    script.Feed(input, 2.048f);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::ENDED);
}

TEST(InputScriptFeed, OneLongFrameSpanningSeveralLinesStillPlaysThemInTheScriptsOrder)
{
    // On the real clock a slow frame may reach past several lines at once: the back key timed after a
    // tap must not reach the game before the tap is over, a second key press must not merge into the
    // first, and the script's quit comes last.
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("0.3 tap 30 40\n0.8 key Escape\n1.0 key Escape\n1.5 quit\n", "slow.txt", error))
        << error;
    Input input;
    struct Seen
    {
        bool isTouchDown, isTouchUp, isEscapeDown;
    };
    std::vector<Seen> frames;
    // The bound of 8 ends the loop if no quit comes. The request is tested before each pass, so
    // the frame in which the quit plays is still recorded, which makes seven.
    for (int i = 0; i < 8 && !engine::FrameLoop::IsQuitRequested(); ++i)
    {
        input.BeginFrame(2.f);
        script.Feed(input, 2.f + 2.f * i); // every line is due from the first frame
        const bool hasTouch = input.TouchCount() > 0;
        frames.push_back({hasTouch && input.GetTouch(0).phase == TouchPhase::BEGAN,
                          hasTouch && input.GetTouch(0).phase == TouchPhase::ENDED,
                          input.GetKeyDown(Key::ESCAPE)});
    }
    EXPECT_TRUE(engine::FrameLoop::IsQuitRequested());
    // The request belongs to FrameLoop and would still be set for later tests. It is cleared
    // before the ASSERT below, which may leave the test early.
    engine::FrameLoop::Reset();
    const Seen expected[] = {
        {true, false, false},  // the tap goes down
        {false, true, false},  // and up; the key waits
        {false, false, true},  // the first back key
        {false, false, false}, // its release
        {false, false, true},  // the second
        {false, false, false}, // its release
        {false, false, false}, // the quit
    };
    ASSERT_EQ(frames.size(), std::size(expected));
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].isTouchDown, expected[i].isTouchDown);
        EXPECT_EQ(frames[i].isTouchUp, expected[i].isTouchUp);
        EXPECT_EQ(frames[i].isEscapeDown, expected[i].isEscapeDown);
    }
}

TEST(InputScriptFeed, FeedingAllocatesNothing)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 drag 0 0 100 100 1\n1.5 tap 5 5\n1.6 key J\n1.7 keydown K\n1.8 keyup K\n",
                             "a.txt", error));
    Input input;
    alloc_counter::Start();
    // Forty frames of 0.05 s reach 39 * 0.05 = 1.95 s, past the last line at 1.8. Parse ran before
    // counting began, so it is free to allocate.
    for (int i = 0; i < 40; ++i)
    {
        input.BeginFrame(0.05f);
        script.Feed(input, i * 0.05f);
    }
    EXPECT_EQ(alloc_counter::Stop(), 0u);
    // Without this check a script that never played would pass the allocation test as well.
    EXPECT_TRUE(script.IsFinished());
}
