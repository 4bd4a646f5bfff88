/*
 * Gives menu screens their common parts: backdrop, layout, sounds, and buttons and a back key
 * wired to actions. Backdrops and layouts follow one path, in which a template is loaded, copied
 * into the scene and then destroyed. A bound scene button plays the click, runs its optional hook
 * and passes the scene name to `LoadingScreen`. `BackKey` asks that same class whether a load is
 * running and stays quiet meanwhile.
 */
#include "shell/flow/ScreenKit.h"

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/data/Templates.h"
#include "platform/draw/Camera.h"
#include "platform/draw/ShapeRenderer.h"
#include "platform/input/Input.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/flow/LoadingScreen.h"
#include "shell/sound/SoundManager.h"

#include <fmt/format.h>

#include <string>

void ScreenKit::PlayClick()
{
    PlayUiSound("Click");
}

void ScreenKit::PlayUiSound(std::string_view soundName)
{
    // Without a main camera the sound is placed at the origin. The `false` below turns off the
    // on-screen test, so the position never causes an interface sound to be dropped.
    const engine::Vec3 at = engine::Camera::main ? engine::Camera::main->Position() : engine::Vec3{};
    SoundManager::PlayRandomSound(soundName, at, 1.f, false, 1, SoundManager::MIXER_GROUP::UI);
}

void ScreenKit::ShowBackdrop(std::string_view theme)
{
    engine::RegisterSceneryBehaviours();
    if (engine::Camera* camera = engine::Camera::main)
    {
        camera->SetOrthographicSize(5.f);
        camera->SetPosition({0.f, 0.f, -10.f});
    }
    for (const char* layer : {"Background", "Middleground", "Foreground"})
    {
        const std::string path = fmt::format("LevelBackgrounds/{}/{}", theme, layer);
        engine::GameObject* prefab = engine::Templates::Load(path);
        if (!prefab)
        {
            engine::LogWarning(fmt::format("The screen's backdrop {} did not load", path));
            continue;
        }
        engine::GameObject::Instantiate(*prefab);
        // The loaded object served only as a pattern; the copy stays in the scene and the pattern
        // is dropped at once.
        engine::GameObject::Destroy(prefab);
    }
}

engine::GameObject* ScreenKit::InstantiateLayout(std::string_view path)
{
    engine::RegisterUiBehaviours();
    engine::GameObject* layout = engine::Templates::Load(path);
    if (!layout)
    {
        engine::LogError(fmt::format("The screen's layout {} did not load; see the messages above", path));
        return nullptr;
    }
    engine::GameObject* screen = engine::GameObject::Instantiate(*layout);
    engine::GameObject::Destroy(layout);
    return screen;
}

bool ScreenKit::IsSceneAvailable(std::string_view sceneName)
{
    return engine::SceneManager::IsRegistered(sceneName);
}

void ScreenKit::SetAvailable(engine::UiButton& button, bool isAvailable)
{
    button.SetInteractable(isAvailable);
    if (engine::GameObject* tag = engine::FindWidgetObject(button.Object(), "ComingSoon"))
        tag->SetActive(!isAvailable);
}

engine::UiButton* ScreenKit::BindSceneButton(const engine::GameObject& layout, std::string_view buttonName,
                                             std::string_view sceneName, void (*before)())
{
    auto* button = engine::FindWidget<engine::UiButton>(layout, buttonName);
    if (!button)
        return nullptr;
    // Checked once, at binding: a scene registered later does not enable this button until
    // `SetAvailable` is called again.
    SetAvailable(*button, IsSceneAvailable(sceneName));
    // The name is copied into a string because the click comes long after this call, when the text
    // behind `sceneName` may be gone. `before` runs ahead of the load request, so what it changes
    // is in place when loading starts.
    button->onClick.AddListener(
        [scene = std::string(sceneName), before]
        {
            PlayClick();
            if (before)
                before();
            LoadingScreen::LoadLevel(scene);
        });
    return button;
}

engine::UiButton* ScreenKit::FindButton(const engine::GameObject& layout, std::string_view buttonName)
{
    return engine::FindWidget<engine::UiButton>(layout, buttonName);
}

BackKey* BackKey::Create(engine::SmallFunction<void()> action)
{
    auto* key = engine::GameObject::Create("BackKey")->AddComponent<BackKey>();
    key->action = std::move(action);
    return key;
}

void BackKey::Update()
{
    const engine::Input* input = engine::Input::current;
    // An empty `action` makes the key do nothing. The loading test keeps a press from acting on a
    // screen that is already being left.
    if (!input || !input->GetKeyDown(engine::Key::ESCAPE) || LoadingScreen::IsLoading() || !action)
        return;
    action();
}
