#pragma once

#include "platform/core/Math.h"
#include "platform/input/Input.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// Scripted player input for tests, demos and replays: a text file with one event per line,
///
///     <gameTimeSeconds> tap X Y                         finger down this frame, up the next
///     <gameTimeSeconds> down X Y | move X Y | up X Y    one finger event
///     <gameTimeSeconds> drag X1 Y1 X2 Y2 DURATION       down at X1 Y1, then moves toward X2 Y2 over
///                                                       DURATION game seconds, up at X2 Y2
///     <gameTimeSeconds> key NAME                        pressed this frame, released the next
///     <gameTimeSeconds> keydown NAME | keyup NAME       one key event
///     <gameTimeSeconds> quit                            the run ends, as when the window is closed
///
/// Coordinates are screen pixels (origin top-left, y down), key names are those of `KeyName`, a `#`
/// starts a comment, blank lines are skipped. Lines must be in non-decreasing time order. Every
/// finger event is played as finger `SCRIPT_FINGER_ID` (a real touch, not the mouse).
class InputScript
{
public:
    /// Finger id of scripted touches.
    static constexpr std::int64_t SCRIPT_FINGER_ID = 1;
    /// The most events a script may hold (an hour of play at a tap every 40 ms). More are refused
    /// with the limit named, as is a file larger than `MAX_FILE_BYTES`.
    static constexpr int MAX_EVENTS = 100'000;
    static constexpr std::size_t MAX_FILE_BYTES = 4 * 1024 * 1024;
    /// Coordinates beyond this many pixels from the origin are refused: no screen is that large, and a
    /// drag toward 1e30 would move the finger by nothing but rounding.
    static constexpr float MAX_COORDINATE_PX = 100'000.f;

    /// One parsed line.
    enum class Action : std::uint8_t
    {
        TAP,
        DOWN,
        MOVE,
        UP,
        DRAG,
        KEY,
        KEY_DOWN,
        KEY_UP,
        QUIT,
    };
    struct Event
    {
        float timeSeconds = 0.f; ///< game time at which it starts
        Action action = Action::TAP;
        Vec2 fromPx;                 ///< position (the start of a drag)
        Vec2 toPx;                   ///< end of a drag
        float durationSeconds = 0.f; ///< length of a drag in game seconds (>= 0)
        Key key = Key::A;
        int line = 0; ///< line in the source text, from 1
    };

    /// Parses `text`; `fileName` only labels messages. On a bad line, or more than `MAX_EVENTS`
    /// events, returns false, leaves the script empty and sets `error` to "file:line: what is wrong".
    bool Parse(std::string_view text, std::string_view fileName, std::string& error);
    /// Reads and parses a file. False with "path: cannot be opened", the size limit, or a parse message
    /// in `error`.
    bool LoadFile(const std::string& path, std::string& error);

    /// The parsed events in file order.
    const std::vector<Event>& Events() const { return events; }

    /// Emits into `input` the events due at `gameTimeNow` (game seconds; call once per frame after
    /// Input::BeginFrame), one moment of the script per call: lines with the same time come together,
    /// a later time waits for the next call even when it is due too, so the game sees each moment's
    /// effect before the next. Taps and `key` lines finish on the next call; drags move the finger each
    /// call by the share of their duration that has passed and lift it on the first call at or after
    /// their end. A tap, down or drag never starts in the frame the finger went down or up for an
    /// earlier line; it waits for the next call, so each touch is seen to end before the next begins.
    /// A line timed later than a tap or `key` line that is still being pressed or released waits as
    /// well, so that one long frame spanning several lines still plays them in the script's order;
    /// lines of the same time go together. A `quit` line asks the frame loop to quit
    /// (FrameLoop::RequestQuit). Allocates nothing.
    void Feed(Input& input, float gameTimeNow);
    /// True once every event has been emitted and nothing is still held by the script.
    bool IsFinished() const;
    /// Starts again from the first event.
    void Rewind();

private:
    std::vector<Event> events;
    std::size_t nextEvent = 0; // first event not yet started
    // live state: what started on an earlier frame and finishes later
    bool isTapUpPending = false;
    Vec2 tapUpPx;
    float pressTimeSeconds = 0.f; // time of the last tap or key line begun
    bool hasActiveDrag = false;
    Event activeDrag;
    static constexpr int MAX_PENDING_KEY_UPS = static_cast<int>(Key::COUNT);
    Key pendingKeyUps[MAX_PENDING_KEY_UPS] = {};
    int pendingKeyUpCount = 0;
};

} // namespace engine
