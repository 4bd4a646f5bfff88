#include "shell/Scenes.h"

void RegisterSandboxScene();
void RegisterSceneryPreviewScenes();

void RegisterScenes()
{
    RegisterSandboxScene();
    RegisterSceneryPreviewScenes();
}
