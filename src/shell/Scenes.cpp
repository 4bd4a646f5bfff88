#include "shell/Scenes.h"

#include "campaign/CampaignScreens.h"

void RegisterSandboxScene();
void RegisterSceneryPreviewScenes();
void RegisterShowcaseScene();
void RegisterGameScene();
void RegisterMainMenuScene();
void RegisterPlayMenuScene();
void RegisterCreditsScene();
void RegisterGameGuideScene();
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
    RegisterCampaignScenes();
    RegisterEndlessDeadsScenes();
}
