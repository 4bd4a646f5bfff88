#pragma once

#include "platform/core/GameObject.h"

namespace engine
{
class UiButton;
class UiText;
} // namespace engine
class Level;

/// The win screen: a title, the level's win message, the play time, and the continue and restart
/// buttons (continue leads to the next level, `GameUI::ShowUnlockOrQuit`).
class WinMenu final : public engine::BehaviourOf<WinMenu>
{
public:
    /// Finds "TitleText", "WinMessageText", "TimeText", "ContinueButton" and "RestartButton" and binds
    /// the buttons.
    void Awake() override;
    /// Fills the texts: the localised `winMessage` of the level and the time since the level loaded.
    void Fill(const Level& level, int playSeconds);

    engine::UiText* titleText = nullptr;        ///< "TitleText"
    engine::UiText* winMessageText = nullptr;   ///< "WinMessageText": the level's win message
    engine::UiText* timeText = nullptr;         ///< "TimeText": mm:ss since the level loaded
    engine::UiButton* continueButton = nullptr; ///< "ContinueButton": the next level
    engine::UiButton* restartButton = nullptr;  ///< "RestartButton": the same level again

private:
    void FindPieces();
    bool hasFoundPieces = false;
};
