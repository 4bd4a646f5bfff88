#include "control/ArcherPlayerControls.h"

#include "battle/GameUI.h"
#include "battle/Unit.h"
#include "platform/draw/Camera.h"
#include "platform/draw/LineRenderer.h"
#include "platform/input/Input.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"
#include "units/Archer.h"
#include "units/Arrow.h"


#include <cmath>

// The bow pad works in the screen's pixels with y up, as a slingshot is thought of: d = finger - draw
// start. Pulling back (d pointing away from the enemy) shoots forward, so the archer faces -sign(d.x);
// for a right-facing archer d is turned round, and atan2(d.y, d.x) is then the aim above the facing
// (the archer mirrors it when it faces left). The power is |d| / (width / 5), so a fifth of the
// screen width is a full draw whatever the phone.

using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

namespace
{
bool IsContinuing(const Touch& touch)
{
    return touch.phase == TouchPhase::MOVED || touch.phase == TouchPhase::STATIONARY;
}
} // namespace

bool ArcherPlayerControls::BindWidgets()
{
    const bool hasBase = PlayerControls::BindWidgets();
    const engine::GameObject& root = Object();
    pullBackLine = engine::FindWidget<engine::LineRenderer>(root, "PullBackLine");
    arrowCam = engine::FindWidget<engine::UiButton>(root, "ArrowCamButton");
    if (pullBackLine)
        pullBackLine->SetPositionCount(2);
    return hasBase && pullBackLine && arrowCam;
}

Archer* ArcherPlayerControls::ControlledArcher()
{
    Unit* unit = ControlledUnit();
    return unit && unit->type == UnitType::ARCHER ? dynamic_cast<Archer*>(unit) : nullptr;
}

void ArcherPlayerControls::Start()
{
    PlayerControls::Start();
    if (attackButton)
    {
        attackButtonOrigin = attackButton->GetTransform().LocalPosition();
        attackButton->SetActive(false);
    }
    SetPullBackLineShown(false);
    arrowMouseDown = false;
}

void ArcherPlayerControls::OnEnable()
{
    PlayerControls::OnEnable();
    SetPullBackLineShown(false);
    arrowMouseDown = false;
    wasArrowCamPressed = false;
    if (arrowCam)
    {
        arrowCam->SetEnabled(true);
        arrowCam->Object().SetActive(false);
    }
}

void ArcherPlayerControls::OnDisable()
{
    SetPullBackLineShown(false);
    isABowDraw = false;
    isMouseDraw = false;
    if (attackButton)
        attackButton->GetTransform().SetLocalPosition(attackButtonOrigin);
}

engine::GameObject* ArcherPlayerControls::ArrowToFollow() const
{
    return arrow && arrow->IsActiveInHierarchy() && arrowMouseDown ? arrow : nullptr;
}

engine::GameObject* ArcherPlayerControls::ProjectileInFlight() const
{
    if (!arrow || !arrow->IsActiveInHierarchy())
        return nullptr;
    const Arrow* projectile = arrow->GetComponent<Arrow>();
    return projectile && !projectile->HasStopped() ? arrow : nullptr;
}

void ArcherPlayerControls::SetPullBackLineShown(bool isShown)
{
    if (pullBackLine && pullBackLine->Object().IsActiveSelf() != isShown)
        pullBackLine->Object().SetActive(isShown);
    if (attackButton && attackButton->IsActiveSelf() != isShown)
        attackButton->SetActive(isShown);
}

void ArcherPlayerControls::UpdatePullBack(Vec2 startPosition, Vec2 position)
{
    SetPullBackLineShown(true);
    if (pullBackLine && engine::Camera::main)
    {
        const Vec2 from = engine::Camera::main->ScreenToWorld(startPosition);
        const Vec2 to = engine::Camera::main->ScreenToWorld(position);
        pullBackLine->SetPosition(0, {from.x, from.y, PULL_BACK_LINE_DEPTH});
        pullBackLine->SetPosition(1, {to.x, to.y, PULL_BACK_LINE_DEPTH});
    }
    MoveAttackButtonTo(position);
}

void ArcherPlayerControls::MoveAttackButtonTo(Vec2 positionPx)
{
    if (!attackButton)
        return;
    engine::Transform& t = attackButton->GetTransform();
    const Vec3 local = t.LocalPosition();
    const Vec2 scale = attackButton->Parent() ? engine::UiRect::ScaleOf(*attackButton->Parent()) : Vec2{1.f, 1.f};
    const Vec2 centre = engine::UiRect::ScreenRectOf(*attackButton).Center();
    t.SetLocalPosition({local.x + (positionPx.x - centre.x) / scale.x, local.y + (positionPx.y - centre.y) / scale.y,
                        local.z});
}

// ---- the frame

void ArcherPlayerControls::Update()
{
    if (GameUI::IsPaused())
        return;
    Archer* archer = ControlledArcher();
    if (!archer)
        return;
    FollowArrowCamButton();
    isTouchingJoystick = false;
    const Input* input = Input::current;
    if (!input)
        return;
    const Vec2 screen = ScreenSizePx();
    bool hasBowTouch = false;
    for (int i = 0; i < input->TouchCount(); ++i)
    {
        const Touch& touch = input->GetTouch(i);
        const Vec2 p = touch.position;
        const bool isInBowPad = p.x > SCREEN_DIVIDE_RATIO * screen.x && p.y > 0.1f * screen.y;
        const bool isInJoystickArea = p.x < SCREEN_DIVIDE_RATIO * screen.x && p.y > 0.5f * screen.y;
        const bool isFollowingArrow = ArrowToFollow() != nullptr;
        if (touch.isMouse && !isInJoystickArea)
        {
            hasBowTouch |= DrawWithMouse(*archer, touch, isInBowPad && !isFollowingArrow);
            continue;
        }
        // A finger that comes down on a control (a build button, Done) presses it and draws nothing.
        const bool isOnControl = touch.phase == TouchPhase::BEGAN && input->IsPointerOverUi(touch.fingerId);
        if (touch.phase == TouchPhase::BEGAN && isInBowPad && !isFollowingArrow && !isOnControl)
        {
            isABowDraw = true;
            startDrawPosition = p;
            hasBowTouch = true;
        }
        else if (isABowDraw && IsContinuing(touch) && isInBowPad && !isFollowingArrow)
        {
            DrawFromTouch(*archer, p, screen);
            hasBowTouch = true;
        }
        if (isInJoystickArea)
            DriveJoystick(touch);
    }
    if (isMouseDraw && !hasBowTouch)
    {
        // The button went up somewhere the touches no longer show (the pointer left for the joystick).
        archer->ReleaseAttack();
        isMouseDraw = false;
    }
    if (isABowDraw && !hasBowTouch)
    {
        // The finger lifted or left the pad: shoot, unless the player is watching an arrow.
        if (!ArrowToFollow())
        {
            archer->ReleaseAttack();
            isABowDraw = false;
        }
    }
    else if (!isABowDraw && !hasBowTouch)
        archer->Aim(0.f);
}

bool ArcherPlayerControls::DrawWithMouse(Archer& archer, const Touch& touch, bool mayStart)
{
    // With a mouse the bow is worked as a pointer: the button held down draws gradually and aims at
    // the pointer, letting it go shoots. A press on a control (the arrow camera, Done) is no draw.
    if (touch.phase == TouchPhase::BEGAN && mayStart && !Input::current->IsPointerOverUi(touch.fingerId))
        isMouseDraw = true;
    if (!isMouseDraw)
        return false;
    if (touch.phase == TouchPhase::ENDED || touch.phase == TouchPhase::CANCELED)
    {
        archer.ReleaseAttack();
        isMouseDraw = false;
        return true;
    }
    if (!engine::Camera::main)
        return true;
    const Vec3 from = archer.Position();
    Vec2 d = engine::Camera::main->ScreenToWorld(touch.position) - Vec2{from.x, from.y};
    if (d.x != 0.f)
        archer.FaceDirection(d.x > 0.f ? 1 : -1);
    if (archer.directionFacing == -1)
        d.x = -d.x;
    archer.Aim(engine::Clamp(std::atan2(d.y, d.x) * engine::RAD_TO_DEG, -90.f, 90.f));
    archer.DrawBowGradually(1.f);
    return true;
}

void ArcherPlayerControls::DrawFromTouch(Archer& archer, Vec2 positionPx, Vec2 screenPx)
{
    Vec2 d{positionPx.x - startDrawPosition.x, -(positionPx.y - startDrawPosition.y)};
    const float length = d.Length();
    if (length > TURN_PULL_PX)
        archer.FaceDirection(d.x > 0.f ? -1 : 1);
    if (archer.directionFacing == 1)
        d = -d;
    const float power = engine::Clamp(length * 5.f / screenPx.x, 0.f, 1.f);
    const float angle = engine::Clamp(std::atan2(d.y, d.x) * engine::RAD_TO_DEG, -90.f, 90.f);
    archer.Aim(angle);
    archer.DrawBow(power);
    UpdatePullBack(startDrawPosition, positionPx);
}

void ArcherPlayerControls::FollowArrowCamButton()
{
    const bool isPressed = arrowCam && arrowCam->Object().IsActiveInHierarchy() &&
                           arrowCam->CurrentState() == engine::UiButton::State::PRESSED;
    if (isPressed && !wasArrowCamPressed)
        OnPointerDown();
    else if (!isPressed && wasArrowCamPressed)
        OnPointerUp();
    wasArrowCamPressed = isPressed;
}

// ---- the physics step

void ArcherPlayerControls::FixedUpdate()
{
    Archer* archer = ControlledArcher();
    if (!archer)
        return;
    if (arrow && !arrow->IsActiveInHierarchy())
        arrow = nullptr; // it landed and went back to its pool
    if (arrowCam && arrowCam->Object().IsActiveSelf() != (arrow != nullptr))
        arrowCam->Object().SetActive(arrow != nullptr);
    if (!arrow)
        arrowMouseDown = false;
    if (!archer->IsDrawingBowBack())
    {
        SetPullBackLineShown(false);
        if (attackButton)
        {
            engine::Transform& t = attackButton->GetTransform();
            t.SetLocalPosition(engine::Lerp(t.LocalPosition(), attackButtonOrigin, 0.1f));
        }
    }
    if (isTouchingJoystick)
    {
        const Vec2 v = JoystickDirection();
        archer->Run(v.x * archer->runPower, v.y * archer->runPower, true);
    }
    else if (const Vec2 k = KeyboardDirection(); k.x != 0.f || k.y != 0.f)
        archer->Run(k.x * 100.f * archer->runPower, k.y * 100.f * archer->runPower, true);
}
