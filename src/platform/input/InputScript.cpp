#include "platform/input/InputScript.h"

#include "platform/core/FileContents.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace engine
{

namespace
{

struct ActionName
{
    std::string_view name;
    InputScript::Action action;
    int numberCount; // numbers after the action word; -1 for a key name
};

constexpr ActionName ACTIONS[] = {
    {"tap", InputScript::Action::TAP, 2},           {"down", InputScript::Action::DOWN, 2},
    {"move", InputScript::Action::MOVE, 2},         {"up", InputScript::Action::UP, 2},
    {"drag", InputScript::Action::DRAG, 5},         {"key", InputScript::Action::KEY, -1},
    {"keydown", InputScript::Action::KEY_DOWN, -1}, {"keyup", InputScript::Action::KEY_UP, -1},
    {"quit", InputScript::Action::QUIT, 0},
};

// Splits on spaces and tabs; returns the number of words (at most capacity; extra words are counted).
int SplitWords(std::string_view line, std::string_view* words, int capacity)
{
    int count = 0;
    std::size_t i = 0;
    while (i < line.size())
    {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i == line.size())
            break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (count < capacity)
            words[count] = line.substr(start, i - start);
        ++count;
    }
    return count;
}

bool ParseFloat(std::string_view word, float& value)
{
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

} // namespace

bool InputScript::Parse(std::string_view text, std::string_view fileName, std::string& error)
{
    events.clear();
    Rewind();
    std::vector<Event> parsed;
    int lineNumber = 0;
    float previousTime = 0.f;
    std::size_t pos = 0;
    while (pos <= text.size())
    {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);

        constexpr int MAX_WORDS = 8;
        std::string_view words[MAX_WORDS];
        const int wordCount = SplitWords(line, words, MAX_WORDS);
        if (wordCount == 0)
            continue;
        auto fail = [&](const std::string& what)
        {
            error = fmt::format("{}:{}: {}", fileName, lineNumber, what);
            return false;
        };

        if (parsed.size() == static_cast<std::size_t>(MAX_EVENTS))
            return fail(fmt::format("more than {} events (the limit for an input script)", MAX_EVENTS));
        Event event;
        event.line = lineNumber;
        if (!ParseFloat(words[0], event.timeSeconds) || event.timeSeconds < 0.f)
            return fail(fmt::format("expected a game time in seconds (>= 0) first, found \"{}\"", words[0]));
        if (event.timeSeconds < previousTime)
            return fail(
                fmt::format("time {} is earlier than the line before ({})", event.timeSeconds, previousTime));
        if (wordCount < 2)
            return fail(
                "expected an action after the time (tap, down, move, up, drag, key, keydown, keyup, quit)");

        const ActionName* action = nullptr;
        for (const ActionName& a : ACTIONS)
        {
            if (a.name == words[1])
                action = &a;
        }
        if (action == nullptr)
            return fail(fmt::format(
                "unknown action \"{}\" (expected tap, down, move, up, drag, key, keydown, keyup or quit)",
                words[1]));
        event.action = action->action;

        const int argumentCount = wordCount - 2;
        if (action->numberCount < 0)
        {
            if (argumentCount != 1)
                return fail(
                    fmt::format("\"{}\" takes one key name, found {} words", action->name, argumentCount));
            const std::optional<Key> key = KeyFromName(words[2]);
            if (!key)
                return fail(fmt::format("unknown key name \"{}\"", words[2]));
            event.key = *key;
        }
        else
        {
            if (argumentCount != action->numberCount)
                return fail(fmt::format("\"{}\" takes {} numbers, found {}", action->name,
                                        action->numberCount, argumentCount));
            float numbers[5] = {};
            for (int i = 0; i < action->numberCount; ++i)
            {
                if (!ParseFloat(words[2 + i], numbers[i]))
                    return fail(fmt::format("expected a number for argument {} of \"{}\", found \"{}\"",
                                            i + 1, action->name, words[2 + i]));
                const bool isDuration = event.action == Action::DRAG && i == 4;
                if (!isDuration && std::fabs(numbers[i]) > MAX_COORDINATE_PX)
                    return fail(fmt::format("argument {} of \"{}\" is {} pixels; a coordinate is at most {}",
                                            i + 1, action->name, numbers[i], MAX_COORDINATE_PX));
            }
            event.fromPx = {numbers[0], numbers[1]};
            event.toPx = event.fromPx;
            if (event.action == Action::DRAG)
            {
                event.toPx = {numbers[2], numbers[3]};
                event.durationSeconds = numbers[4];
                if (event.durationSeconds < 0.f)
                    return fail(fmt::format("drag duration must be >= 0 seconds, found {}", numbers[4]));
            }
        }
        previousTime = event.timeSeconds;
        parsed.push_back(event);
    }
    events = std::move(parsed);
    return true;
}

bool InputScript::LoadFile(const std::string& path, std::string& error)
{
    std::string text;
    if (!ReadFileContents(path, MAX_FILE_BYTES, path, "input script", text, error))
    {
        events.clear();
        Rewind();
        return false;
    }
    return Parse(text, path, error);
}

void InputScript::Rewind()
{
    nextEvent = 0;
    isTapUpPending = false;
    hasActiveDrag = false;
    pendingKeyUpCount = 0;
}

bool InputScript::IsFinished() const
{
    return nextEvent == events.size() && !isTapUpPending && !hasActiveDrag && pendingKeyUpCount == 0;
}

void InputScript::Feed(Input& input, float gameTimeNow)
{
    // First finish what earlier frames started, so a tap's up comes one frame after its down. A finger
    // lifted in this frame (or still down) goes down again only in a later frame, so the game sees the
    // end of one touch before the next begins.
    bool isFingerBusy = isTapUpPending || hasActiveDrag;
    // A tap or key line is under way from the frame it is pressed to the frame it is released. A
    // frame that spans several lines (a real-time run on a slow or loaded machine) must not let a
    // later line overtake it: a back key timed after a tap would reach the game before the tap ends.
    bool isPressUnderWay = isTapUpPending || pendingKeyUpCount > 0;
    if (isTapUpPending)
    {
        input.OnTouch(SCRIPT_FINGER_ID, TouchAction::UP, tapUpPx);
        isTapUpPending = false;
    }
    for (int i = 0; i < pendingKeyUpCount; ++i)
        input.OnKey(pendingKeyUps[i], false);
    pendingKeyUpCount = 0;
    if (hasActiveDrag)
    {
        const Event& drag = activeDrag;
        const float elapsed = gameTimeNow - drag.timeSeconds;
        if (elapsed >= drag.durationSeconds)
        {
            input.OnTouch(SCRIPT_FINGER_ID, TouchAction::MOVE, drag.toPx);
            input.OnTouch(SCRIPT_FINGER_ID, TouchAction::UP, drag.toPx);
            hasActiveDrag = false;
        }
        else
        {
            input.OnTouch(SCRIPT_FINGER_ID, TouchAction::MOVE,
                          Lerp(drag.fromPx, drag.toPx, elapsed / drag.durationSeconds));
        }
    }

    // One moment of the script per frame as well: lines written for different times never reach the
    // game in the same frame, so a key held by one line and let go by the next is seen held, and a
    // finger put down and lifted by two lines is seen down.
    const float moment = nextEvent < events.size() ? events[nextEvent].timeSeconds : 0.f;
    while (nextEvent < events.size() && events[nextEvent].timeSeconds <= gameTimeNow &&
           events[nextEvent].timeSeconds == moment)
    {
        const Event& event = events[nextEvent];
        if (isPressUnderWay && event.timeSeconds > pressTimeSeconds)
            break; // after the press it follows
        if ((event.action == Action::TAP || event.action == Action::DRAG || event.action == Action::DOWN) &&
            isFingerBusy)
            break; // start this one next frame
        ++nextEvent;
        switch (event.action)
        {
        case Action::TAP:
            input.OnTouch(SCRIPT_FINGER_ID, TouchAction::DOWN, event.fromPx);
            isFingerBusy = true;
            isTapUpPending = true;
            tapUpPx = event.fromPx;
            isPressUnderWay = true;
            pressTimeSeconds = event.timeSeconds;
            break;
        case Action::DOWN:
            input.OnTouch(SCRIPT_FINGER_ID, TouchAction::DOWN, event.fromPx);
            isFingerBusy = true;
            break;
        case Action::MOVE:
            input.OnTouch(SCRIPT_FINGER_ID, TouchAction::MOVE, event.fromPx);
            break;
        case Action::UP:
            input.OnTouch(SCRIPT_FINGER_ID, TouchAction::UP, event.fromPx);
            isFingerBusy = true;
            break;
        case Action::DRAG:
            input.OnTouch(SCRIPT_FINGER_ID, TouchAction::DOWN, event.fromPx);
            activeDrag = event;
            hasActiveDrag = true;
            isFingerBusy = true;
            break;
        case Action::KEY:
            input.OnKey(event.key, true);
            if (pendingKeyUpCount < MAX_PENDING_KEY_UPS)
                pendingKeyUps[pendingKeyUpCount++] = event.key;
            isPressUnderWay = true;
            pressTimeSeconds = event.timeSeconds;
            break;
        case Action::KEY_DOWN:
            input.OnKey(event.key, true);
            break;
        case Action::KEY_UP:
            input.OnKey(event.key, false);
            break;
        case Action::QUIT:
            FrameLoop::RequestQuit();
            break;
        }
    }
}

} // namespace engine
