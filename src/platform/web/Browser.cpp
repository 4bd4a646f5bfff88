#include "platform/web/Browser.h"

#include <emscripten.h>

#include <string>

// Each call lands in page.js, which owns the page's state (Module.torvane); a page without it (a
// test harness of its own) ignores the calls.

// clang-format off
EM_JS(void, TorvanePersistUserData, (), {
    if (Module.torvane && Module.torvane.persistUserData) Module.torvane.persistUserData();
});
EM_JS(int, TorvaneIsUserDataPersistent, (), {
    return Module.torvane && Module.torvane.isUserDataPersistent ? 1 : 0;
});
EM_JS(void, TorvaneSceneShown, (const char* name, int length), {
    if (Module.torvane && Module.torvane.sceneShown) Module.torvane.sceneShown(UTF8ToString(name, length));
});
EM_JS(void, TorvaneFrameShown, (double workMilliseconds), {
    if (Module.torvane && Module.torvane.frameShown) Module.torvane.frameShown(workMilliseconds);
});
EM_JS(void, TorvaneStopped, (), {
    if (Module.torvane && Module.torvane.stopped) Module.torvane.stopped();
});
// clang-format on

namespace engine::browser
{

void PersistUserData()
{
    TorvanePersistUserData();
}

bool IsUserDataPersistent()
{
    return TorvaneIsUserDataPersistent() != 0;
}

void NotifyFrameShown(std::string_view sceneName, double workMilliseconds)
{
    static std::string lastScene;
    if (sceneName != lastScene)
    {
        lastScene.assign(sceneName);
        TorvaneSceneShown(lastScene.data(), static_cast<int>(lastScene.size()));
    }
    TorvaneFrameShown(workMilliseconds);
}

void NotifyStopped()
{
    TorvaneStopped();
}

} // namespace engine::browser
