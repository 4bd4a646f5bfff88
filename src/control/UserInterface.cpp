#include "control/UserInterface.h"

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/HealthBar.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "control/ArcherPlayerControls.h"
#include "control/PlayerControls.h"
#include "control/UnitControls.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h" // AssetCache.h needs the pool complete
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/input/Input.h"
#include "platform/ui/UiGraphic.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

namespace
{
float Now()
{
    return static_cast<float>(engine::Time::GameTime());
}

constexpr Vec3 STAR_PARKING{0.f, 10.f, 0.f};
} // namespace

void UserInterface::Awake()
{
    instance = this;
}

void UserInterface::Start()
{
    TakeStars();
}

void UserInterface::OnDestroy()
{
    if (unitSelected && GameUI::instance && GameUI::instance->friendlyTeam &&
        GameUI::instance->friendlyTeam->UnitSelected() == unitSelected)
        GameUI::instance->friendlyTeam->SetUnitSelected(nullptr);
    unitSelected = nullptr;
    for (engine::GameObject* s : {star, enemyStar})
        if (s)
            engine::GameObject::Destroy(s);
    star = enemyStar = nullptr;
    if (instance == this)
        instance = nullptr;
}

void UserInterface::TakeStars()
{
    // The cache is filled by the battle's set-up, which may come after this object starts.
    if (hasTakenStars || !AssetCache::DidInit())
        return;
    hasTakenStars = true;
    // Our own copies, not pooled ones: a hidden star must stay ours, and a pool hands out whatever
    // copy is inactive.
    if (const engine::GameObject* prefab = AssetCache::GetEffectPrefab("Star"); prefab && !star)
        star = engine::GameObject::Instantiate(*prefab);
    if (const engine::GameObject* prefab = AssetCache::GetEffectPrefab("EnemyStar"); prefab && !enemyStar)
        enemyStar = engine::GameObject::Instantiate(*prefab);
    for (engine::GameObject* s : {star, enemyStar})
        if (s)
        {
            s->GetTransform().SetPosition(STAR_PARKING);
            s->SetActive(false);
        }
}

// ---- selection

void UserInterface::SetUnitSelected(Unit* unit)
{
    if (unit != unitSelected)
    {
        if (unitSelected)
            engine::Log(fmt::format("Let go of the {} at x {:.1f}", UnitTypeName(unitSelected->type),
                                    unitSelected->Position().x));
        if (unit)
            engine::Log(fmt::format("Took control of the {} at x {:.1f}", UnitTypeName(unit->type),
                                    unit->Position().x));
    }
    unitSelected = unit;
    if (GameUI::instance && GameUI::instance->friendlyTeam)
        GameUI::instance->friendlyTeam->SetUnitSelected(unit);
}

bool UserInterface::WasJustADamnedButton(const Touch& touch)
{
    return Input::current && Input::current->IsPointerOverUi(touch.fingerId);
}

bool UserInterface::TapPosition(Vec2& positionPx)
{
    const Input* input = Input::current;
    if (!input || input->TouchCount() == 0)
        return false;
    const Touch& first = input->GetTouch(0);
    // A finger selects when it lifts; the mouse when its button goes down (its release then is only
    // the end of the press, and a drag that follows still scrolls the field).
    if (first.isMouse)
    {
        if (first.phase != TouchPhase::BEGAN || !input->GetMouseButtonDown(engine::MouseButton::LEFT))
            return false;
    }
    else if (first.phase != TouchPhase::ENDED)
        return false;
    positionPx = first.position;
    return true;
}

void UserInterface::CheckForTouchOnUnit()
{
    Vec2 tapPx;
    if (!isUnitSelectionEnabled || unitSelected || !TapPosition(tapPx) || !engine::Camera::main)
        return;
    if (!GameUI::instance || !GameUI::instance->friendlyTeam)
        return;
    const Vec2 tap = engine::Camera::main->ScreenToWorld(tapPx);
    Unit* nearest = nullptr;
    float nearestDistance = SELECTION_RADIUS;
    for (Unit* unit : GameUI::instance->friendlyTeam->units)
    {
        if (!unit || unit->type == UnitType::STATUE || unit->IsDead())
            continue;
        const float distance = (unit->Position().XY() - tap).Length();
        if (distance < nearestDistance)
        {
            nearest = unit;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return;
    SetUnitSelected(nearest);
    nearest->SelectedUnit();
}

void UserInterface::PointerUpOnScrollView(const engine::UiPointerEvent&)
{
    // The scroll view hears fingers while the game is paused too; game time stands still then, so
    // any two releases would read as a double tap and let go of the unit behind the pause menu.
    if (!unitSelected || GameUI::IsPaused())
        return;
    const float now = Now();
    if (now - lastTapTime < DOUBLE_TAP_SECONDS)
    {
        DeselectUnit();
        CheckForTouchOnUnit();
    }
    lastTapTime = now;
}

bool UserInterface::IsControlFinger(std::int64_t fingerId) const
{
    for (int i = 0; i < controlFingerCount; ++i)
        if (controlFingerIds[static_cast<std::size_t>(i)] == fingerId)
            return true;
    return false;
}

void UserInterface::ForgetControlFinger(std::int64_t fingerId)
{
    for (int i = 0; i < controlFingerCount; ++i)
        if (controlFingerIds[static_cast<std::size_t>(i)] == fingerId)
        {
            controlFingerIds[static_cast<std::size_t>(i)] =
                controlFingerIds[static_cast<std::size_t>(controlFingerCount - 1)];
            --controlFingerCount;
            return;
        }
}

void UserInterface::UnitNotSelectedControlUpdates()
{
    if (unitControls)
        unitControls->HideUnitControls();
    const Input* input = Input::current;
    const engine::Camera* camera = engine::Camera::main;
    if (!input)
        return;
    const float frameTime = engine::Time::FrameTime();
    for (int i = 0; i < input->TouchCount(); ++i)
    {
        const Touch& touch = input->GetTouch(i);
        const bool isOver = touch.phase == TouchPhase::BEGAN && WasJustADamnedButton(touch);
        if (isOver && controlFingerCount < static_cast<int>(controlFingerIds.size()))
            controlFingerIds[static_cast<std::size_t>(controlFingerCount++)] = touch.fingerId;
        // A press that began on a control stays a press on that control until it lifts, however long
        // it is held: its release is not a tap on the battlefield.
        if (isOver || IsControlFinger(touch.fingerId) || !isCameraMovementEnabled)
        {
            isNonUiTouch = false;
            continue;
        }
        if (touch.phase != TouchPhase::ENDED)
            isNonUiTouch = true;
        // A finger on the field is the player looking around: the camera leaves the view to it.
        NotePlayerLookedAround();
        if (touch.phase == TouchPhase::BEGAN)
        {
            touchVelocityHistory.fill(std::numeric_limits<float>::infinity());
            touchVelocityIndex = 0;
        }
        const bool hasMoved = touch.deltaPosition.x != 0.f || touch.deltaPosition.y != 0.f;
        if (frameTime != 0.f && hasMoved && touch.deltaTime > 0.f && camera)
        {
            const float worldDx =
                camera->ScreenToWorld(touch.deltaPosition).x - camera->ScreenToWorld({0.f, 0.f}).x;
            if (std::fabs(worldDx) / touch.deltaTime > SWIPE_SPEED)
                isScreenMoveSwipe = true;
        }
    }
    if (Vec2 tapPx; isNonUiTouch && !isScreenMoveSwipe && TapPosition(tapPx))
    {
        DeselectUnit();
        CheckForTouchOnUnit();
    }
    for (int i = 0; i < input->TouchCount(); ++i)
    {
        const Touch& touch = input->GetTouch(i);
        if (touch.phase == TouchPhase::BEGAN || touch.phase == TouchPhase::ENDED)
            isScreenMoveSwipe = false;
    }
}

void UserInterface::UnitSelectedControlUpdates()
{
    if (!unitSelected || unitSelected->IsDead())
    {
        DeselectUnit();
        return;
    }
    if (unitControls)
        unitControls->ActivateUnitControls(unitSelected->type);
}

// ---- the passes

void UserInterface::HoldFingersForScreens()
{
    const Input* input = Input::current;
    if (!input)
        return;
    for (int i = 0; i < input->TouchCount(); ++i)
    {
        const Touch& touch = input->GetTouch(i);
        if (touch.phase == TouchPhase::BEGAN && !IsControlFinger(touch.fingerId) &&
            controlFingerCount < static_cast<int>(controlFingerIds.size()))
            controlFingerIds[static_cast<std::size_t>(controlFingerCount++)] = touch.fingerId;
    }
    isNonUiTouch = false;
    isScreenMoveSwipe = false;
}

void UserInterface::ForgetLiftedFingers()
{
    if (const Input* input = Input::current)
        for (int i = 0; i < input->TouchCount(); ++i)
        {
            const Touch& touch = input->GetTouch(i);
            if (touch.phase == TouchPhase::ENDED || touch.phase == TouchPhase::CANCELED)
                ForgetControlFinger(touch.fingerId);
        }
}

void UserInterface::Update()
{
    // While the battle stands still (the briefing, the pause menu) and once it is decided (the wait
    // for the result, the result screens, the unlock cards), the fingers belong to those screens:
    // each one that goes down counts as a press on a control until it lifts, so neither a tap on the
    // field nor a release after the clock runs again selects a unit.
    const bool isDecided = GameUI::instance && GameUI::instance->winningTeam;
    if (GameUI::IsPaused() || isDecided)
    {
        HoldFingersForScreens();
        ForgetLiftedFingers();
        if (GameUI::IsPaused())
            return;
    }
    TakeStars();
    if (isDecided)
        DeselectUnit();
    else if (!unitSelected)
        UnitNotSelectedControlUpdates();
    ForgetLiftedFingers();
    EaseKnobHome();
    if (GameUI::instance)
    {
        UpdateStar(star, GameUI::instance->friendlyTeam.get());
        UpdateStar(enemyStar, GameUI::instance->enemyTeam.get());
    }
}

void UserInterface::EaseKnobHome()
{
    PlayerControls* controls = unitControls ? unitControls->currentControls : nullptr;
    isJoystickTouch = controls && controls->isTouchingJoystick;
    if (!controls || isJoystickTouch || !controls->joystick)
        return;
    engine::Transform& knob = controls->joystick->GetTransform();
    knob.SetLocalPosition(engine::Lerp(knob.LocalPosition(), controls->joystickOrigin, 0.1f));
}

void UserInterface::FixedUpdate()
{
    if (selectedUnitPanel && selectedUnitPanel->IsActiveSelf() != (unitSelected != nullptr))
        selectedUnitPanel->SetActive(unitSelected != nullptr);
    if (unitSelected)
        UnitSelectedControlUpdates();
}

void UserInterface::LateUpdate()
{
    if (GameUI::IsPaused())
        return;
    if (unitSelected)
        UpdateCamera();
    else
        FollowTheFront();
}

void UserInterface::NotePlayerLookedAround()
{
    lastLookAroundRealTime = engine::Time::RealTime();
}

void UserInterface::FollowTheFront()
{
    GameUI* gameUI = GameUI::instance;
    const engine::Camera* camera = engine::Camera::main;
    if (!gameUI || !camera || !gameUI->hasStarted || gameUI->winningTeam || !gameUI->friendlyTeam)
        return;
    const Team& team = *gameUI->friendlyTeam;
    if (team.stance != Team::Stance::ATTACK ||
        engine::Time::RealTime() - lastLookAroundRealTime < LOOK_AROUND_HOLD_SECONDS)
        return;
    const float dir = static_cast<float>(team.direction);
    const Unit* front = nullptr;
    for (const Unit* unit : team.units)
        if (unit && unit->IsMilitaryUnit() && !unit->IsDead() &&
            (!front || unit->Position().x * dir > front->Position().x * dir))
            front = unit;
    if (!front)
        return;
    // Unhurried: the view drifts after the front rather than jumping with each soldier's step.
    const float cameraX = camera->Position().x;
    const float ease = std::min(1.f, 1.5f * engine::Time::RealFrameTime());
    gameUI->SetCameraPosition(cameraX + (front->Position().x - cameraX) * ease, 1.f);
}

void UserInterface::UpdateCamera()
{
    GameUI* gameUI = GameUI::instance;
    const engine::Camera* camera = engine::Camera::main;
    if (!unitSelected || !gameUI || !camera)
        return;
    float followedX = unitSelected->Position().x;
    const ArcherPlayerControls* archerControls = unitControls ? unitControls->archerControls : nullptr;
    // An archer's arrow is followed while its button is held; any other unit's throw (the spear) is
    // followed until it lands.
    const engine::GameObject* projectile = nullptr;
    if (archerControls)
        projectile = unitSelected->type == UnitType::ARCHER ? archerControls->ArrowToFollow()
                                                            : archerControls->ProjectileInFlight();
    if (projectile)
        followedX = projectile->GetTransform().Position().x;
    else if (unitSelected->type == UnitType::ARCHER && gameUI->friendlyTeam &&
             unitSelected->directionFacing == gameUI->friendlyTeam->direction)
        followedX += ARCHER_CAMERA_LEAD;
    const float cameraX = camera->Position().x;
    gameUI->SetCameraPosition(cameraX + 0.1f * (followedX - cameraX), 0.6f);
}

void UserInterface::UpdateStar(engine::GameObject* star, const Team* team)
{
    if (!star)
        return;
    const Unit* unit = team ? team->UnitSelected() : nullptr;
    if (!unit)
    {
        if (star->IsActiveSelf())
            star->SetActive(false);
        star->GetTransform().SetPosition(STAR_PARKING);
        return;
    }
    if (!star->IsActiveSelf())
        star->SetActive(true);
    const Vec3 position = unit->Position();
    if (engine::Drawable* drawable = star->GetComponentInChildren<engine::Drawable>())
        drawable->orderInLayer = GameUI::layerOrder(position.y);
    const HealthBar* bar = unit->GetHealthBar();
    const Vec3 goal = bar ? bar->Object().GetTransform().Position() + Vec3{0.f, 0.5f, 0.f}
                          : position + Vec3{0.f, 1.9f, 0.f};
    const Vec3 now = star->GetTransform().Position();
    star->GetTransform().SetPosition({engine::Lerp(now.x, goal.x, 0.5f), engine::Lerp(now.y, goal.y, 0.5f),
                                      engine::Lerp(now.z, position.y, 0.5f)});
}
