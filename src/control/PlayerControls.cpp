/*
 * Turns touches and keys into orders for the player's unit, split between the frame and the
 * physics step. Update places the knob under a finger, notes when it pointed which way, latches
 * key presses and issues the touch-driven actions. FixedUpdate samples the two buttons into flags,
 * turns the knob or the movement keys into Run calls and then spends the latched keys. The halves
 * meet in shared members: Update acts on button flags from the latest step, and the step moves the
 * unit by the isTouchingJoystick of the latest frame. Start has to record the knob's rest position
 * before a touch moves it, since every offset is measured from there.
 */
#include "control/PlayerControls.h"

#include "battle/BattleServices.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiAnimator.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "units/Miner.h"
#include "units/Swordman.h"

#include <fmt/format.h>

#include <cmath>

// Screen areas are tested in `Input` pixels (top-left origin, y down): "the lower half" of the screen
// is y > height / 2 there.
//
// The knob: the layout pins it in the middle of the joystick base, and its local position moves it by
// design points, y down. Putting it under a finger is then offset = rest + (finger - rest centre) /
// scale, where the rest centre is where its rectangle's centre would be at the rest offset. The
// direction handed to the gesture detector and to the run order is that offset turned y up.

using engine::Input;
using engine::Key;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

namespace
{
/// Whether the angle `theta` (degrees) lies strictly within the band around `centre`.
bool IsWithin(float theta, float centre)
{
    // Strict and without wrap-around: -172 is 8 from -180 but 352 from 180, so a caller testing
    // for "left" has to ask about both centres.
    return std::fabs(theta - centre) < PlayerControls::DIRECTION_BAND_DEGREES;
}

// Decides only whether the block button is shown; the Q key does not consult it.
bool CanBlock(UnitType type)
{
    return type != UnitType::GIANT && type != UnitType::ZEZAZ && type != UnitType::GIANT_LEADER;
}

/// The unit stands behind its own wall (x * dir < wall x * dir).
bool IsBehindOwnWall(const Unit& unit)
{
    // A unit without a team or a wall counts as not behind one, so it may move.
    if (!unit.team || !unit.team->wall)
        return false;
    const float dir = static_cast<float>(unit.team->direction);
    // Multiplying both sides by the direction mirrors the test for a team facing the other way:
    // with direction -1 and the wall at x 10, a unit at 12 gives -12 < -10 and is behind it.
    return unit.Position().x * dir < unit.team->wall->GetTransform().Position().x * dir;
}

// The mine is the one held by the unit's AI controller, even while the player steers. Null when
// the unit has no controller, another kind of controller, or no current mine.
Mine* CurrentMineOf(const Unit& unit)
{
    const auto* controller = dynamic_cast<const MinerAIController*>(unit.ai);
    return controller ? controller->currentMine : nullptr;
}
} // namespace

bool PlayerControls::BindWidgets()
{
    const engine::GameObject& root = Object();
    engine::GameObject* base = engine::FindWidgetObject(root, "Joystick");
    joystick = base ? base->FindChild("Knob") : nullptr;
    attackButton = engine::FindWidgetObject(root, "AttackButton");
    blockButton = engine::FindWidgetObject(root, "BlockButton");
    // The gauges are optional, so each is fetched only once its object is known to exist; a set
    // without them keeps null pointers, which Update checks.
    if (engine::FindWidgetObject(root, "PrimaryCooldown"))
        primaryCooldown = engine::FindWidget<engine::UiImage>(root, "PrimaryCooldown");
    if (engine::FindWidgetObject(root, "SecondaryCooldown"))
        secondaryCooldown = engine::FindWidget<engine::UiImage>(root, "SecondaryCooldown");
    attackAnimator = attackButton ? attackButton->GetComponent<engine::UiAnimator>() : nullptr;
    blockAnimator = blockButton ? blockButton->GetComponent<engine::UiAnimator>() : nullptr;
    if (!joystick)
        engine::LogError(fmt::format("Unit controls '{}': no 'Knob' under a 'Joystick' object", root.Name()));
    if (!attackButton)
        engine::LogError(fmt::format("Unit controls '{}': no 'AttackButton' object", root.Name()));
    // The block button is not required: without it IsButtonPressed reports false and OnEnable
    // skips it.
    return joystick && attackButton;
}

void PlayerControls::Start()
{
    // Zero point for KnobOffset and DriveJoystick. Taken after the knob had moved, it would shift
    // every direction.
    if (joystick)
        joystickOrigin = joystick->GetTransform().LocalPosition();
    joystickCurrentTouchOrigin = joystickOrigin;
}

void PlayerControls::OnEnable()
{
    // A set hidden while a button was held would otherwise come back with the flag still true, and
    // Update could act on it before the next physics step samples the buttons again.
    primaryButtonIsDown = false;
    secondaryButtonIsDown = false;
    // Decided at each showing because one set can serve several unit types. With no live unit the
    // button stays as it was.
    if (Unit* unit = ControlledUnit(); unit && blockButton)
        blockButton->SetActive(CanBlock(unit->type));
}

Unit* PlayerControls::ControlledUnit()
{
    Unit* unit = GetBattleServices().PlayerUnit();
    return unit && !unit->IsDead() ? unit : nullptr;
}

float PlayerControls::Now() { return static_cast<float>(engine::Time::GameTime()); }

Vec2 PlayerControls::ScreenSizePx()
{
    if (engine::Camera::main)
        return {static_cast<float>(engine::Camera::main->ScreenWidthPx()),
                static_cast<float>(engine::Camera::main->ScreenHeightPx())};
    return {1280.f, 720.f};
}

bool PlayerControls::IsButtonPressed(const engine::GameObject* button)
{
    // An inactive button counts as released, whatever state its animator still holds.
    if (!button || !button->IsActiveInHierarchy())
        return false;
    const auto* animator = button->GetComponent<engine::UiAnimator>();
    return animator && animator->CurrentStateName() == PRESSED_STATE;
}

// ---- the physics step

void PlayerControls::FixedUpdate()
{
    Unit* unit = ControlledUnit();
    if (!unit)
        return;
    StepButtons(*unit);
    // The joystick outranks the keyboard: while a finger drives the knob the movement keys are not
    // read, even if the wall test then refuses the move.
    if (isTouchingJoystick)
    {
        if (!IsBehindOwnWall(*unit))
        {
            const Vec2 v = JoystickDirection();
            unit->Run(v.x * unit->runPower, v.y * unit->runPower, true);
        }
    }
    else if (const Vec2 k = KeyboardDirection(); k.x != 0.f || k.y != 0.f)
    {
        if (!IsBehindOwnWall(*unit))
            unit->Run(k.x * 100.f * unit->runPower, k.y * 100.f * unit->runPower, true);
    }
    StepKeys(*unit);
}

// After the swap the primary flag means "attack" for every type. A miner's pressed AttackButton
// ends up in secondaryButtonIsDown and reaches MineGold through SecondaryAction, while its
// BlockButton leads to Attack.
void PlayerControls::StepButtons(Unit& unit)
{
    primaryButtonIsDown = IsButtonPressed(attackButton);
    secondaryButtonIsDown = IsButtonPressed(blockButton);
    // The miner's big button mines and its small one swings.
    if (unit.type == UnitType::MINER)
        std::swap(primaryButtonIsDown, secondaryButtonIsDown);
}

void PlayerControls::StepKeys(Unit& unit)
{
    // Tells LatchKeyPresses that this frame's presses were already handled. Without the stamp, a
    // press acted on here would also be latched by an Update later in the same frame and fire
    // again at the next step.
    keysReadFrame = engine::Time::FrameCount();
    // All three keys are read before the latches are cleared; clearing first would drop presses
    // from frames that had no step. A key that stays held is active again at each step, so its
    // action is requested repeatedly.
    const bool isQ = IsKeyActive(Key::Q);
    const bool isSpace = IsKeyActive(Key::SPACE);
    const bool isF = IsKeyActive(Key::F);
    ClearKeyLatches();
    BattleServices& services = GetBattleServices();
    if (isQ)
    {
        if (unit.type == UnitType::MINER)
            unit.Attack();
        else if (unit.type == UnitType::ZAVAZEZO)
            unit.CastSummon();
        else
            unit.Block();
    }
    if (isSpace)
    {
        // A miner with no current mine falls through to a normal attack here, unlike
        // SecondaryAction, which then does nothing.
        if (Mine* mine = unit.type == UnitType::MINER ? CurrentMineOf(unit) : nullptr)
            static_cast<Miner&>(unit).MineGold(mine);
        else
            unit.Attack();
    }
    // The special-move achievements go with a move that happened: F pressed mid-swing or stunned
    // leaps and throws nothing. (The leap unlocks SWORD_JUMP itself for the player's unit.)
    if (isF)
    {
        if (unit.type == UnitType::RURIDUZUZE)
        {
            // The cast guards against a unit that carries this type without being a Swordman; F
            // then does nothing.
            if (auto* swordman = dynamic_cast<Swordman*>(&unit))
                swordman->JumpAttack();
        }
        else if (unit.type == UnitType::ZOVUVAZI || unit.type == UnitType::ZOVUVAZI_DOVIREZ)
        {
            if (unit.ThrowSpear())
                services.UnlockAchievement("THROW_A_SPEAR");
        }
    }
}

bool PlayerControls::IsKeyActive(Key key) const
{
    const Input* input = Input::current;
    if (input && (input->GetKey(key) || input->GetKeyDown(key)))
        return true;
    // Only the keys listed in LATCHED_KEYS have a latch; any other key counts just while the input
    // reports it.
    for (std::size_t i = 0; i < std::size(LATCHED_KEYS); ++i)
        if (LATCHED_KEYS[i] == key)
            return latchedKeys[i];
    return false;
}

void PlayerControls::LatchKeyPresses()
{
    const Input* input = Input::current;
    // Example: a press in frame 10 whose step already ran is skipped, as keysReadFrame is 10. A
    // press in frame 11 without a step is latched and read by the step in frame 12.
    if (!input || keysReadFrame == engine::Time::FrameCount())
        return;
    // Latches are set here but not reset, so a press survives several frames without a step until
    // StepKeys clears it.
    for (std::size_t i = 0; i < std::size(LATCHED_KEYS); ++i)
        if (input->GetKeyDown(LATCHED_KEYS[i]))
            latchedKeys[i] = true;
}

void PlayerControls::ClearKeyLatches()
{
    for (bool& latched : latchedKeys)
        latched = false;
}

// Opposite keys cancel out. D with W sums to (1, 1) and is scaled to about (0.71, 0.71), so a
// diagonal is no longer than a straight direction.
Vec2 PlayerControls::KeyboardDirection()
{
    const Input* input = Input::current;
    if (!input)
        return {};
    Vec2 d;
    if (input->GetKey(Key::D))
        d.x += 1.f;
    if (input->GetKey(Key::A))
        d.x -= 1.f;
    if (input->GetKey(Key::W))
        d.y += 1.f;
    if (input->GetKey(Key::S))
        d.y -= 1.f;
    const float length = d.Length();
    // The length test avoids dividing by zero when no key is held or the held ones cancel.
    return length > 0.f ? d * (1.f / length) : Vec2{};
}

Vec2 PlayerControls::KnobOffset() const
{
    if (!joystick)
        return {};
    const Vec3 local = joystick->GetTransform().LocalPosition();
    // Local y runs down, hence the sign change: a knob 30 right of and 40 below its rest gives
    // (30, -40).
    return {local.x - joystickOrigin.x, -(local.y - joystickOrigin.y)};
}

Vec2 PlayerControls::JoystickDirection() const
{
    // The joystick sets the direction, not the speed: any offset counts as a full push.
    const Vec2 v = KnobOffset();
    const float length = v.Length();
    // An offset of (30, -40) has length 50 and becomes (0.6, -0.8). Offsets up to one design point
    // pass unchanged, which also keeps a zero offset out of the division.
    return length > 1.f ? v * (1.f / length) : v;
}

// ---- the frame

void PlayerControls::Update()
{
    // Leaving before LatchKeyPresses keeps keys pressed during a pause from firing after it.
    if (GameUI::IsPaused())
        return;
    Unit* unit = ControlledUnit();
    if (!unit)
        return;
    LatchKeyPresses();
    if (unit->type == UnitType::ZAVAZEZO)
    {
        // The gauge shows readiness, the complement of the cooldown: a cooldown of 0.25 fills it
        // to 0.75.
        if (primaryCooldown)
            primaryCooldown->SetFillAmount(1.f - unit->StunCooldown());
        if (secondaryCooldown)
            secondaryCooldown->SetFillAmount(1.f - unit->SummonCooldown());
    }
    // Cleared before the touches are read, and set again only by DriveJoystick, so the unit stops
    // being steered once no finger is in the joystick area.
    isTouchingJoystick = false;
    const Input* input = Input::current;
    if (!input)
        return;
    const Vec2 screen = ScreenSizePx();
    const bool isSpearman = unit->type == UnitType::ZOVUVAZI || unit->type == UnitType::ZOVUVAZI_DOVIREZ;
    for (int i = 0; i < input->TouchCount(); ++i)
    {
        const Touch& touch = input->GetTouch(i);
        // The type is tested first because IsFireBall consumes the gesture when it succeeds. It
        // runs before DriveJoystick, so a direction reached by this touch counts from the next
        // check on.
        if (isSpearman && IsFireBall())
            unit->ThrowSpear();
        else if (unit->type == UnitType::RURIDUZUZE && IsFireBall())
            if (auto* swordman = dynamic_cast<Swordman*>(unit))
                swordman->JumpAttack();
        // Asked once per touch, with the flags of the latest physics step; when both buttons are
        // held the primary one wins.
        if (primaryButtonIsDown)
            unit->Attack();
        else if (secondaryButtonIsDown)
            SecondaryAction(*unit);
        // On a 1280 x 720 screen a touch at (300, 500) drives the knob, while one at (300, 300) is
        // in the upper half and does not.
        const bool isJoystickArea = touch.position.x < screen.x * 0.5f && touch.position.y > screen.y * 0.5f;
        if (!isJoystickArea)
            continue;
        DriveJoystick(touch);
    }
}

// A miner without a current mine does nothing. The static_cast relies on type MINER being carried
// only by Miner objects.
void PlayerControls::SecondaryAction(Unit& unit)
{
    if (unit.type == UnitType::MINER)
    {
        if (Mine* mine = CurrentMineOf(unit))
            static_cast<Miner&>(unit).MineGold(mine);
    }
    else if (unit.type == UnitType::ZAVAZEZO)
        unit.CastSummon();
    else
        unit.Block();
}

void PlayerControls::DriveJoystick(const Touch& touch)
{
    if (!joystick)
        return;
    if (touch.phase == TouchPhase::BEGAN)
        joystickCurrentTouchOrigin = {touch.position.x, touch.position.y, 0.f};
    engine::Transform& knob = joystick->GetTransform();
    const Vec3 local = knob.LocalPosition();
    const Vec2 scale = joystick->Parent() ? engine::UiRect::ScaleOf(*joystick->Parent()) : Vec2{1.f, 1.f};
    const Vec2 centre = engine::UiRect::ScreenRectOf(*joystick).Center();
    // The rest centre is worked back from the knob's present rectangle instead of being stored, so
    // it follows the layout. With the knob's centre at x 230, moved 20 design points right at
    // scale 2, it is 230 - 40 = 190.
    const Vec2 restCentre{centre.x - (local.x - joystickOrigin.x) * scale.x,
                          centre.y - (local.y - joystickOrigin.y) * scale.y};
    // Pixels back to design points: a finger at x 250 with the rest centre at 190 and scale 2
    // gives an offset of 30.
    Vec2 offset{(touch.position.x - restCentre.x) / scale.x, (touch.position.y - restCentre.y) / scale.y};
    // Shortens the offset but keeps its direction: (90, 120) has length 150 and becomes (45, 60).
    if (const float length = offset.Length(); length > JOYSTICK_RADIUS)
        offset = offset * (JOYSTICK_RADIUS / length);
    knob.SetLocalPosition({joystickOrigin.x + offset.x, joystickOrigin.y + offset.y, joystickOrigin.z});
    // Read back after the knob has moved, so the detector gets the clamped offset with y turned
    // up.
    const Vec2 dir = KnobOffset();
    DetectJoystickPositions({dir.x, dir.y, 0.f});
    isTouchingJoystick = true;
}

// ---- the special-move gesture

void PlayerControls::DetectJoystickPositions(Vec3 dir)
{
    // 0 is right, 90 up and -90 down. A zero offset gives 0 and so counts as right.
    const float theta = std::atan2(dir.y, dir.x) * engine::RAD_TO_DEG;
    const float now = Now();
    // The first band that holds wins, so the upward-right bands keep "right" to just below level.
    if (IsWithin(theta, -90.f))
        return;
    // Each band is 30 degrees wide with gaps between some of them: the offset (30, -40) is about
    // -53 and records down-right, -20 records nothing, -10 records right, and 5 falls in an upward
    // band and records nothing.
    if (IsWithin(theta, -45.f))
        lastJoystickDownRightTime = now;
    else if (IsWithin(theta, -135.f))
        lastJoystickDownLeftTime = now;
    else if (IsWithin(theta, 180.f) || IsWithin(theta, -180.f))
        lastJoystickLeftTime = now;
    else if (IsWithin(theta, 15.f) || IsWithin(theta, 45.f))
        return;
    else if (IsWithin(theta, 0.f))
        lastJoystickRightTime = now;
}

bool PlayerControls::IsFireBall()
{
    // Returns without touching the recorded times, so a flick made just before the button goes
    // down can still count.
    if (!primaryButtonIsDown)
        return false;
    const float now = Now();
    // The window runs from the diagonal to the present, not to the sideways direction. Down-right
    // at 10.0 and right at 10.3 succeed at 10.5 but not at 10.8.
    if (lastJoystickDownRightTime < lastJoystickRightTime &&
        now - lastJoystickDownRightTime < GESTURE_WINDOW_SECONDS)
    {
        // With both times equal the strict comparison fails, so one flick yields one success even
        // when several touches ask in the same frame.
        lastJoystickDownRightTime = 0.f;
        lastJoystickRightTime = 0.f;
        return true;
    }
    // The mirrored flick for the left side, with its own pair of times; it is examined only when
    // the right one did not succeed.
    if (lastJoystickDownLeftTime < lastJoystickLeftTime && now - lastJoystickDownLeftTime < GESTURE_WINDOW_SECONDS)
    {
        lastJoystickDownLeftTime = 0.f;
        lastJoystickLeftTime = 0.f;
        return true;
    }
    return false;
}
