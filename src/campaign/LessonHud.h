#pragma once

#include "battle/Team.h"
#include "battle/UnitType.h"
#include "economy/ShopData.h"
#include "platform/core/Math.h"

#include <functional>

namespace engine
{
class GameObject;
class UiToggle;
} // namespace engine
class HudInventory;
class Unit;

/// What the campaign's lessons do with the battle screen: show one build button or stance at a time,
/// point the tutorial arrow at a control and make it flash, show the skip control, the swipe hint and
/// the tap prompt, and reach the player's selection. Every call works on the running HUD and
/// selection (`Hud::instance`, `UserInterface::instance`) and does nothing without them, so a lesson
/// level also runs headless.
namespace LessonHud
{
/// Seconds an arrow pointed by a step stays up: steps point it again every step while they want it.
constexpr float STEP_ARROW_SECONDS = 0.1f;

/// A HUD is on screen (a person is there to be taught).
bool HasHud();

// build buttons and stances
/// Shows the build button of `kind` (taking taps) or hides it; the bar re-arranges the shown ones.
void ShowBuildButton(UnitType kind, bool isShown);
/// The build button's object of `kind`, or null.
engine::GameObject* BuildButton(UnitType kind);
/// Lets the stance toggle of `stance` take taps (drawn faded when not).
void SetStanceInteractable(Team::Stance stance, bool isInteractable);
/// All three at once.
void SetStancesInteractable(bool isInteractable);
/// The toggle of `stance`, or null.
engine::UiToggle* StanceToggle(Team::Stance stance);

// pointing
/// Points the tutorial arrow at the centre of `widget` (a control of the HUD), its tip `distance`
/// world units short, for `timeToLive` seconds; nothing for a null widget.
void PointAt(const engine::GameObject* widget, float distance, float timeToLive = STEP_ARROW_SECONDS);
/// Points the tutorial arrow at a world point.
void PointAtWorld(engine::Vec3 target, float distance, float timeToLive = STEP_ARROW_SECONDS);
/// Pulses `widget` between white and gold (call each step while it is the control asked for).
void Flash(engine::GameObject* widget);
/// Gives the control its plain colour back.
void StopButtonFlashing(engine::GameObject* widget);

// the lesson's own pieces
/// Shows or hides the skip control.
void ShowSkipControl(bool isShown);
/// The skip control is on screen.
bool IsSkipControlShown();
/// Calls `onSkip` when the skip control is tapped (once per battle: the HUD is new each battle).
void BindSkipControl(std::function<void()> onSkip);
void ShowSwipeAnimation(bool isShown);
void ShowTapPrompt(bool isShown);
/// Hides or shows the whole item bar.
void ShowItemBar(bool isShown);

// direct control
/// The HUD's Done button of the controlled unit, or null.
engine::GameObject* DeselectButton();
/// The miner's control set: its joystick knob, attack button and block button, or null.
engine::GameObject* MinerJoystick();
engine::GameObject* MinerAttackButton();
engine::GameObject* MinerBlockButton();
/// The unit under the player's direct control, or null.
Unit* PlayerUnit();
/// Puts `unit` under the player's control (null lets go).
void SelectUnit(Unit* unit);
/// Taps may take units, and touches may move the camera.
void SetSelectionEnabled(bool isEnabled);
void SetCameraMovementEnabled(bool isEnabled);
/// The player moved the view: the camera stops following the army for a while (a lesson that moves
/// the camera itself calls this each step).
void HoldCameraFollow();

// the item bar
/// The battle's item bar, or null.
HudInventory* Inventory();
/// Shows only the card of `item` (the bar stays as it is otherwise).
void ShowOnlyItemCard(ShopData::Item item);
} // namespace LessonHud
