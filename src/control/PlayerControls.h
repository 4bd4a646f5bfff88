#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"

#include <cstdint>

namespace engine
{
class UiAnimator;
class UiImage;
struct Touch;
} // namespace engine

class Unit;

/// One set of on-screen controls that drives the player's unit (`UserInterface::UnitSelected`): a
/// virtual joystick in the lower-left quarter of the screen moves it, the attack button (primary
/// action) and the block button (secondary action) trigger its actions, and a quarter-circle flick of
/// the joystick from down to forward with the attack button held performs the unit's special move
/// (the Ruriduzuze's jump attack, the Zovuvazi's spear throw). On a keyboard D, A, W and S move the
/// unit, Q and Space trigger its actions and F its special move.
///
/// The behaviour sits on the root object of its set (built by `LoadUnitControls`); the HUD shows one
/// set at a time, and only the shown set reads input, once per frame (touches) and once per physics
/// step (buttons, movement, keys).
///
/// Screen positions here are those of `engine::Input`: pixels from the top-left corner, y down. The
/// knob is placed by its object's local position, which for a widget is an offset in design points
/// (y down) from where the layout puts it. Directions handed to the gesture detector are y up (up on
/// the screen is +y, toward the back of the field).
class PlayerControls : public engine::BehaviourOf<PlayerControls>
{
public:
    /// How far the knob may travel from its rest position, in design points.
    static constexpr float JOYSTICK_RADIUS = 75.f;
    /// Half-width of a direction band of the gesture detector, in degrees.
    static constexpr float DIRECTION_BAND_DEGREES = 15.f;
    /// Seconds within which a flick must pass from the diagonal to the forward direction.
    static constexpr float GESTURE_WINDOW_SECONDS = 0.7f;
    /// Name of the button animation state while a finger holds the button.
    static constexpr const char* PRESSED_STATE = "Pressed";

    // set-up
    /// Finds the widgets of the set under this object: "Joystick" with its "Knob", "AttackButton",
    /// "BlockButton" and, when the set has them, the gauges "PrimaryCooldown" and "SecondaryCooldown".
    /// Returns false (and logs which widget is missing) when the knob or the attack button is absent.
    virtual bool BindWidgets();

    // engine entry points
    /// Records the knob's rest position (`joystickOrigin`).
    void Start() override;
    /// Clears both button flags; shows the block button unless the controlled unit cannot block
    /// (GIANT, ZEZAZ, GIANT_LEADER).
    void OnEnable() override;
    /// Each physics step with a live controlled unit: button state, joystick or keyboard movement
    /// (never behind the unit's own wall) and the keys.
    void FixedUpdate() override;
    /// Each frame (not while paused) with a live controlled unit: the Zavazezo gauges, then every
    /// touch: special move, held actions, and the knob under a finger in the lower-left quarter.
    void Update() override;

    // buttons
    /// No effect: the buttons' state is read from their animation states at each physics step. Kept
    /// so that screens may bind the buttons' events to them.
    void PrimaryButton(bool isDown) {}
    void SecondaryButton(bool isDown) {}

    // the special-move gesture
    /// True, once, when the attack button is held and the knob has passed from down-right to right
    /// (or from down-left to left) within 0.7 s; the consumed pair of times goes back to 0.
    bool IsFireBall();
    /// Records the game time at which the knob pointed down-right, down-left, left or right. `dir` is
    /// the knob's offset from its rest position, y up.
    void DetectJoystickPositions(engine::Vec3 dir);

    // queries
    /// The knob's offset from its rest position, y up, in design points.
    engine::Vec2 KnobOffset() const;
    /// The unit these controls drive now: the player's unit while it is alive, else null.
    static Unit* ControlledUnit();

    // ---- widgets, found by BindWidgets (not owned)
    engine::GameObject* joystick = nullptr;     // the knob
    engine::GameObject* attackButton = nullptr; // with a UiAnimator whose state is "Pressed" while held
    engine::GameObject* blockButton = nullptr;
    engine::UiImage* primaryCooldown = nullptr; // readiness gauges of the mage's set; null elsewhere
    engine::UiImage* secondaryCooldown = nullptr;

    // ---- live state
    engine::Vec3 joystickOrigin;             // the knob's rest local position (design points, y down)
    engine::Vec3 joystickCurrentTouchOrigin; // screen position where the joystick touch began (pixels)
    bool primaryButtonIsDown = false;
    bool secondaryButtonIsDown = false;
    float lastJoystickDownRightTime = 0.f; // game times the knob last pointed that way
    float lastJoystickRightTime = 0.f;
    float lastJoystickDownLeftTime = 0.f;
    float lastJoystickLeftTime = 0.f;
    bool isTouchingJoystick = false; // a finger drove the knob this frame

protected:
    /// Places the knob under the finger at `touch` (at most JOYSTICK_RADIUS from its rest position),
    /// hands its offset to the gesture detector and sets `isTouchingJoystick`.
    void DriveJoystick(const engine::Touch& touch);
    /// The knob's direction clamped to length 1 (y up).
    engine::Vec2 JoystickDirection() const;
    /// Direction from the D, A, W and S keys, normalised; zero when none is held.
    static engine::Vec2 KeyboardDirection();
    /// Whether `key` is held now or went down on a frame that ran no physics step since.
    bool IsKeyActive(engine::Key key) const;
    /// Notes the keys that went down this frame for the next physics step (frames without a step
    /// would otherwise lose a press). Called from Update.
    void LatchKeyPresses();
    /// The key latches have been read by a physics step.
    void ClearKeyLatches();
    /// The button's animation state is "Pressed".
    static bool IsButtonPressed(const engine::GameObject* button);
    /// The screen's size in pixels (the main camera's, else 1280 x 720).
    static engine::Vec2 ScreenSizePx();
    /// Game time now, in seconds.
    static float Now();

    engine::UiAnimator* attackAnimator = nullptr; // found by BindWidgets
    engine::UiAnimator* blockAnimator = nullptr;

private:
    void StepButtons(Unit& unit);
    void StepKeys(Unit& unit);
    void SecondaryAction(Unit& unit);

    static constexpr engine::Key LATCHED_KEYS[] = {engine::Key::Q, engine::Key::SPACE, engine::Key::F};
    bool latchedKeys[3] = {};            // pressed on a frame that had no physics step after it
    std::int64_t keysReadFrame = -1;     // frame whose physics step last read the keys
};
