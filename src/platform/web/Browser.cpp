#include "platform/web/Browser.h"

#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiWidgets.h"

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
EM_JS(int, TorvaneAreSoundFilesArriving, (), {
    return Module.torvane && Module.torvane.isLaterDataArriving && Module.torvane.isLaterDataArriving() ? 1 : 0;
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

bool AreSoundFilesArriving()
{
    return TorvaneAreSoundFilesArriving() != 0;
}

} // namespace engine::browser

namespace
{

/// The first text under a control: what the player reads on it.
std::string_view CaptionOf(const engine::GameObject& control)
{
    const auto* text = control.GetComponentInChildren<engine::UiText>();
    return text ? std::string_view(text->Text()) : std::string_view();
}

/// Whether a tap in the middle of `control` lands on it: nothing (a splash, a pop-up) lies over it.
bool IsReachable(const engine::GameObject& control, engine::Vec2 middlePx)
{
    engine::UiEventSystem* events = engine::UiEventSystem::instance;
    const engine::UiGraphic* hit = events ? events->Raycast(middlePx) : nullptr;
    for (const engine::GameObject* o = hit ? &hit->Object() : nullptr; o != nullptr; o = o->Parent())
        if (o == &control)
            return true;
    return false;
}

} // namespace

/// The page's view of the screen's controls: every button and toggle shown now, with its name, its
/// caption, its rectangle in the canvas's pixels (origin top-left) and whether a tap in its middle
/// reaches it, as JSON text. For tools that
/// drive the page as a player would (the browser test taps the controls it finds here). The text
/// stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* torvane_controls()
{
    using namespace engine;
    Json controls = Json::Array();
    for (const auto& object : World::Objects())
    {
        if (!object->IsActiveInHierarchy())
            continue;
        const auto* button = object->GetComponent<UiButton>();
        const auto* toggle = object->GetComponent<UiToggle>();
        if (button == nullptr && toggle == nullptr)
            continue;
        const UiScreenRect rect = UiRect::ScreenRectOf(*object);
        Json control = Json::Object();
        control.Set("name", object->Name());
        control.Set("caption", CaptionOf(*object));
        control.Set("kind", button ? "button" : "toggle");
        control.Set("isInteractable", button ? button->isInteractable : toggle->isInteractable);
        control.Set("isReachable", IsReachable(*object, rect.Center()));
        if (toggle)
            control.Set("isOn", toggle->IsOn());
        control.Set("x", rect.min.x);
        control.Set("y", rect.min.y);
        control.Set("width", rect.Width());
        control.Set("height", rect.Height());
        controls.Push(std::move(control));
    }
    static std::string text;
    text = ToText(controls);
    return text.c_str();
}
