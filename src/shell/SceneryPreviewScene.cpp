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
    constexpr float CAMERA_X = -20.f;
    Camera::main->SetOrthographicSize(5.f);
    Camera::main->SetPosition({CAMERA_X, 0.f, -10.f});
    std::array<GameObject*, 3> layers{};
    constexpr std::array<std::string_view, 3> LAYER_NAMES = {"Background", "Middleground", "Foreground"};
    for (std::size_t i = 0; i < LAYER_NAMES.size(); ++i)
        if (GameObject* prefab = Templates::Load(fmt::format("LevelBackgrounds/{}/{}", theme, LAYER_NAMES[i])))
            layers[i] = GameObject::Instantiate(*prefab);
    if (layers[0])
        layers[0]->GetTransform().SetPosition({CAMERA_X, 0.f, 0.f}); // the sky moves with the camera
    // The middle ground sits as a battle puts it for this view: its left side on the field's, slid
    // across its spare width by how far along the field the camera is (the level's parallax rule).
    if (layers[1] && layers[2])
    {
        const WorldRect field = MeasureRendererBounds(*layers[2], {"NotInBounds", 0.f});
        const WorldRect middle = MeasureRendererBounds(*layers[1]);
        const float viewWidth = Camera::main->ViewWidth();
        const float travel = field.Size().x - viewWidth;
        const float along = travel > 0.f ? Clamp01((CAMERA_X - (field.min.x + viewWidth / 2.f)) / travel) : 0.f;
        const float spare = field.Size().x - middle.Size().x + 0.1f;
        const float x = field.min.x - middle.min.x - 0.05f + along * spare;
        layers[1]->GetTransform().SetPosition({x, 0.f, 0.f});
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
