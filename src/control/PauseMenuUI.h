#pragma once

#include "platform/core/GameObject.h"

namespace engine
{
class UiButton;
class UiToggle;
} // namespace engine

/// The pause menu. While it is shown the game's time scale is 0 (set when shown and kept every frame);
/// hiding it brings the time scale back to 1, unless the briefing still holds the battle. It has the
/// music and sound switches (kept by `SoundSettingsData`, heard through the mixer's snapshot), and per
/// mode a section of buttons: the campaign's resume, restart and quit.
class PauseMenuUI final : public engine::BehaviourOf<PauseMenuUI>
{
public:
    /// Seconds the mixer takes to move to the snapshot of the switches.
    static constexpr float SNAPSHOT_SECONDS = 0.5f;

    /// Finds the pieces ("ToggleMusic", "ToggleSound", "CampaignMenu", "TournamentMenu",
    /// "EndlessDeadMenu", "AreYouSure", "ResumeButton", "RestartButton", "QuitButton") and binds them.
    void Awake() override;
    /// Shown: time scale 0, the switches show the saved settings, the mode's section, "PAUSE" logged.
    void OnEnable() override;
    /// Keeps the time scale at 0 while shown.
    void Update() override;
    /// Hidden: time scale 1 (0 while the briefing is still up).
    void OnDisable() override;

    /// Shows or hides the menu.
    void Show(bool isShown);
    /// Whether the menu is shown.
    bool IsShown() const;

    /// The switches' calls: store the switch and move the mixer to the matching snapshot over 0.5 s.
    void MusicToggle();
    void SoundToggle();

    engine::UiToggle* toggleMusic = nullptr;       ///< "ToggleMusic"
    engine::UiToggle* toggleSound = nullptr;       ///< "ToggleSound"
    engine::GameObject* campaignMenu = nullptr;    ///< resume, restart, quit
    engine::GameObject* tournamentMenu = nullptr;  ///< not in this layout yet: null
    engine::GameObject* endlessDeadMenu = nullptr; ///< not in this layout yet: null
    engine::GameObject* areyouSure = nullptr;      ///< confirmation panel; null when the layout has none
    engine::UiButton* resumeButton = nullptr;      ///< hides the menu
    engine::UiButton* restartButton = nullptr;     ///< the same level again (`GameUI::Restart`)
    engine::UiButton* quitButton = nullptr;        ///< leaves the battle (`GameUI::Quit`)

private:
    bool hasFoundPieces = false;
};
