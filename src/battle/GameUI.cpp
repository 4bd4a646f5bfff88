#include "battle/GameUI.h"

#include "battle/AssetCache.h"
#include "battle/Statue.h"
#include "battle/Team.h"
#include "battle/Unit.h"
#include "platform/Camera.h"
#include "platform/Drawable.h"
#include "platform/Log.h"
#include "platform/ObjectPool.h"
#include "platform/Physics2D.h"

#include <fmt/format.h>

#include <cmath>

// Depth: world y runs from BATTLEFIELD_BOTTOM (front) to BATTLEFIELD_TOP (back). Everything that moves
// puts its y into its z so farther things draw behind nearer ones, and scales itself linearly between
// BOTTOM_SCALE at the front and TOP_SCALE at the back.

float GameUI::BattlefieldScale(float y)
{
    return TOP_SCALE + (BOTTOM_SCALE - TOP_SCALE) * (BATTLEFIELD_TOP - y) / (BATTLEFIELD_TOP - BATTLEFIELD_BOTTOM);
}

int GameUI::layerOrder(float y) { return static_cast<int>(std::lround(-y * 100.f)); }

void GameUI::SetRenderLayer(engine::GameObject& object, float y)
{
    engine::Transform& t = object.GetTransform();
    engine::Vec3 p = t.Position();
    p.z = y;
    t.SetPosition(p);
}

void GameUI::SetRenderLayer(engine::GameObject& object, const engine::GameObject* reference)
{
    const float y = reference ? reference->GetTransform().Position().y : object.GetTransform().Position().y;
    SetRenderLayer(object, y);
}

float GameUI::ScreenWidth()
{
    const engine::Camera* camera = engine::Camera::main;
    return camera ? 2.f * camera->OrthographicSize() * camera->Aspect() : 0.f;
}

bool GameUI::IsOnScreen(engine::Vec3 position)
{
    const engine::Camera* camera = engine::Camera::main;
    if (!camera)
        return false;
    const float halfWidth = ScreenWidth() / 2.f;
    const float cameraX = camera->Position().x;
    return cameraX - halfWidth < position.x && position.x < cameraX + halfWidth;
}

engine::GameObject* GameUI::SpawnEffect(std::string_view effectName, float sortingOrder, engine::Vec3 location,
                                        std::string_view layer)
{
    if (!IsOnScreen(location) || !AssetCache::GetEffectPool(effectName))
        return nullptr;
    engine::GameObject* effect = AssetCache::GetEffect(effectName);
    const int layerIndex = engine::SortingLayers::IndexOf(layer);
    if (layerIndex >= 0)
        if (engine::Drawable* drawable = effect->GetComponentInChildren<engine::Drawable>())
            drawable->sortingLayer = layerIndex;
    SetRenderLayer(*effect, static_cast<const engine::GameObject*>(nullptr));
    effect->GetTransform().SetPosition(location);
    return effect;
}

std::string GameUI::FormatTime(int seconds)
{
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    return fmt::format("{}{}:{}{}", seconds < 600 ? "0" : "", minutes, rest <= 9 ? "0" : "", rest);
}

GameUI::GameUI() = default;

GameUI::GameUI(const GameUI& other)
    : engine::BehaviourOf<GameUI>(other), difficultyModifers(other.difficultyModifers)
{
}

GameUI::~GameUI()
{
    if (instance == this)
        instance = nullptr;
}

void GameUI::Awake()
{
    instance = this;
    Unit::lastHealthRegenTime = 0.f;
}

void GameUI::OnDestroy()
{
    if (instance == this)
        instance = nullptr;
}

void GameUI::FixedUpdate()
{
    if (friendlyTeam)
        friendlyTeam->Update();
    if (enemyTeam)
        enemyTeam->Update();
}

Unit* GameUI::InitBarricade(const Team* team)
{
    TORVANE_ASSERT(friendlyTeam && enemyTeam, "barricades are placed once both teams exist");
    engine::Log("Init Barricade");
    Unit* barricade = Unit::CreateUnit(UnitType::BARRICADE);
    const float leftX = friendlyTeam->statue ? friendlyTeam->statue->Position().x : FieldLeftX();
    const float rightX = enemyTeam->statue ? enemyTeam->statue->Position().x : FieldRightX();
    barricade->SetPosition({(leftX + rightX) / 2.f, (BATTLEFIELD_TOP + BATTLEFIELD_BOTTOM) / 2.f, 0.f});
    const float mirror = team ? static_cast<float>(team->direction) : 1.f;
    barricade->ObjectTransform().SetLocalScale({mirror, 1.f, 1.f});
    barricade->Init(nullptr);
    barricades.push_back(barricade);
    return barricade;
}

float GameUI::FieldLeftX() const
{
    TORVANE_ASSERT(screenEdgeLeft != nullptr, "the battlefield has no left end");
    const auto* box = screenEdgeLeft->GetComponent<engine::BoxCollider2D>();
    return box ? box->Bounds().max.x : screenEdgeLeft->GetTransform().Position().x;
}

float GameUI::FieldRightX() const
{
    TORVANE_ASSERT(screenEdgeRight != nullptr, "the battlefield has no right end");
    const auto* box = screenEdgeRight->GetComponent<engine::BoxCollider2D>();
    return box ? box->Bounds().min.x : screenEdgeRight->GetTransform().Position().x;
}
