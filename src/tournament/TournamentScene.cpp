// The tournament's hub ("Tournament"): the layout "Layouts/Tournament" over the dusk battlefield, with
// its own fanfare, driven by TournamentMenu.

#include "tournament/TournamentScene.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "shell/flow/ScreenKit.h"
#include "shell/sound/SoundManager.h"
#include "shell/sound/SoundSettingsData.h"
#include "tournament/TournamentMenu.h"

#include <fmt/format.h>

#include <memory>
#include <optional>

namespace
{
constexpr std::string_view MUSIC = "TournamentTheme";

/// The hub's music: a looping voice on the music channel that keeps its clip alive; silent while the
/// end-of-tournament screen is up.
class TournamentMusic final : public engine::BehaviourOf<TournamentMusic>
{
public:
    void Start() override
    {
        if (SoundManager::isMuted)
            return;
        request.Ask(SoundManager::SoundsFolder() / "Music", MUSIC);
        TakeRequestedMusic();
    }
    void Update() override
    {
        if (request.IsBusy() && request.Poll())
            TakeRequestedMusic();
        if (!source)
            return;
        const TournamentMenu* menu = TournamentMenu::instance;
        const bool isQuiet = menu && menu->winLossCanvas && menu->winLossCanvas->IsActiveSelf();
        if (isQuiet && source->IsPlaying())
            source->Stop();
        else if (!isQuiet && !source->IsPlaying())
            source->Play();
    }
    void OnDestroy() override
    {
        if (source)
            source->SetClip(nullptr);
        clip.reset();
    }

private:
    /// Once the request has settled (the clip may come after the hub is up, in the browser): the voice
    /// with its clip, or the reason into the log.
    void TakeRequestedMusic()
    {
        if (request.IsWaiting())
            return;
        if (!request.Clip())
        {
            engine::LogWarning(fmt::format("The tournament's music could not be read ({}); the hub is silent",
                                           request.Error()));
            request.Clear();
            return;
        }
        clip = request.Clip(); // the request goes on filling it
        source = Object().AddComponent<engine::AudioSource>();
        source->SetOutputGroup(&engine::AudioMixer::Main().Group(engine::AudioMixer::Channel::MUSIC));
        source->SetLooping(true);
        source->SetPriority(0);
        source->SetClip(clip.get());
        engine::AudioMixer::Main().TransitionTo(SoundSettingsData::GetAudioMixerSnapshotName(), 0.f);
    }

    engine::AudioClipRequest request;
    std::shared_ptr<const engine::AudioClip> clip;
    engine::AudioSource* source = nullptr;
};

void BuildTournament()
{
    ScreenKit::ShowBackdrop("Dusk");
    engine::GameObject* layout = ScreenKit::InstantiateLayout("Layouts/Tournament");
    if (!layout)
        return;
    engine::GameObject* hub = engine::GameObject::Create("TournamentMenu");
    hub->SetActive(false);
    hub->AddComponent<TournamentMenu>()->layout = layout;
    hub->AddComponent<TournamentMusic>();
    hub->SetActive(true);
}
} // namespace

void RegisterTournamentScene()
{
    engine::SceneManager::Register("Tournament", &BuildTournament);
}
