#pragma once

#include "battle/GameUI.h"

/// The battle's screens as the driver asks for them, carried out by the running HUD (`Hud::instance`):
/// the briefing, the tip panel and arrow, the pause menu and the result screens. Without a HUD every
/// call does nothing. The game installs one with `GameUI::SetScreens`; it holds no state of its own.
class BattleHudScreens final : public BattleScreens
{
public:
    /// The briefing scroll filled from the level (`StartOfGameScroll::Load`).
    void ShowBriefing(const Level& level) override;
    /// Hides the briefing scroll without starting the battle (a tournament starts itself).
    void HideBriefing() override;
    /// The build buttons the level allows, the read-outs and the stance; the tip panel hides.
    void OnBattleSetUp() override;
    /// Flashes the gold or population read-out.
    void TriggerNotEnough(BattleServices::NotEnoughCue cue) override;
    /// The tip panel with the localised text of `key`.
    void ShowTutorialMessage(std::string_view key) override;
    void HideTutorialMessage() override;
    /// The arrow at the HUD's "attack" or "defend" toggle for a second.
    void PointTutorialArrowAt(std::string_view button) override;
    void HideTutorialArrow() override;
    /// The HUD's stance toggles, build buttons and item bar toggle (`Hud::SetInteractionsEnabled`).
    void SetInteractionsEnabled(bool isEnabled) override;
    /// Shows the pause menu, or hides it when shown.
    void TogglePauseMenu() override;
    /// Hides the HUD, stops the clock and shows the win screen with the play time and the message.
    void ShowWinResult() override;
    /// Hides the HUD and shows the defeat screen (the clock is already stopped).
    void ShowLoseResult() override;
    /// The unlock cards ("Layouts/UnitUnlocked", made over the HUD the first time) in place of the win
    /// screen.
    void ShowUnitUnlockedMenu() override;
    /// Writes the event to the log (the analytics service joins later).
    void ReportEvent(std::string_view eventName, std::string_view detail) override;
    /// The opponent's line in the HUD's speech box.
    void ShowPersonalityMessage(std::string_view text) override;
    /// The HUD's tip panel is up.
    bool IsTutorialMessageShowing() const override;
    /// The HUD's "HudBoundary" rectangle: the band along the top that the HUD's controls occupy.
    const engine::UiRect* HudBoundary() const override;
    /// Puts the shop over the battle (when the game has one) and holds the HUD's touches back.
    bool OpenShop() override;
    /// Takes the shop away, gives the HUD its touches back and refreshes the item bar.
    void CloseShop() override;
    /// Zaruduz Urizu: the night counter, the survivors on the opening scroll, the refusal to leave.
    void ShowNightCounter(int night) override;
    void ShowNightBriefing(int night) override;
    void ShowCanNotSaveAndQuit() override;
};
