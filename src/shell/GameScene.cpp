// The battle scene ("Game"): the battle of the level named by GameUI::levelToLoad (the --level
// option). The player's battle opens on the briefing, then shows the HUD: build buttons, stances,
// the pause menu (also the back key), and the field dragged sideways through the invisible scroll
// view. With --autoplay the computer commands both sides, there is no briefing and no HUD, and the
// camera follows the fighting (the player may still drag the field to look around).

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Level.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "control/BattleHudScreens.h"
#include "control/Hud.h"
#include "control/UnitControls.h"
#include "control/UserInterface.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScrollView.h"
#include "shell/sound/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace engine;

namespace
{
bool isAutoplay = false;
bool isPlayerAi = false;
BattleHudScreens hudScreens; // the screens of every battle this process plays
UnitControls unitControls;   // the control sets of the battle now on screen (objects owned by the scene)

/// The computer plays both sides: starts the battle as soon as it is set up (no briefing), gives the
/// player's team a commander of its own, follows the armies with the camera and lets a drag pan the
/// field; the back key leaves.
class BattleSpectator final : public BehaviourOf<BattleSpectator>
{
public:
    void Update() override
    {
        GameUI* ui = GameUI::instance;
        if (!ui || !ui->isSetUp)
            return;
        if (!ui->hasStarted)
        {
            if (ui->level && !ui->level->friendlyAi && ui->friendlyTeam)
            {
                ui->level->friendlyAi = ui->level->MakePlayerCommander(*ui->friendlyTeam);
                Log("Autoplay: the computer commands both sides");
            }
            ui->DelayedStartGame();
        }
        if (Input::current && Input::current->GetKeyDown(Key::ESCAPE))
            FrameLoop::RequestQuit();
        if (Input::current && Input::current->TouchCount() > 0 && Camera::main)
        {
            const Touch& t = Input::current->GetTouch(0);
            if (t.phase == TouchPhase::MOVED)
            {
                isFollowing = false;
                const float unitsPerPixel =
                    Camera::main->ViewWidth() / static_cast<float>(Camera::main->ScreenWidthPx());
                ui->SetCameraPosition(Camera::main->Position().x - t.deltaPosition.x * unitsPerPixel, 1.f);
            }
            return;
        }
        if (isFollowing && ui->friendlyTeam && ui->enemyTeam && !ui->winningTeam)
        {
            // The player's army, with a little of the field ahead of it in view.
            const float front = ui->friendlyTeam->AverageMilitaryPositionX() + 3.f;
            ui->SetCameraPosition(front, std::min(1.f, 2.f * Time::RealFrameTime()));
        }
    }

private:
    bool isFollowing = true;
};

/// Keeps the HUD's invisible scroll view and the camera in step: the scroll view spans the field once
/// the battle has measured it, and follows the camera whenever code moved it (the start at the
/// friendly end, the end-of-battle pan). The player's drags reach the camera through the scroll view's
/// event (`GameUI::ScrollRectMove`, connected by the HUD).
class BattlefieldScroll final : public BehaviourOf<BattlefieldScroll>
{
public:
    void LateUpdate() override
    {
        const GameUI* ui = GameUI::instance;
        UiScrollView* scroll = Hud::instance ? Hud::instance->battlefield : nullptr;
        if (!ui || !ui->isSetUp || !scroll || !scroll->IsActiveAndEnabled())
            return;
        // Sized once the battle has measured the field, and again whenever the screen changed size.
        if (sizedContentWidthPx != ui->scrollContentSizePx.x)
        {
            scroll->SetContentWidthPx(ui->scrollContentSizePx.x);
            sizedContentWidthPx = ui->scrollContentSizePx.x;
        }
        const bool isMovedByPlayer = scroll->IsDragging() || scroll->VelocityPointsPerSecond() != 0.f;
        if (!isMovedByPlayer && std::fabs(scroll->NormalizedPosition() - ui->scrollNormalizedX) > 1e-4f)
            scroll->SetNormalizedPosition(ui->scrollNormalizedX);
    }

private:
    float sizedContentWidthPx = -1.f;
};

/// The computer commands the player's side of a battle played with its HUD (the --player-ai option):
/// the briefing is skipped, the player's team gets a commander and taps select no unit; the result
/// screens come as in any battle. For watching a level through and for tests of the whole game.
class PlayerCommander final : public BehaviourOf<PlayerCommander>
{
public:
    void Update() override
    {
        GameUI* ui = GameUI::instance;
        if (!ui || !ui->isSetUp || ui->hasStarted)
            return;
        if (ui->level && !ui->level->friendlyAi && ui->friendlyTeam)
        {
            ui->level->friendlyAi = ui->level->MakePlayerCommander(*ui->friendlyTeam);
            Log("Player AI: the computer commands the player's side");
        }
        GameUI::Screens().HideBriefing();
        ui->DelayedStartGame();
        if (UserInterface::instance)
            UserInterface::instance->isUnitSelectionEnabled = false;
    }
};

void BuildGame()
{
    RegisterBattleBehaviours();
    RegisterUiBehaviours();
    Camera::main->SetOrthographicSize(5.f);
    Camera::main->SetPosition({0.f, 0.f, -10.f});
    GameObject::Create("AssetCache")->AddComponent<AssetCache>();
    GameObject* driver = GameObject::Create("GameUI");
    driver->SetActive(false);
    GameUI* gameUI = driver->AddComponent<GameUI>();
    auto makeEdge = [](const char* name, float x)
    {
        GameObject* edge = GameObject::Create(name);
        edge->GetTransform().SetPosition({x, 0.f, 0.f});
        edge->AddComponent<BoxCollider2D>()->size = {2.f, 10.f};
        return edge;
    };
    gameUI->screenEdgeLeft = makeEdge("ScreenEdgeLeft", -36.f);
    gameUI->screenEdgeRight = makeEdge("ScreenEdgeRight", 36.f);

    // The HUD comes first: the driver's set-up on the first frame opens its briefing.
    Hud* hud = isAutoplay ? nullptr : Hud::Create("Layouts/BattleHud");
    if (!isAutoplay && !hud)
        LogError("The battle runs without its HUD (see above): the computer plays both sides");
    GameUI::SetScreens(hud ? &hudScreens : nullptr);
    if (hud)
    {
        GameObject::Create("BattlefieldScroll")->AddComponent<BattlefieldScroll>();
        // Direct control: tapping a soldier takes it over, and the set of controls for its kind
        // (joystick and buttons, or the archer's bow pad) comes up over the HUD.
        unitControls = LoadUnitControls(hud->Object());
        if (!unitControls.IsComplete())
            LogError("Some unit controls are missing (see above): those kinds cannot be steered");
        hud->unitControls = &unitControls;
        hud->FindControlSets();
        UserInterface* selection = GameObject::Create("UserInterface")->AddComponent<UserInterface>();
        selection->unitControls = &unitControls;
        selection->selectedUnitPanel = hud->selectedUnit;
        if (hud->battlefield)
            hud->battlefield->onPointerUp.AddListener(
                [](const UiPointerEvent& e)
                {
                    if (UserInterface::instance)
                        UserInterface::instance->PointerUpOnScrollView(e);
                });
    }
    else
        GameObject::Create("Spectator")->AddComponent<BattleSpectator>();
    if (hud && isPlayerAi)
        GameObject::Create("PlayerCommander")->AddComponent<PlayerCommander>();
    driver->SetActive(true);
    // A battle opened on its own (--level) has had no menu to make the sound player: it is made now,
    // so the HUD's first sounds are heard.
    SoundManager::Init();
}
} // namespace

void SetGameSceneAutoplay(bool shouldAutoplay)
{
    isAutoplay = shouldAutoplay;
}

void SetGameScenePlayerAi(bool shouldCommandPlayer)
{
    isPlayerAi = shouldCommandPlayer;
}

void RegisterGameScene()
{
    SceneManager::Register("Game", &BuildGame);
}
