#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

#include <array>
#include <cstdint>
#include <limits>

namespace engine
{
struct Touch;
struct UiPointerEvent;
} // namespace engine

class Team;
class Unit;
struct UnitControls;

/// The battle screen's touch handling: it tells taps on the battlefield from fast sideways drags
/// (which scroll the field) and from touches on controls, takes direct control of the friendly unit
/// under a tap, lets go of it on a double tap (or switches to the unit under the second tap), makes
/// the camera follow the controlled unit, and keeps a star over the controlled unit of each side.
///
/// One lives in the battle scene, reached through `instance`. The HUD connects its control sets
/// (`unitControls`) and its selected-unit panel (`selectedUnitPanel`); the battlefield's scroll view
/// binds its pointer release to `PointerUpOnScrollView`. Without them the selection still works and
/// the camera still follows.
///
/// Passes: each frame (`Update`, not while paused) the touch classification and the stars; each
/// physics step (`FixedUpdate`) the HUD's panel and control set follow the selection; after every
/// frame update (`LateUpdate`, not while paused) the camera.
class UserInterface final : public engine::BehaviourOf<UserInterface>
{
public:
    /// Entries of the sideways touch-speed history.
    static constexpr int NUM_TOUCH_VELOCITY = 2;
    /// World units per second of sideways finger speed above which a touch is a scroll, not a tap.
    static constexpr float SWIPE_SPEED = 5.f;
    /// World distance within which a tap takes a unit.
    static constexpr float SELECTION_RADIUS = 2.f;
    /// Seconds between two releases on the battlefield that make a double tap.
    static constexpr float DOUBLE_TAP_SECONDS = 0.6f;
    /// World units the camera leads a controlled archer toward where it shoots.
    static constexpr float ARCHER_CAMERA_LEAD = 2.2f;
    /// Real seconds after the player last moved the view by hand before the camera follows the
    /// army's front again.
    static constexpr float LOOK_AROUND_HOLD_SECONDS = 4.f;

    /// The live instance: set when it wakes, cleared when it is destroyed. Not owned.
    static inline UserInterface* instance = nullptr;

    // selection
    /// The unit under the player's direct control, or null.
    Unit* UnitSelected() const { return unitSelected; }
    /// Takes control of `unit` (null lets go) and makes it the friendly team's controlled unit, which
    /// moves the team's star attachment to it.
    void SetUnitSelected(Unit* unit);
    /// Lets go of the controlled unit.
    void DeselectUnit() { SetUnitSelected(nullptr); }
    /// During a tap (the first finger has just lifted, or the left mouse button has just gone down)
    /// with nothing selected and selection enabled:
    /// takes the friendly unit (statues excluded) nearest the tap and closer than 2 world units, and
    /// plays its selection feedback.
    void CheckForTouchOnUnit();
    /// The battlefield's scroll view saw a finger lift. With a unit selected, a second release within
    /// 0.6 s lets go of it (or switches to the unit under the tap).
    void PointerUpOnScrollView(const engine::UiPointerEvent& e);
    /// Whether the touch's finger is over a control of the interface.
    static bool WasJustADamnedButton(const engine::Touch& touch);

    // presentation
    /// Keeps `star` over `team`'s controlled unit: hidden and parked at (0, 10, 0) without one,
    /// otherwise shown, drawn in the unit's layer order and moved half-way per frame toward a point
    /// above the unit's health bar (or its head). Either may be null (nothing happens).
    static void UpdateStar(engine::GameObject* star, const Team* team);
    /// Moves the camera after the controlled unit (or the arrow the archer's camera follows).
    void UpdateCamera();
    /// With no unit under control, while the player's army attacks and the player has not moved the
    /// view by hand for `LOOK_AROUND_HOLD_SECONDS`: the camera glides after the army's foremost
    /// soldier, so the fighting stays in view.
    void FollowTheFront();
    /// The player moved the view by hand (a drag of the field, a touch on the map strip): the camera
    /// stops following the army for a while. The player's own look always wins.
    void NotePlayerLookedAround();

    // the passes
    /// Touch classification while nothing is selected: taps select, fast drags scroll.
    void UnitNotSelectedControlUpdates();
    /// With a unit selected: lets go of a dead one, otherwise shows its control set.
    void UnitSelectedControlUpdates();

    // engine entry points
    void Awake() override;
    /// Makes the two stars from the effect cache's "Star" and "EnemyStar" (when it has them), hidden.
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    /// Lets go of the unit, destroys the stars and stops being `instance`.
    void OnDestroy() override;

    // ---- connections (not owned)
    UnitControls* unitControls = nullptr;          // the HUD's control sets; null: none shown
    engine::GameObject* selectedUnitPanel = nullptr; // the HUD's panel shown while a unit is selected
    engine::GameObject* star = nullptr;            // over the player's unit ("Star")
    engine::GameObject* enemyStar = nullptr;       // over the opponent's controlled unit ("EnemyStar")

    // ---- live state
    bool isJoystickTouch = false;      // a finger is on the joystick (the knob eases home while false)
    bool isControlTouch = false;       // carried; nothing reads it
    Unit* unitSelected = nullptr;      // see UnitSelected; write through SetUnitSelected
    bool isScreenMoveSwipe = false;    // the current touch is a fast sideways drag
    float lastTapTime = -std::numeric_limits<float>::infinity(); // game time of the last release
    bool debugKeyDown = false;         // carried; the development keys are not built
    bool isUnitSelectionEnabled = true;  // taps may select units
    bool isCameraMovementEnabled = true; // false: every touch counts as a touch on a control
    bool isNonUiTouch = false;         // the current touch began on the battlefield
    std::array<float, NUM_TOUCH_VELOCITY> touchVelocityHistory{}; // reset at each touch start
    int touchVelocityIndex = 0;
    double lastLookAroundRealTime = -1e9; // real time the player last moved the view by hand

private:
    /// The tap point of this frame in screen pixels: where the first finger has just lifted, or where
    /// the left mouse button (the mouse's finger) has just gone down.
    static bool TapPosition(engine::Vec2& positionPx);
    void TakeStars();
    void EaseKnobHome();

    bool IsControlFinger(std::int64_t fingerId) const;
    void ForgetControlFinger(std::int64_t fingerId);
    /// Every finger going down now is a press on a control until it lifts (the screens over a
    /// stopped or decided battle take it); no battlefield touch is under way.
    void HoldFingersForScreens();
    /// Fingers lifted this frame are no longer presses on controls.
    void ForgetLiftedFingers();

    // fingers that went down on a control: not battlefield touches until they lift
    std::array<std::int64_t, 11> controlFingerIds{};
    int controlFingerCount = 0;
    bool hasTakenStars = false;
};
