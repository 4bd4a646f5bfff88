/*
 * Turns finger, mouse and key events into state the game can read once per frame. BeginFrame must
 * run first: it advances the input clock, retires touches that have already been reported as
 * finished and clears the Down/Up flags. The On... calls then change that state, and the getters
 * only read it. Real fingers and the touch emulated by the left button go through the same
 * BeginTouch, ApplyTouch and AdvanceTouch steps, but the emulated one lives in its own record and
 * is hidden while real touches exist. Both share the clock and the last-tap fields, which decide
 * multi-taps.
 */
#include "platform/input/Input.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

namespace engine
{

namespace
{

// Indexed by the numeric value of Key, so the order must match the enum: 26 letters and 10 digits
// come first, which puts "Escape" at index 36, the value of Key::ESCAPE.
constexpr std::string_view KEY_NAMES[] = {
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "Escape",
    "Enter",
    "Space",
    "Tab",
    "Backspace",
    "Left",
    "Right",
    "Up",
    "Down",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "LeftAlt",
    "RightAlt",
};
// Catches a missing or extra name, but not two names in swapped order.
static_assert(std::size(KEY_NAMES) == static_cast<std::size_t>(Key::COUNT), "one name per key");

// Folds only the ASCII letters a to z by hand, so the result does not depend on the locale; other
// characters must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Held/Down/Up bookkeeping shared by mouse buttons and keys.
template <std::size_t N>
void SetPressed(std::array<bool, N>& held, std::array<bool, N>& down, std::array<bool, N>& up,
                std::size_t index, bool isDown)
{
    // Only a real change of state sets a flag, so a repeated press or release does nothing. Down
    // and Up are separate, so a press and release within one frame leave both set with held false.
    if (isDown && !held[index])
    {
        held[index] = true;
        down[index] = true;
    }
    else if (!isDown && held[index])
    {
        held[index] = false;
        up[index] = true;
    }
}

bool IsFinished(TouchPhase phase)
{
    return phase == TouchPhase::ENDED || phase == TouchPhase::CANCELED;
}

} // namespace

std::string_view KeyName(Key key)
{
    // Key::COUNT would index one past the end of the table.
    TORVANE_ASSERT(key < Key::COUNT, "KeyName needs a real key");
    return KEY_NAMES[static_cast<std::size_t>(key)];
}

std::optional<Key> KeyFromName(std::string_view name)
{
    for (std::size_t i = 0; i < std::size(KEY_NAMES); ++i)
    {
        if (EqualsIgnoringCase(name, KEY_NAMES[i]))
            return static_cast<Key>(i);
    }
    // "Return" is an alias for reading only; KeyName still gives "Enter" for this key.
    if (EqualsIgnoringCase(name, "Return"))
        return Key::ENTER;
    return std::nullopt;
}

Input* Input::current = nullptr;

Input::~Input()
{
    // Another Input may have become current since, and destroying this one must not clear it.
    if (current == this)
        current = nullptr;
}

void Input::BeginFrame(float realDeltaSeconds)
{
    // The negated comparison also catches NaN, for which every ordered comparison is false;
    // isfinite then catches positive infinity.
    if (!(realDeltaSeconds >= 0.f) || !std::isfinite(realDeltaSeconds))
        realDeltaSeconds = 0.f; // a broken clock must not poison every touch's timing
    // The clock moves before any touch is advanced, because AdvanceTouch and BeginTouch take their
    // times from it.
    clockSeconds += realDeltaSeconds;

    // Compacts the array in place: kept never passes i, so no unread record is overwritten and the
    // survivors stay in the order they began.
    int kept = 0;
    for (int i = 0; i < touchCount; ++i)
    {
        if (IsFinished(touches[i].touch.phase))
            continue;
        touches[kept] = touches[i];
        AdvanceTouch(touches[kept], realDeltaSeconds);
        ++kept;
    }
    touchCount = kept;

    if (hasMouseTouch)
    {
        if (IsFinished(mouseTouch.touch.phase))
            hasMouseTouch = false;
        else
            AdvanceTouch(mouseTouch, realDeltaSeconds);
    }
    if (!hasMouseTouch && mouseHeld[static_cast<std::size_t>(MouseButton::LEFT)])
    {
        // Pressed again in the frame the previous emulated touch ended: that end has been shown, so
        // the new press becomes its own touch now.
        BeginTouch(mouseTouch, MOUSE_FINGER_ID, mousePositionPx);
        hasMouseTouch = true;
    }

    // Only the change flags are cleared. The held arrays carry over, which is how a key stays
    // readable as held across frames.
    mouseDown.fill(false);
    mouseUp.fill(false);
    keyDown.fill(false);
    keyUp.fill(false);
}

void Input::AdvanceTouch(TouchRecord& record, float realDeltaSeconds)
{
    Touch& touch = record.touch;
    touch.deltaPosition = {};
    record.hasMovedThisFrame = false;
    // Set before the pending-end branch, so a touch whose end is reported late also gets the time
    // since it began.
    touch.deltaTime = clockSeconds - record.lastChangeSeconds;
    if (record.isEndPending)
    {
        // Lifted in the frame it began: report the end now so the BEGAN frame was seen.
        touch.deltaPosition = record.pendingEndPx - touch.position;
        touch.position = record.pendingEndPx;
        touch.phase = record.isCancelPending ? TouchPhase::CANCELED : TouchPhase::ENDED;
        record.isEndPending = false;
        record.isCancelPending = false;
        // A cancelled touch leaves the last-tap fields alone, so it cannot count as the first half
        // of a double tap.
        if (touch.phase == TouchPhase::ENDED)
        {
            lastTapEndSeconds = clockSeconds;
            lastTapEndPx = touch.position;
            lastTapCount = touch.tapCount;
        }
        return;
    }
    touch.phase = TouchPhase::STATIONARY;
}

void Input::BeginTouch(TouchRecord& record, std::int64_t fingerId, Vec2 positionPx)
{
    // The slot may still hold an older touch; a full reset clears its pending end and movement
    // flags.
    record = TouchRecord{};
    record.touch.fingerId = fingerId;
    record.touch.phase = TouchPhase::BEGAN;
    record.touch.position = positionPx;
    // The emulated touch is recognised by the address of its record, not by finger id, since a
    // real finger may also have id 0.
    record.touch.isMouse = &record == &mouseTouch;
    record.lastChangeSeconds = clockSeconds;
    const bool isNearLastTap = (positionPx - lastTapEndPx).Length() <= MULTI_TAP_DISTANCE_PX;
    const bool isSoonAfterLastTap = clockSeconds - lastTapEndSeconds <= MULTI_TAP_SECONDS;
    // After a single tap released at 1.0 s at (100, 100), a press at 1.3 s at (120, 120) is about
    // 28 px away and gets 2. At (130, 140) it is 50 px away, beyond the 48 px limit, and starts
    // again at 1.
    record.touch.tapCount = isNearLastTap && isSoonAfterLastTap ? lastTapCount + 1 : 1;
}

void Input::ApplyTouch(TouchRecord& record, TouchAction action, Vec2 positionPx)
{
    Touch& touch = record.touch;
    // ReleaseAll passes every record here, and this keeps a touch that already ENDED from turning
    // into CANCELED.
    if (IsFinished(touch.phase))
        return; // an event after the end of this finger's touch; it begins again next frame
    // Once an end is queued the record takes no more events, so the lift point and the cancel flag
    // stay as first stored.
    if (record.isEndPending)
        return;

    if (action == TouchAction::DOWN || action == TouchAction::MOVE)
    {
        if (positionPx == touch.position)
            return;
        if (touch.phase == TouchPhase::BEGAN)
        {
            // Stay BEGAN for this frame; the start point follows the finger.
            touch.position = positionPx;
            return;
        }
        // Timed on the first move of the frame only. With the last change at 2.00 s and the clock
        // at 2.05 s, deltaTime is 0.05; a second move would otherwise measure from 2.05 and
        // overwrite it with 0.
        if (!record.hasMovedThisFrame)
        {
            touch.deltaTime = clockSeconds - record.lastChangeSeconds;
            record.lastChangeSeconds = clockSeconds;
            record.hasMovedThisFrame = true;
        }
        // Adds up over the frame's moves: x going from 10 to 14 to 20 gives 4 + 6 = 10.
        touch.deltaPosition += positionPx - touch.position;
        touch.position = positionPx;
        touch.phase = TouchPhase::MOVED;
        return;
    }

    const bool isCancel = action == TouchAction::CANCEL;
    // One record can show only one phase per frame, so the end is stored here and AdvanceTouch
    // reports it in the next frame.
    if (touch.phase == TouchPhase::BEGAN)
    {
        record.isEndPending = true;
        record.isCancelPending = isCancel;
        record.pendingEndPx = positionPx;
        return;
    }
    touch.deltaPosition += positionPx - touch.position;
    touch.position = positionPx;
    touch.phase = isCancel ? TouchPhase::CANCELED : TouchPhase::ENDED;
    if (!isCancel)
    {
        lastTapEndSeconds = clockSeconds;
        lastTapEndPx = positionPx;
        lastTapCount = touch.tapCount;
    }
}

Input::TouchRecord* Input::FindTouch(std::int64_t fingerId)
{
    for (int i = 0; i < touchCount; ++i)
    {
        // Finished records are skipped, so a finger that goes down again in the frame its touch
        // ended gets a new record.
        if (touches[i].touch.fingerId == fingerId && !IsFinished(touches[i].touch.phase))
            return &touches[i];
    }
    return nullptr;
}

void Input::OnTouch(std::int64_t fingerId, TouchAction action, Vec2 positionPx)
{
    if (!std::isfinite(positionPx.x) || !std::isfinite(positionPx.y))
        return;
    TouchRecord* record = FindTouch(fingerId);
    if (record == nullptr)
    {
        // Touches that finished this frame still occupy their slots until BeginFrame removes them,
        // so they count towards the limit.
        if (action != TouchAction::DOWN || touchCount == MAX_TOUCHES)
            return;
        BeginTouch(touches[touchCount], fingerId, positionPx);
        ++touchCount;
        return;
    }
    ApplyTouch(*record, action, positionPx);
}

void Input::OnMouseMove(Vec2 positionPx)
{
    if (!std::isfinite(positionPx.x) || !std::isfinite(positionPx.y))
        return;
    mousePositionPx = positionPx;
    // The emulated touch follows the pointer even while real touches hide it, so it is up to date
    // when they are gone.
    if (hasMouseTouch)
        ApplyTouch(mouseTouch, TouchAction::MOVE, positionPx);
}

void Input::OnMouseButton(MouseButton button, bool isDown, Vec2 positionPx)
{
    if (button >= MouseButton::COUNT)
        return;
    // A bad position does not discard the button event; the last known pointer position is used
    // instead.
    if (std::isfinite(positionPx.x) && std::isfinite(positionPx.y))
        mousePositionPx = positionPx;
    const auto index = static_cast<std::size_t>(button);
    // Read before SetPressed changes it; comparing it with isDown below filters out repeated
    // events.
    const bool wasHeld = mouseHeld[index];
    SetPressed(mouseHeld, mouseDown, mouseUp, index, isDown);
    if (button != MouseButton::LEFT || wasHeld == isDown)
        return;
    if (isDown)
    {
        // While the previous emulated touch is still being reported (it ends this frame or next),
        // the new press becomes a touch at the next BeginFrame; the button press is seen at once.
        if (!hasMouseTouch)
        {
            BeginTouch(mouseTouch, MOUSE_FINGER_ID, mousePositionPx);
            hasMouseTouch = true;
        }
    }
    else if (hasMouseTouch)
    {
        ApplyTouch(mouseTouch, TouchAction::UP, mousePositionPx);
    }
}

void Input::OnKey(Key key, bool isDown)
{
    if (key >= Key::COUNT)
        return;
    SetPressed(keyHeld, keyDown, keyUp, static_cast<std::size_t>(key), isDown);
}

void Input::ReleaseAll()
{
    for (std::size_t i = 0; i < keyHeld.size(); ++i)
        SetPressed(keyHeld, keyDown, keyUp, i, false);
    for (std::size_t i = 0; i < mouseHeld.size(); ++i)
        SetPressed(mouseHeld, mouseDown, mouseUp, i, false);
    // Cancelling at the touch's own position adds no movement. A touch still in its BEGAN frame
    // reports CANCELED in the next one.
    for (int i = 0; i < touchCount; ++i)
        ApplyTouch(touches[i], TouchAction::CANCEL, touches[i].touch.position);
    if (hasMouseTouch)
        ApplyTouch(mouseTouch, TouchAction::CANCEL, mouseTouch.touch.position);
}

int Input::TouchCount() const
{
    if (touchCount > 0)
        return touchCount;
    return hasMouseTouch ? 1 : 0;
}

const Touch& Input::GetTouch(int index) const
{
    TORVANE_ASSERT(index >= 0 && index < TouchCount(), "touch index out of range");
    if (touchCount > 0)
        return touches[index].touch;
    // Reached only when no real touch exists, where the sole valid index is 0.
    return mouseTouch.touch;
}

bool Input::GetMouseButton(MouseButton button) const
{
    // The range check must come first: it stops MouseButton::COUNT from indexing past the array.
    return button < MouseButton::COUNT && mouseHeld[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonDown(MouseButton button) const
{
    return button < MouseButton::COUNT && mouseDown[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonUp(MouseButton button) const
{
    return button < MouseButton::COUNT && mouseUp[static_cast<std::size_t>(button)];
}

bool Input::GetKey(Key key) const
{
    return key < Key::COUNT && keyHeld[static_cast<std::size_t>(key)];
}
bool Input::GetKeyDown(Key key) const
{
    return key < Key::COUNT && keyDown[static_cast<std::size_t>(key)];
}
bool Input::GetKeyUp(Key key) const
{
    return key < Key::COUNT && keyUp[static_cast<std::size_t>(key)];
}

namespace
{

// Each query by name scans the name table again, and an unknown name logs a warning on every call.
std::optional<Key> KeyForQuery(std::string_view name)
{
    const std::optional<Key> key = KeyFromName(name);
    if (!key)
        LogWarning(fmt::format("Input: unknown key name \"{}\"", name));
    return key;
}

} // namespace

bool Input::GetKey(std::string_view name) const
{
    const std::optional<Key> key = KeyForQuery(name);
    return key && GetKey(*key);
}

bool Input::GetKeyDown(std::string_view name) const
{
    const std::optional<Key> key = KeyForQuery(name);
    return key && GetKeyDown(*key);
}

bool Input::GetKeyUp(std::string_view name) const
{
    const std::optional<Key> key = KeyForQuery(name);
    return key && GetKeyUp(*key);
}

void Input::SetPointerOverUiQuery(PointerOverUiQuery query, void* context)
{
    // Both pointers are stored as given, so the context must stay valid for as long as the query
    // is installed.
    pointerOverUiQuery = query;
    pointerOverUiContext = context;
}

// Unlike FindTouch, this searches what the game sees, including touches that finished this frame
// and the emulated mouse touch. A query about a finger therefore still works in the frame it
// lifts.
const Touch* Input::FindVisibleTouch(std::int64_t fingerId) const
{
    for (int i = 0; i < TouchCount(); ++i)
    {
        if (GetTouch(i).fingerId == fingerId)
            return &GetTouch(i);
    }
    return nullptr;
}

bool Input::IsPointerOverUi(std::int64_t fingerId) const
{
    if (pointerOverUiQuery == nullptr)
        return false;
    if (const Touch* touch = FindVisibleTouch(fingerId))
        return pointerOverUiQuery(touch->position, pointerOverUiContext);
    // Covers a mouse with no visible touch, such as a pointer hovering with no button held.
    if (fingerId == MOUSE_FINGER_ID)
        return pointerOverUiQuery(mousePositionPx, pointerOverUiContext);
    return false;
}

} // namespace engine
