#include "shell/Scenes.h"

void RegisterSandboxScene();
void RegisterSceneryPreviewScenes();
void RegisterShowcaseScene();
void RegisterGameScene();

void RegisterScenes()
{
    RegisterSandboxScene();
    RegisterSceneryPreviewScenes();
    RegisterShowcaseScene();
    RegisterGameScene();
}
