#include "shell/Scenes.h"

void RegisterSandboxScene();
void RegisterSceneryPreviewScenes();
void RegisterShowcaseScene();

void RegisterScenes()
{
    RegisterSandboxScene();
    RegisterSceneryPreviewScenes();
    RegisterShowcaseScene();
}
