#include "shell/Scenes.h"

void RegisterSandboxScene();

void RegisterScenes()
{
    RegisterSandboxScene();
}
