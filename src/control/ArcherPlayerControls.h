#pragma once

#include "control/PlayerControls.h"

#include <memory>

namespace engine
{
class LineRenderer;
class UiButton;
} // namespace engine

class Archer;

/// The Dudidari's controls: the left 35 % of the screen holds the movement joystick, the rest (below
/// the top tenth) is a bow pad worked like a slingshot. A finger that goes down on the pad starts a
/// draw; pulling it back aims the bow away from the pull and draws it, a pull of a fifth of the
/// screen width being a full draw; lifting the finger shoots (a draw below 0.3 is let down instead).
/// A pull-back line joins the draw start to the finger. While the arrow-camera button is held, the
/// camera follows the archer's last arrow in flight and no new draw starts.
///
/// With a mouse (its left button is the one "finger"), the bow is worked as a pointer instead: holding
/// the button down on the pad draws gradually and aims at the pointer, letting it go shoots.
///
/// Unlike the other sets, a controlled archer moves even behind its own wall (it may shoot from the
/// castle).
class ArcherPlayerControls final : public PlayerControls
{
public:
    /// Fraction of the screen width left of which touches drive the joystick.
    static constexpr float SCREEN_DIVIDE_RATIO = 0.35f;
    /// Screen pixels a pull must exceed before it turns the archer.
    static constexpr float TURN_PULL_PX = 10.f;
    /// World depth of the pull-back line.
    static constexpr float PULL_BACK_LINE_DEPTH = -5.f;

    std::unique_ptr<engine::Behaviour> Clone() const override
    {
        return std::make_unique<ArcherPlayerControls>(*this);
    }

    // set-up
    /// The base widgets (the archer's set has no block button) plus "PullBackLine" (a LineRenderer)
    /// and "ArrowCamButton". False, with a log line naming it, when one is missing.
    bool BindWidgets() override;

    // engine entry points
    /// Records the knob's and the attack button's rest positions; hides the line and the button.
    void Start() override;
    /// Hides the line and the arrow-camera button; lets go of the arrow camera.
    void OnEnable() override;
    /// Hides the line; the attack button snaps back to its rest position.
    void OnDisable() override;
    /// Each frame (not while paused) with a live controlled ARCHER: the bow pad and the joystick.
    void Update() override;
    /// Each physics step with a live controlled ARCHER: the arrow-camera button, the line and the
    /// button easing home while not drawing, and movement (also behind the wall).
    void FixedUpdate() override;

    // the arrow camera
    /// The arrow-camera button went down or up.
    void OnPointerDown() { arrowMouseDown = true; }
    void OnPointerUp() { arrowMouseDown = false; }
    /// The arrow the camera follows: `arrow` while it is out and the arrow-camera button is held;
    /// otherwise null.
    engine::GameObject* ArrowToFollow() const;
    /// The player's archer (or spear-thrower) has launched `projectile`; the arrow camera follows it.
    void SetArrow(engine::GameObject* projectile) { arrow = projectile; }
    /// The last projectile launched while it is still flying (not yet stuck or landed), whatever the
    /// button: a controlled spearman's camera follows its spear this way until it lands.
    engine::GameObject* ProjectileInFlight() const;

    // the draw
    /// Shows the pull-back line from the world point under `startPosition` to the one under
    /// `position` (screen pixels), at depth -5, and puts the attack button under `position`.
    void UpdatePullBack(engine::Vec2 startPosition, engine::Vec2 position);

    // ---- widgets, found by BindWidgets (not owned)
    engine::LineRenderer* pullBackLine = nullptr;
    engine::UiButton* arrowCam = nullptr;

    // ---- live state
    engine::Vec3 attackButtonOrigin; // the attack button's rest local position (design points, y down)
    engine::Vec2 startDrawPosition;  // screen pixels where the current draw began
    engine::GameObject* arrow = nullptr; // the last projectile of the player's unit; pooled, not owned
    bool arrowMouseDown = false;
    bool isABowDraw = false;
    bool isMouseDraw = false; // the left mouse button is held down drawing the bow

private:
    /// The controlled unit when it is an ARCHER, else null.
    static Archer* ControlledArcher();
    void DrawFromTouch(Archer& archer, engine::Vec2 positionPx, engine::Vec2 screenPx);
    /// The mouse's finger on the bow pad; `mayStart`: a press there may begin a draw. True while it is
    /// drawing (it counts as this frame's bow touch).
    bool DrawWithMouse(Archer& archer, const engine::Touch& touch, bool mayStart);
    void MoveAttackButtonTo(engine::Vec2 positionPx);
    void SetPullBackLineShown(bool isShown);
    void FollowArrowCamButton();

    bool wasArrowCamPressed = false; // the button's pressed state last frame
};
