#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class GameObject;
struct UiShapePart;
} // namespace engine

/// Registers the campaign's scenes: "CampaignMenu", "Map", "Armory" and "EndOfGame"; connects the stars
/// pop-up of the win screens to the stars awarded.
void RegisterCampaignScenes();

/// What the campaign's screens share.
class CampaignScreens
{
public:
    /// The battlefield theme a campaign level is fought on ("Grassland", "Dusk", "Forest", "Snow"),
    /// read from its level file; levels without a file take the themes in turn.
    static std::string LevelTheme(int campaignLevel);
    /// Whether the battle of campaign level `campaignLevel` is in this build (its level file exists).
    static bool IsLevelPlayable(int campaignLevel);
    /// A small picture of a theme's battlefield (sky, far hills, near hills, ground) for the previews
    /// of the save slots, as shape parts in fractions of the picture.
    static std::vector<engine::UiShapePart> ThemePicture(std::string_view theme);
    /// Loads the battle of campaign level `campaignLevel` ("Level" + number) through the loading screen.
    static void PlayLevel(int campaignLevel);
};
