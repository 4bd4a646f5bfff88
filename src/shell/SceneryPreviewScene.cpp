// Scenery previews: one scene per battlefield theme with its three layers laid out as a battle lays
// them out, and a few stand-in figures in the depth band, for judging the look without a battle.

#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/Drawable.h"
#include "platform/draw/ShapeRenderer.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

using namespace engine;

namespace
{
constexpr float BAND_TOP = -2.2807f;
constexpr float BAND_BOTTOM = -4.773f;

/// A simple marker figure: a body, a head and a weapon line in a team colour, scaled by depth.
class StandIn final : public DrawableOf<StandIn>
{
public:
    Color color;
    void Draw(Canvas& canvas) override
    {
        const Vec3 p = ObjectTransform().Position();
        const float k = 0.76f + (1.14f - 0.76f) * (BAND_TOP - p.y) / (BAND_TOP - BAND_BOTTOM);
        canvas.DrawStroke({p.x, p.y + 0.1f * k}, {p.x, p.y + 0.8f * k}, 0.28f * k, color);
        canvas.FillDisc({p.x, p.y + 1.05f * k}, 0.2f * k, Color::FromRgba8(0xe8, 0xc8, 0xa0));
        canvas.DrawStroke({p.x + 0.15f * k, p.y + 0.5f * k}, {p.x + 0.6f * k, p.y + 0.9f * k}, 0.06f * k,
                          Color::FromRgba8(0xd0, 0xd0, 0xd8));
    }
};

template <int THEME> void BuildPreview()
{
    static constexpr std::array<std::string_view, 5> THEMES = {"Grassland", "Dusk", "Forest", "Snow", "Graveyard"};
    const std::string_view theme = THEMES[THEME];
    Camera::main->SetOrthographicSize(5.f);
    Camera::main->SetPosition({-20.f, 0.f, -10.f});
    for (const char* layer : {"Background", "Middleground", "Foreground"})
    {
        GameObject* prefab = Templates::Load(fmt::format("LevelBackgrounds/{}/{}", theme, layer));
        if (!prefab)
            continue;
        GameObject* copy = GameObject::Instantiate(*prefab);
        if (std::string_view(layer) == "Background")
            copy->GetTransform().SetPosition({-20.f, 0.f, 0.f}); // the sky moves with the camera
    }
    for (int i = 0; i < 12; ++i)
    {
        const bool isFriend = i < 6;
        const float depth = static_cast<float>(i % 6) / 5.f;
        GameObject* o = GameObject::Create("StandIn");
        const float y = BAND_TOP + (BAND_BOTTOM - BAND_TOP) * depth;
        o->GetTransform().SetPosition({(isFriend ? -26.f : -16.f) + static_cast<float>(i % 3), y, y});
        auto* s = o->AddComponent<StandIn>();
        s->color = isFriend ? Color::FromRgba8(0x2f, 0x6f, 0xd6) : Color::FromRgba8(0xd6, 0x3a, 0x2f);
    }
}
} // namespace

void RegisterSceneryPreviewScenes()
{
    RegisterSceneryBehaviours();
    SceneManager::Register("Scenery-Grassland", &BuildPreview<0>);
    SceneManager::Register("Scenery-Dusk", &BuildPreview<1>);
    SceneManager::Register("Scenery-Forest", &BuildPreview<2>);
    SceneManager::Register("Scenery-Snow", &BuildPreview<3>);
    SceneManager::Register("Scenery-Graveyard", &BuildPreview<4>);
}
