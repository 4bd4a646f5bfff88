// The battle scene ("Game"): a battle from the level named by GameUI::levelToLoad (the --level
// option), until the battle's own screens exist. The briefing is skipped, and the camera follows the
// fighting, or the player drags the field to look around.

#include "battle/AssetCache.h"
#include "battle/GameUI.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/Camera.h"
#include "platform/FrameLoop.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/ObjectPool.h"
#include "platform/Physics2D.h"
#include "platform/SceneManager.h"
#include "platform/ShapeRenderer.h"
#include "platform/Time.h"
#include "platform/UiLayout.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace
{
/// Starts the battle as soon as it is set up, follows the armies with the camera and lets a drag
/// pan the field; the back key leaves.
class BattleSpectator final : public BehaviourOf<BattleSpectator>
{
public:
    void Update() override
    {
        GameUI* ui = GameUI::instance;
        if (!ui || !ui->isSetUp)
            return;
        if (!ui->hasStarted)
            ui->DelayedStartGame();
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
        if (isFollowing && ui->friendlyTeam && ui->enemyTeam)
        {
            // The player's army, with a little of the field ahead of it in view.
            const float front = ui->friendlyTeam->AverageMilitaryPositionX() + 3.f;
            ui->SetCameraPosition(front, std::min(1.f, 2.f * Time::RealFrameTime()));
        }
    }

private:
    bool isFollowing = true;
};

void BuildGame()
{
    RegisterBattleBehaviours();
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
    driver->SetActive(true);
    GameObject::Create("Spectator")->AddComponent<BattleSpectator>();
}
} // namespace

void RegisterGameScene()
{
    SceneManager::Register("Game", &BuildGame);
}
