#pragma once

#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine
{

/// Keys the game can read. Each has one name (`KeyName`), used by `Input::GetKey(std::string_view)`
/// and by scripted input files.
enum class Key : std::uint8_t
{
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    NUM_0,
    NUM_1,
    NUM_2,
    NUM_3,
    NUM_4,
    NUM_5,
    NUM_6,
    NUM_7,
    NUM_8,
    NUM_9,
    ESCAPE, ///< the back key (Android's back button arrives as Escape)
    ENTER,
    SPACE,
    TAB,
    BACKSPACE,
    LEFT,
    RIGHT,
    UP,
    DOWN,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    LEFT_SHIFT,
    RIGHT_SHIFT,
    LEFT_CONTROL,
    RIGHT_CONTROL,
    LEFT_ALT,
    RIGHT_ALT,
    COUNT,
};

/// The name of a key: "A".."Z", "0".."9", "Escape", "Enter", "Space", "Tab", "Backspace", "Left",
/// "Right", "Up", "Down", "F1".."F12", "LeftShift", "RightShift", "LeftControl", "RightControl",
/// "LeftAlt", "RightAlt". Precondition: key != Key::COUNT.
std::string_view KeyName(Key key);

/// The key with that name, ignoring letter case ("space" and "Space" are the same key); "Return" is
/// accepted for "Enter". Empty for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);

/// Life of one finger on the screen, as seen by the game in one frame.
enum class TouchPhase : std::uint8_t
{
    BEGAN,      ///< the finger went down this frame
    MOVED,      ///< it moved this frame
    STATIONARY, ///< it is down and did not move this frame
    ENDED,      ///< it was lifted this frame (last frame this touch is reported)
    CANCELED,   ///< the system took it away (focus lost, app sent to background); last frame reported
};

/// One finger on the screen in the current frame. Positions are screen pixels: origin top-left, y down.
struct Touch
{
    std::int64_t fingerId = 0; ///< stable while the finger is down; the mouse uses MOUSE_FINGER_ID
    TouchPhase phase = TouchPhase::BEGAN;
    Vec2 position;         ///< pixels
    Vec2 deltaPosition;    ///< pixels moved since the previous frame
    float deltaTime = 0.f; ///< real seconds since this touch last changed position (0 when BEGAN)
    int tapCount = 1;      ///< 2 for the second quick tap at the same place, and so on
    bool isMouse = false;  ///< the left mouse button acting as a finger, not a real finger
};

/// What a platform touch event says about one finger.
enum class TouchAction : std::uint8_t
{
    DOWN,
    MOVE,
    UP,
    CANCEL,
};

/// Mouse buttons the game reads.
enum class MouseButton : std::uint8_t
{
    LEFT,
    RIGHT,
    MIDDLE,
    COUNT,
};

/// What the game reads of the player's fingers, mouse and keys in one frame.
///
/// Each frame the frame loop calls `BeginFrame()`, then feeds the platform's events in order
/// (`OnTouch`, `OnMouseButton`, `OnMouseMove`, `OnKey`; the SDL event pump or an `InputScript` does
/// this), then the game reads. Nothing here knows about SDL.
///
/// Touches. A touch is reported BEGAN in the frame its finger goes down and ENDED (or CANCELED) in the
/// frame it is lifted, then it disappears at the next `BeginFrame()`. A finger that goes down and up
/// within one frame is still reported BEGAN for that frame and ENDED in the next one, so no tap is
/// lost. Touches keep the order in which they began.
///
/// The mouse as a finger. While no real touch is on the screen the left mouse button acts as the
/// finger MOUSE_FINGER_ID (0): pressing it makes a BEGAN touch at the pointer, holding it and moving
/// makes MOVED, holding it still makes STATIONARY, releasing it makes ENDED. While real touches are
/// present only they are reported. The mouse buttons themselves are always readable too.
///
/// Keys, buttons: `GetX` is true while held, `GetXDown` in the frame it went down, `GetXUp` in the
/// frame it went up. A press and a release within one frame give both Down and Up in that frame.
///
/// Storage is fixed: no heap allocation happens in any of these calls.
class Input
{
public:
    /// At most this many real fingers are tracked; further fingers are ignored until one lifts.
    static constexpr int MAX_TOUCHES = 10;
    /// Finger id of the touch the left mouse button emulates.
    static constexpr std::int64_t MOUSE_FINGER_ID = 0;
    /// A tap that begins within this many real seconds of the previous tap's release ...
    static constexpr float MULTI_TAP_SECONDS = 0.5f;
    /// ... and within this many pixels of it counts as the next tap of a multi-tap.
    static constexpr float MULTI_TAP_DISTANCE_PX = 48.f;

    /// The input the game reads, or null. Set with `MakeCurrent()`, cleared when that object is
    /// destroyed. Not owned.
    static Input* current;

    Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input();
    /// Makes this object `Input::current`.
    void MakeCurrent() { current = this; }

    // frame
    /// Starts a frame: drops touches that ended last frame, makes the rest STATIONARY with zero delta,
    /// clears every Down/Up flag. `realDeltaSeconds` is the unscaled length of the previous frame
    /// (>= 0); it times touch deltas and multi-taps.
    void BeginFrame(float realDeltaSeconds);

    // feeding (called by the event pump or a script between BeginFrame and the game's reads)
    /// A finger event at `positionPx`. A MOVE, UP or CANCEL for an unknown finger is ignored; a DOWN
    /// for a finger already down is treated as a MOVE.
    void OnTouch(std::int64_t fingerId, TouchAction action, Vec2 positionPx);
    /// The mouse pointer moved to `positionPx`.
    void OnMouseMove(Vec2 positionPx);
    /// A mouse button went down or up with the pointer at `positionPx`.
    void OnMouseButton(MouseButton button, bool isDown, Vec2 positionPx);
    /// A key went down or up. Auto-repeat must not be fed (a repeat is not a new press).
    void OnKey(Key key, bool isDown);
    /// Everything held is let go: keys and buttons report Up, touches report CANCELED. Call when the
    /// window loses focus or the app goes to the background, so nothing stays stuck down.
    void ReleaseAll();

    // touches
    /// Number of touches this frame (real touches, or the mouse's emulated one).
    int TouchCount() const;
    /// Touch `index` in [0, TouchCount()). The reference is valid until the next feeding call.
    const Touch& GetTouch(int index) const;

    // mouse
    /// Pointer position in pixels (last known).
    Vec2 MousePosition() const { return mousePositionPx; }
    bool GetMouseButton(MouseButton button) const;
    bool GetMouseButtonDown(MouseButton button) const;
    bool GetMouseButtonUp(MouseButton button) const;

    // keys
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    /// By name (see `KeyName`). An unknown name reads as not pressed and logs a warning.
    bool GetKey(std::string_view name) const;
    bool GetKeyDown(std::string_view name) const;
    bool GetKeyUp(std::string_view name) const;

    // user interface
    /// Answers whether a user-interface control lies under `positionPx`. Plain function plus context
    /// so that no allocation or capture is involved; the context is not owned.
    using PointerOverUiQuery = bool (*)(Vec2 positionPx, void* context);
    /// Installs the widget layer's answer. Pass null to remove.
    void SetPointerOverUiQuery(PointerOverUiQuery query, void* context);
    /// True when the finger `fingerId` (or, for MOUSE_FINGER_ID with no such real finger, the mouse
    /// pointer) is over a control. False for an unknown finger or when no query is installed.
    bool IsPointerOverUi(std::int64_t fingerId) const;

private:
    struct TouchRecord
    {
        Touch touch;
        Vec2 pendingEndPx;         // where the finger was lifted, when it was lifted in its BEGAN frame
        bool isEndPending = false; // report ENDED (or CANCELED) next frame
        bool isCancelPending = false;
        bool hasMovedThisFrame = false;
        float lastChangeSeconds = 0.f; // input clock at the last position change
    };

    void BeginTouch(TouchRecord& record, std::int64_t fingerId, Vec2 positionPx);
    void ApplyTouch(TouchRecord& record, TouchAction action, Vec2 positionPx);
    void AdvanceTouch(TouchRecord& record, float realDeltaSeconds);
    TouchRecord* FindTouch(std::int64_t fingerId);
    const Touch* FindVisibleTouch(std::int64_t fingerId) const;

    // live state
    std::array<TouchRecord, MAX_TOUCHES> touches{};
    int touchCount = 0;
    TouchRecord mouseTouch; // the left button as finger 0
    bool hasMouseTouch = false;
    Vec2 mousePositionPx;
    std::array<bool, 3> mouseHeld{};
    std::array<bool, 3> mouseDown{};
    std::array<bool, 3> mouseUp{};
    std::array<bool, static_cast<int>(Key::COUNT)> keyHeld{};
    std::array<bool, static_cast<int>(Key::COUNT)> keyDown{};
    std::array<bool, static_cast<int>(Key::COUNT)> keyUp{};
    float clockSeconds = 0.f; // sum of real frame deltas
    float lastTapEndSeconds = -1000.f;
    Vec2 lastTapEndPx;
    int lastTapCount = 0;
    PointerOverUiQuery pointerOverUiQuery = nullptr;
    void* pointerOverUiContext = nullptr; // not owned
};

} // namespace engine
