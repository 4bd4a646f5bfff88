// The showcase: the battlefield's fixtures (statues, the main statue with its crowns, the wall, a
// mine, a barricade) on a theme, with every effect replayed in a row, for judging the art.

#include "battle/Unit.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/ui/UiLayout.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

using namespace engine;

namespace
{
constexpr float BAND_MIDDLE = -3.5f;

GameObject* Place(std::string_view path, Vec3 at, float scaleX = 1.f)
{
    GameObject* prefab = Templates::Load(path);
    if (!prefab)
        return nullptr;
    GameObject* copy = GameObject::Instantiate(*prefab);
    copy->GetTransform().SetPosition(at);
    Vec3 s = copy->GetTransform().LocalScale();
    copy->GetTransform().SetLocalScale({s.x * scaleX, s.y, s.z});
    return copy;
}

/// Takes every effect from its pool again and again, each at its own spot along the band.
class EffectParade final : public BehaviourOf<EffectParade>
{
public:
    std::vector<std::unique_ptr<ObjectPool>>* pools = nullptr;

    void Start() override
    {
        Scheduler::InvokeRepeating(&Object(), 0.2f, 1.5f,
                                   [this]
                                   {
                                       float x = -6.5f;
                                       for (auto& pool : *pools)
                                       {
                                           GameObject* effect = pool->Get();
                                           effect->GetTransform().SetPosition({x, BAND_MIDDLE, BAND_MIDDLE});
                                           x += 1.1f;
                                       }
                                   });
    }
};

void BuildShowcase()
{
    RegisterBattleBehaviours();
    Camera::main->SetOrthographicSize(5.f);
    Camera::main->SetPosition({0.f, 0.f, -10.f});
    for (const char* layer : {"Background", "Middleground", "Foreground"})
        Place(fmt::format("LevelBackgrounds/Grassland/{}", layer), {0.f, 0.f, 0.f});

    Place("Fixtures/Statue", {-7.5f, -2.6f, -2.6f});
    // The main statue of a player with every income upgrade: the grandest crown shows.
    if (GameObject* main = Place("Fixtures/MainStatue", {7.5f, -2.6f, -2.6f}, -1.f))
        if (GameObject* crown = FindWidgetObject(*main, "Crown3"))
            crown->SetActive(true);
    Place("Fixtures/Wall", {-5.f, BAND_MIDDLE, BAND_MIDDLE});
    Place("Fixtures/Mine", {-1.5f, -2.9f, -2.9f});
    Place("Fixtures/Barricade", {3.5f, BAND_MIDDLE, BAND_MIDDLE});

    static std::vector<std::unique_ptr<ObjectPool>> pools;
    pools.clear();
    for (const char* effect :
         {"Blood", "BlockTick", "SnowFlake", "GoldIncome", "UnitSelect", "GroundSlam", "MineSpark",
          "GoldDropOff", "ArrowImpact", "UnitSelectLarge", "GoldIncomeSash"})
        if (GameObject* prefab = Templates::Load(fmt::format("Effects/{}", effect)))
            pools.push_back(std::make_unique<ObjectPool>(prefab, 2));
    GameObject::Create("Parade")->AddComponent<EffectParade>()->pools = &pools;
}
} // namespace

void RegisterShowcaseScene()
{
    SceneManager::Register("Showcase", &BuildShowcase);
}
