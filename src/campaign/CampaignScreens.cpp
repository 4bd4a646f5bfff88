/*
 * Registers the campaign's scenes and answers what its screens ask about a level: its theme, a
 * picture of that theme, whether it can be played, and the start of its battle. The level file
 * decides both whether a level is playable and, where it can be read, its theme. `LevelTheme`
 * hands out a name that `ThemePicture` turns into colours, so the names in `THEMES` and in
 * `ThemePicture` must stay the same. The scenes have to be registered before one of them is loaded
 * by name.
 */
#include "campaign/CampaignScreens.h"

#include "battle/GameUI.h"
#include "campaign/AwardStarsPopupUI.h"
#include "campaign/CampaignData.h"
#include "economy/LootBoxData.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/data/Json.h"
#include "platform/data/JsonReader.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"

#include <fmt/format.h>

#include <array>

void RegisterCampaignMenuScene();
void RegisterMapScene();
void RegisterArmoryScene();
void RegisterEndOfGameScene();

void RegisterCampaignScenes()
{
    RegisterCampaignMenuScene();
    RegisterMapScene();
    RegisterArmoryScene();
    RegisterEndOfGameScene();
    // The stars of a won battle fly into the bar of the win screen.
    LootBoxData::starsAwardedPlayer = &AwardStarsPopupUI::Init;
}

namespace
{
constexpr std::array<std::string_view, 4> THEMES = {"Grassland", "Dusk", "Forest", "Snow"};

std::string LevelFile(int campaignLevel)
{
    return fmt::format("Levels/{}.json", CampaignData::LevelName(campaignLevel));
}

engine::UiShapePart Rect(engine::Vec2 min, engine::Vec2 max, engine::Color color)
{
    engine::UiShapePart part;
    part.kind = engine::UiShapePart::Kind::RECT;
    part.min = min;
    part.max = max;
    part.color = color;
    return part;
}

engine::UiShapePart Polygon(std::vector<engine::Vec2> points, engine::Color color)
{
    engine::UiShapePart part;
    part.kind = engine::UiShapePart::Kind::POLYGON;
    part.points = std::move(points);
    part.color = color;
    return part;
}

engine::UiShapePart Disc(engine::Vec2 center, float radius, engine::Color color)
{
    engine::UiShapePart part;
    part.kind = engine::UiShapePart::Kind::DISC;
    part.center = center;
    part.radius = radius;
    part.color = color;
    return part;
}
} // namespace

std::string CampaignScreens::LevelTheme(int campaignLevel)
{
    const std::string file = LevelFile(campaignLevel);
    if (engine::Assets::Exists(file))
    {
        engine::JsonResult parsed = engine::Assets::LoadJson(file);
        if (parsed.IsOk())
        {
            engine::JsonReader reader(parsed.value, file);
            const std::string background = reader.String("backgroundPrefab", "");
            // A theme counts when its name occurs anywhere in the prefab's name, with upper and
            // lower case as written; the first match in the order of `THEMES` wins.
            for (std::string_view theme : THEMES)
                if (background.find(theme) != std::string::npos)
                    return std::string(theme);
        }
    }
    // Also reached when the file does not parse or names none of the themes. Level 1 gives index 0
    // (Grassland), level 4 gives 3 (Snow) and level 5 wraps to 0 again. The `max` keeps level 0
    // and below at index 0, since a negative number cast to `size_t` would become huge.
    return std::string(THEMES[static_cast<std::size_t>(std::max(0, campaignLevel - 1)) % THEMES.size()]);
}

bool CampaignScreens::IsLevelPlayable(int campaignLevel)
{
    return engine::Assets::Exists(LevelFile(campaignLevel));
}

std::vector<engine::UiShapePart> CampaignScreens::ThemePicture(std::string_view theme)
{
    struct Palette
    {
        engine::Color sky, sun, far, near, ground;
    };
    auto rgb = [](std::uint8_t r, std::uint8_t g, std::uint8_t b)
    { return engine::Color::FromRgba8(r, g, b); };
    // The colours of Grassland, which also serve a name that matches none of the branches below.
    Palette p{rgb(0x8e, 0xc5, 0xe8), rgb(0xff, 0xf1, 0xb0), rgb(0x9c, 0xb8, 0x8a), rgb(0x6f, 0xa2, 0x4e),
              rgb(0xb8, 0xc0, 0x6a)};
    if (theme == "Dusk")
        p = {rgb(0xb4, 0x7a, 0x9a), rgb(0xff, 0xb0, 0x60), rgb(0x6a, 0x5a, 0x82), rgb(0x55, 0x4a, 0x5e),
             rgb(0x9a, 0x8a, 0x5a)};
    else if (theme == "Forest")
        p = {rgb(0x9f, 0xb8, 0xa8), rgb(0xe8, 0xf0, 0xd0), rgb(0x3e, 0x5e, 0x46), rgb(0x2c, 0x47, 0x32),
             rgb(0x8a, 0x9a, 0x58)};
    else if (theme == "Snow")
        p = {rgb(0xa8, 0xb4, 0xc4), rgb(0xf0, 0xf4, 0xff), rgb(0xd8, 0xe0, 0xea), rgb(0xb8, 0xc4, 0xd2),
             rgb(0xee, 0xf2, 0xf8)};
    // Listed from back to front, with y growing downward. The layers overlap so that no sky shows
    // between them: the far hills reach down to 0.72 while the near ones start at 0.66 or higher,
    // and those reach 0.8 while the ground starts at 0.78.
    return {
        Rect({0.f, 0.f}, {1.f, 1.f}, p.sky),
        Disc({0.78f, 0.28f}, 0.16f, p.sun),
        Polygon({{0.f, 0.72f},
                 {0.f, 0.48f},
                 {0.18f, 0.36f},
                 {0.38f, 0.52f},
                 {0.58f, 0.3f},
                 {0.8f, 0.5f},
                 {1.f, 0.4f},
                 {1.f, 0.72f}},
                p.far),
        Polygon({{0.f, 0.8f}, {0.f, 0.62f}, {0.3f, 0.56f}, {0.62f, 0.66f}, {1.f, 0.58f}, {1.f, 0.8f}},
                p.near),
        Rect({0.f, 0.78f}, {1.f, 1.f}, p.ground),
    };
}

// All levels share the scene "Game", so `levelToLoad` must be set before the load begins. Whether
// the level's file exists is not checked here.
void CampaignScreens::PlayLevel(int campaignLevel)
{
    GameUI::levelToLoad = CampaignData::LevelName(campaignLevel);
    engine::Log(fmt::format("Campaign: play {}", GameUI::levelToLoad));
    LoadingScreen::LoadLevel("Game");
}
