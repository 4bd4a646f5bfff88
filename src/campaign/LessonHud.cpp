/*
 * Turns a lesson's requests into calls on the running battle screen, looking up `Hud::instance`,
 * `UserInterface::instance`, `TutorialArrow::instance` or `HudInventory::instance` afresh on each
 * call. Nothing is cached here, so a lesson may call before the HUD exists or after it is
 * replaced. Queries answer null or false when their part is missing, and commands drop out
 * silently. Controls come back as plain pointers, which a lesson can hand to `PointAt` and `Flash`
 * unchecked, since both accept null.
 */
#include "campaign/LessonHud.h"

#include "battle/GameUI.h"
#include "battle/Unit.h"
#include "control/Hud.h"
#include "control/HudInventory.h"
#include "control/HudUnitButton.h"
#include "control/PlayerControls.h"
#include "control/TutorialArrow.h"
#include "control/UnitControls.h"
#include "control/UserInterface.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiScrollView.h"
#include "platform/ui/UiWidgets.h"

#include <cmath>

namespace
{
// The flash of a control asked for: white to this gold and back, this many times a second.
constexpr engine::Color FLASH_COLOR = {1.f, 0.78f, 0.25f, 1.f};
// At 1.4 a second, one full pulse lasts about 0.71 s.
constexpr float FLASHES_PER_SECOND = 1.4f;

// The result can be null for a known stance too, when the HUD's own pointer is null, so callers
// test it.
engine::UiToggle* ToggleOf(const Hud& hud, Team::Stance stance)
{
    switch (stance)
    {
    case Team::Stance::ATTACK:
        return hud.attackButton;
    case Team::Stance::DEFEND:
        return hud.defendButton;
    case Team::Stance::GARRISON:
        return hud.garrisonButton;
    }
    return nullptr;
}

// The three miner getters share this lookup. It is null without a HUD, without its `unitControls`,
// or when the miner's set itself is null.
PlayerControls* MinerControls()
{
    const Hud* hud = Hud::instance;
    return hud && hud->unitControls ? hud->unitControls->minerControls : nullptr;
}

engine::UiGraphic* GraphicOf(engine::GameObject* widget)
{
    return widget ? widget->GetComponent<engine::UiGraphic>() : nullptr;
}
} // namespace

namespace LessonHud
{
bool HasHud()
{
    return Hud::instance != nullptr;
}

void ShowBuildButton(UnitType kind, bool isShown)
{
    if (Hud::instance)
        Hud::instance->ShowBuildButton(kind, isShown);
}

engine::GameObject* BuildButton(UnitType kind)
{
    HudUnitButton* button = Hud::instance ? Hud::instance->ButtonFor(kind) : nullptr;
    return button ? &button->Object() : nullptr;
}

engine::UiToggle* StanceToggle(Team::Stance stance)
{
    return Hud::instance ? ToggleOf(*Hud::instance, stance) : nullptr;
}

void SetStanceInteractable(Team::Stance stance, bool isInteractable)
{
    if (engine::UiToggle* toggle = StanceToggle(stance))
        Hud::SetToggleInteractable(*toggle, isInteractable);
}

void SetStancesInteractable(bool isInteractable)
{
    // Each stance goes through the null check on its own, so a missing toggle doesn't keep the
    // others from being set.
    for (Team::Stance stance : {Team::Stance::GARRISON, Team::Stance::DEFEND, Team::Stance::ATTACK})
        SetStanceInteractable(stance, isInteractable);
}

void PointAt(const engine::GameObject* widget, float distance, float timeToLive)
{
    const engine::Camera* camera = engine::Camera::main;
    // The test covers the parents too: a control inside a hidden panel gets no arrow, though its
    // own flag may be on.
    if (!widget || !camera || !TutorialArrow::instance || !widget->IsActiveInHierarchy())
        return;
    // The arrow takes world points, as the tips give theirs: the control's centre through the camera.
    const engine::Vec2 at = camera->ScreenToWorld(engine::UiRect::ScreenRectOf(*widget).Center());
    // The point is fixed in the world at the moment of the call. If the camera moves, the arrow no
    // longer matches the control until the next call, which is why steps repeat it with a short
    // life.
    TutorialArrow::instance->PointAt({at.x, at.y, 0.f}, distance, timeToLive);
}

void PointAtWorld(engine::Vec3 target, float distance, float timeToLive)
{
    if (TutorialArrow::instance)
        TutorialArrow::instance->PointAt(target, distance, timeToLive);
}

// The tint follows the clock alone, with no state kept per widget, so controls flashed in the same
// frame pulse together. The last tint stays when the calls stop; `StopButtonFlashing` must follow.
void Flash(engine::GameObject* widget)
{
    engine::UiGraphic* graphic = GraphicOf(widget);
    if (!graphic)
        return;
    // Real time: a lesson that slows the game down still flashes at the same pace.
    const float t = 0.5f + 0.5f * std::sin(static_cast<float>(engine::Time::RealTime()) * FLASHES_PER_SECOND *
                                           2.f * 3.14159265f);
    const engine::Color white = engine::Color::White();
    graphic->tint = {white.r + (FLASH_COLOR.r - white.r) * t, white.g + (FLASH_COLOR.g - white.g) * t,
                     white.b + (FLASH_COLOR.b - white.b) * t, 1.f};
}

// The tint from before the flash is not remembered: white is set whatever it was.
void StopButtonFlashing(engine::GameObject* widget)
{
    if (engine::UiGraphic* graphic = GraphicOf(widget))
        graphic->tint = engine::Color::White();
}

void ShowSkipControl(bool isShown)
{
    if (Hud::instance && Hud::instance->skipTutorialButton)
        Hud::instance->skipTutorialButton->Object().SetActive(isShown);
}

bool IsSkipControlShown()
{
    return Hud::instance && Hud::instance->skipTutorialButton &&
           Hud::instance->skipTutorialButton->Object().IsActiveInHierarchy();
}

// Each call adds a listener and removes none, so binding twice on one HUD runs both callbacks on a
// tap. Without the button `onSkip` is dropped, not kept for later. Whatever it captures must live
// as long as the button can be tapped.
void BindSkipControl(std::function<void()> onSkip)
{
    if (Hud::instance && Hud::instance->skipTutorialButton)
        Hud::instance->skipTutorialButton->onClick.AddListener(std::move(onSkip));
}

void ShowSwipeAnimation(bool isShown)
{
    if (Hud::instance && Hud::instance->swipeAnimation)
        Hud::instance->swipeAnimation->SetActive(isShown);
}

void ShowTapPrompt(bool isShown)
{
    if (Hud::instance && Hud::instance->tapPrompt)
        Hud::instance->tapPrompt->SetActive(isShown);
}

void ShowItemBar(bool isShown)
{
    if (Hud::instance && Hud::instance->inventoryHud)
        Hud::instance->inventoryHud->SetActive(isShown);
}

engine::GameObject* DeselectButton()
{
    return Hud::instance && Hud::instance->deselectButton ? &Hud::instance->deselectButton->Object()
                                                          : nullptr;
}

engine::GameObject* MinerJoystick()
{
    const PlayerControls* controls = MinerControls();
    return controls ? controls->joystick : nullptr;
}

engine::GameObject* MinerAttackButton()
{
    const PlayerControls* controls = MinerControls();
    return controls ? controls->attackButton : nullptr;
}

engine::GameObject* MinerBlockButton()
{
    const PlayerControls* controls = MinerControls();
    return controls ? controls->blockButton : nullptr;
}

Unit* PlayerUnit()
{
    return UserInterface::instance ? UserInterface::instance->UnitSelected() : nullptr;
}

void SelectUnit(Unit* unit)
{
    if (UserInterface::instance)
        UserInterface::instance->SetUnitSelected(unit);
}

void SetSelectionEnabled(bool isEnabled)
{
    if (UserInterface::instance)
        UserInterface::instance->isUnitSelectionEnabled = isEnabled;
}

// Two separate switches, each with its own null check, so one still works when the other's owner
// is missing.
void SetCameraMovementEnabled(bool isEnabled)
{
    if (UserInterface::instance)
        UserInterface::instance->isCameraMovementEnabled = isEnabled;
    // The field is dragged through the HUD's invisible scroll view.
    if (Hud::instance && Hud::instance->battlefield)
        Hud::instance->battlefield->SetEnabled(isEnabled);
}

void HoldCameraFollow()
{
    if (UserInterface::instance)
        UserInterface::instance->NotePlayerLookedAround();
}

HudInventory* Inventory()
{
    return HudInventory::instance;
}

// This only hides. With cards A, B and C and `item` B, A and C go off and B is left as it was, so
// a B already hidden stays hidden. Nothing here brings the others back.
void ShowOnlyItemCard(ShopData::Item item)
{
    HudInventory* bar = HudInventory::instance;
    if (!bar)
        return;
    // Slots may be null. `IsActiveSelf` reads the card's own flag, so cards are switched off even
    // while the whole bar is hidden.
    for (InventoryCard* card : bar->itemToButtons)
        if (card && card->item != item && card->Object().IsActiveSelf())
            card->Object().SetActive(false);
}
} // namespace LessonHud
