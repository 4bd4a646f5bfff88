/*
 * Stops the battle's clock for as long as the menu object is active and passes the player's
 * choices on to the sound settings and the battle. Show only switches the object on or off; the
 * real work hangs on the enable and disable callbacks, so the effect is the same however the
 * object is switched. The time scale is global and shared with the briefing, which is why hiding
 * the menu first asks whether the briefing is still up.
 */
#include "control/PauseMenuUI.h"

#include "battle/GameUI.h"
#include "battle/Level.h"
#include "control/Hud.h"
#include "control/StartOfGameScroll.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWidgets.h"
#include "shell/sound/SoundSettingsData.h"

namespace
{
// A missing HUD or scroll counts as no briefing, so the clock may run.
bool IsBriefingShown()
{
    return Hud::instance && Hud::instance->startOfGameScroll && Hud::instance->startOfGameScroll->IsShown();
}
} // namespace

void PauseMenuUI::Awake()
{
    // OnEnable calls this too. Without the guard each opening would add the listeners again, and
    // one tap would then restart or quit several times.
    if (hasFoundPieces)
        return;
    hasFoundPieces = true;
    const engine::GameObject& root = Object();
    toggleMusic = engine::FindWidget<engine::UiToggle>(root, "ToggleMusic");
    toggleSound = engine::FindWidget<engine::UiToggle>(root, "ToggleSound");
    campaignMenu = engine::FindWidgetObject(root, "CampaignMenu");
    tournamentMenu = engine::FindWidgetObject(root, "TournamentMenu");
    endlessDeadMenu = engine::FindWidgetObject(root, "EndlessDeadMenu");
    areyouSure = engine::FindWidgetObject(root, "AreYouSure");
    resumeButton = engine::FindWidget<engine::UiButton>(root, "ResumeButton");
    restartButton = engine::FindWidget<engine::UiButton>(root, "RestartButton");
    quitButton = engine::FindWidget<engine::UiButton>(root, "QuitButton");
    // The passed value is ignored because the handler reads the toggle itself.
    if (toggleMusic)
        toggleMusic->onValueChanged.AddListener([this](bool) { MusicToggle(); });
    if (toggleSound)
        toggleSound->onValueChanged.AddListener([this](bool) { SoundToggle(); });
    if (resumeButton)
        resumeButton->onClick.AddListener([this] { Show(false); });
    if (restartButton)
        restartButton->onClick.AddListener(
            []
            {
                if (GameUI::instance)
                    GameUI::instance->Restart();
            });
    if (quitButton)
        quitButton->onClick.AddListener(
            []
            {
                if (GameUI::instance)
                    GameUI::instance->Quit();
            });
}

void PauseMenuUI::OnEnable()
{
    // Makes sure the pieces are found before they are used below, whichever callback comes first.
    Awake();
    engine::Time::SetTimeScale(0.f);
    // Set without notifying, since the listener would otherwise store the setting again and start
    // a mixer transition on every opening.
    if (toggleMusic)
        toggleMusic->SetIsOnWithoutNotify(SoundSettingsData::IsMusicEnabled());
    if (toggleSound)
        toggleSound->SetIsOnWithoutNotify(SoundSettingsData::IsSoundEnabled());
    if (const Level* level = Level::instance)
    {
        // At most one section matches the mode. With no level the sections stay as they were.
        const Level::GAME_TYPE mode = level->GetGameType();
        if (campaignMenu)
            campaignMenu->SetActive(mode == Level::GAME_TYPE::CAMPAIGN);
        if (tournamentMenu)
            tournamentMenu->SetActive(mode == Level::GAME_TYPE::TOURNAMENT);
        if (endlessDeadMenu)
            endlessDeadMenu->SetActive(mode == Level::GAME_TYPE::ENDLESS_DEADS);
    }
    // A confirmation left open when the menu was last hidden must not greet the player on the next
    // opening.
    if (areyouSure)
        areyouSure->SetActive(false);
    // The refusal to leave a night is news of the moment it was asked for.
    if (engine::GameObject* notice = engine::FindWidgetObject(Object(), "EndlessDeadsCanNotSaveAndQuit"))
        notice->SetActive(false);
    GameUI::Screens().ReportEvent("PAUSE", "");
    engine::Log("Pause menu shown");
}

void PauseMenuUI::Update()
{
    // Repeated each frame so that other code changing the scale cannot set the battle going behind
    // the menu.
    engine::Time::SetTimeScale(0.f);
}

// The scale goes back to a fixed 1, not to the value it had before the menu opened.
void PauseMenuUI::OnDisable()
{
    // The briefing holds the battle too: closing the menu over it must not start the clock.
    engine::Time::SetTimeScale(IsBriefingShown() ? 0.f : 1.f);
    engine::Log("Pause menu hidden");
}

void PauseMenuUI::Show(bool isShown)
{
    Object().SetActive(isShown);
}

bool PauseMenuUI::IsShown() const
{
    // A menu that is switched on under a hidden parent counts as not shown.
    return Object().IsActiveInHierarchy();
}

void PauseMenuUI::MusicToggle()
{
    if (!toggleMusic)
        return;
    // Stored first, because the snapshot name below is asked for without arguments and has to come
    // from the saved settings.
    SoundSettingsData::SetMusicEnabled(toggleMusic->IsOn());
    engine::AudioMixer::Main().TransitionTo(SoundSettingsData::GetAudioMixerSnapshotName(),
                                            SNAPSHOT_SECONDS);
}

// Keeps the same order as the music switch: store, then ask for the snapshot, as one snapshot name
// serves both switches.
void PauseMenuUI::SoundToggle()
{
    if (!toggleSound)
        return;
    SoundSettingsData::SetEffectsEnabled(toggleSound->IsOn());
    engine::AudioMixer::Main().TransitionTo(SoundSettingsData::GetAudioMixerSnapshotName(),
                                            SNAPSHOT_SECONDS);
}
