#pragma once

#include "platform/core/GameObject.h"

namespace engine
{
class UiButton;
class UiText;
} // namespace engine
class Level;

/// The win screen: a title, the level's win message (a beaten tournament opponent's last word, beside
/// its portrait), the play time, the gems won, and the continue and restart buttons (continue goes on
/// to the unlock cards or the next screen, `GameUI::ShowUnlockOrQuit`).
class WinMenu final : public engine::BehaviourOf<WinMenu>
{
public:
    /// Finds "TitleText", "WinMessageText", "TimeText", "GemsText", "ContinueButton" and "RestartButton"
    /// and binds the buttons.
    void Awake() override;
    /// Fills the texts: the localised `winMessage` of the level, or the line and portrait of the
    /// level's tournament opponent; the time since the level loaded and the gems the win gave ("+7").
    void Fill(const Level& level, int playSeconds, int gemReward);

    engine::UiText* titleText = nullptr;        ///< "TitleText"
    engine::UiText* winMessageText = nullptr;   ///< "WinMessageText": the level's win message
    engine::UiText* timeText = nullptr;         ///< "TimeText": mm:ss since the level loaded
    engine::UiText* gemsText = nullptr;         ///< "GemsText": the gems won; null when the layout has none
    engine::GameObject* opponentPortrait = nullptr; ///< "OpponentPortrait": shown in a tournament; optional
    engine::UiButton* continueButton = nullptr; ///< "ContinueButton": the next level
    engine::UiButton* restartButton = nullptr;  ///< "RestartButton": the same level again

private:
    void FindPieces();
    bool hasFoundPieces = false;
    float messageX = 0.f;     // the message's authored place and width, narrowed beside a portrait
    float messageWidth = 0.f;
};
