/*
 * Keeps one looping tune going while the active scene is on a fixed list of names, and ends it at
 * the first scene that is not. `Create` asks for the clip, fills in an inactive object and
 * switches it on; `Awake` then settles whether the new object or the one already playing survives.
 * `Update` starts a clip that arrived late and watches for a change of scene name. The shared
 * `instance` decides who is in charge: a music object that is not `instance` does nothing in
 * `Update`.
 */
#include "shell/flow/MenuMusic.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "shell/sound/SoundManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

MenuMusic* MenuMusic::Create(std::string_view clipName)
{
    if (instance && instance->clipName == clipName)
        return instance; // the tune goes on where it is
    engine::AudioClipRequest request;
    request.Ask(SoundManager::SoundsFolder() / "Music", clipName);
    if (request.GetState() == engine::AudioClipRequest::State::FAILED)
    {
        engine::LogWarning(fmt::format("Menu music '{}' could not be read ({}); the menus are silent",
                                       clipName, request.Error()));
        return nullptr;
    }
    engine::GameObject* object = engine::GameObject::Create("MenuMusic");
    // Kept inactive while it is filled in: `Awake` compares `clipName` and plays `clip`, so both
    // must be set before the object wakes.
    object->SetActive(false);
    object->AddComponent<engine::AudioSource>();
    auto* music = object->AddComponent<MenuMusic>();
    music->clipName = clipName;
    music->clip = request.Clip();
    if (request.IsBusy())
        music->request = std::move(request); // on its way, or still filling

    object->SetActive(true);
    return instance == music ? music : nullptr;
}

void MenuMusic::Remove()
{
    if (!instance)
        return;
    engine::Log("Menu music removed");
    MenuMusic* music = instance;
    // Cleared before the object goes, so when `Awake` puts a new tune in charge right after this
    // call, the old object's `OnDestroy` finds another `instance` and leaves it alone.
    instance = nullptr;
    if (music->source)
        music->source->Stop();
    engine::GameObject::Destroy(&music->Object());
}

bool MenuMusic::IsMenuScene(std::string_view sceneName)
{
    return std::find(MENU_SCENES.begin(), MENU_SCENES.end(), sceneName) != MENU_SCENES.end();
}

// `source` and `sceneSeen` are left out because they belong to the live object; `Awake` sets both
// for the copy.
MenuMusic::MenuMusic(const MenuMusic& other)
    : engine::BehaviourOf<MenuMusic>(other), clipName(other.clipName), clip(other.clip),
      request(other.request)
{
}

void MenuMusic::Awake()
{
    if (instance && instance != this && instance->clipName == clipName)
    {
        engine::GameObject::Destroy(&Object());
        return;
    }
    // Another tune replaces the one playing.
    if (instance && instance != this)
        Remove();
    instance = this;
    sceneSeen = engine::SceneManager::ActiveSceneName();
    if (!Object().Parent())
        engine::GameObject::KeepAcrossScenes(&Object());
    source = Object().GetComponent<engine::AudioSource>();
    if (!source)
        source = Object().AddComponent<engine::AudioSource>();
    source->SetOutputGroup(&engine::AudioMixer::Main().Group(engine::AudioMixer::Channel::MUSIC));
    source->SetLooping(true);
    source->SetPriority(0);
    // Null while the request is still under way; `Update` then hands over the clip and starts it.
    source->SetClip(clip.get());
    if (clip)
        source->Play();
}

void MenuMusic::Update()
{
    if (instance != this)
        return;
    if (request.IsBusy() && request.Poll())
    {
        if (request.Clip())
        {
            clip = request.Clip();
            source->SetClip(clip.get());
            source->Play();
        }
        else
            engine::LogWarning(fmt::format("Menu music '{}' could not be read ({}); the menus are silent",
                                           clipName, request.Error()));
    }
    const std::string& scene = engine::SceneManager::ActiveSceneName();
    if (scene == sceneSeen)
        return;
    sceneSeen = scene;
    if (!IsMenuScene(scene))
    {
        engine::Log(fmt::format("Menu music ends: {} is not a menu", scene));
        Remove();
    }
}

void MenuMusic::OnDestroy()
{
    // The voice holds a bare pointer to the clip, so it lets go before this object gives up its
    // share of the ownership. `source` is null when `Awake` stepped aside.
    if (source)
        source->SetClip(nullptr);
    if (instance == this)
        instance = nullptr;
}
