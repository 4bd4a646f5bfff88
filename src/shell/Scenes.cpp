/*
 * Fills the scene manager's table before any scene is asked for by name, since
 * LoadingScreen::LoadLevel refuses a name that is not registered. The functions declared by hand
 * below are defined in other source files, so a changed name or parameter list shows up only at
 * link time.
 */
#include "shell/Scenes.h"

#include "campaign/CampaignScreens.h"
#include "economy/AchievementScreens.h"
#include "economy/LootBoxScreens.h"
#include "tournament/TournamentScene.h"

void RegisterSandboxScene();
void RegisterSceneryPreviewScenes();
void RegisterShowcaseScene();
void RegisterGameScene();
void RegisterMainMenuScene();
void RegisterPlayMenuScene();
void RegisterCreditsScene();
void RegisterGameGuideScene();
void RegisterShopScene();
void RegisterEndlessDeadsScenes();

void RegisterScenes()
{
    RegisterSandboxScene();
    RegisterSceneryPreviewScenes();
    RegisterShowcaseScene();
    RegisterGameScene();
    RegisterMainMenuScene();
    RegisterPlayMenuScene();
    RegisterCreditsScene();
    RegisterGameGuideScene();
    RegisterShopScene();
    RegisterCampaignScenes();
    RegisterEndlessDeadsScenes();
    RegisterTournamentScene();
    RegisterAchievementScreens();
    RegisterLootBoxScreens();
}
