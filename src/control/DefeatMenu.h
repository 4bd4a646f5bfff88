#pragma once

#include "platform/core/GameObject.h"

namespace engine
{
class UiButton;
class UiText;
} // namespace engine

/// The defeat screen: a title, the play time, and the retry, quit (the campaign's map) and main menu
/// buttons.
class DefeatMenu final : public engine::BehaviourOf<DefeatMenu>
{
public:
    /// Finds "TimeText", "RetryButton", "QuitButton" and "MainMenuButton" and binds the buttons.
    void Awake() override;
    /// Shows the time since the level loaded.
    void Fill(int playSeconds);

    engine::UiText* timeText = nullptr;         ///< "TimeText": mm:ss since the level loaded
    engine::UiButton* retryButton = nullptr;    ///< "RetryButton": the same level again
    engine::UiButton* quitButton = nullptr;     ///< "QuitButton": leaves the battle (`GameUI::Quit`)
    engine::UiButton* mainMenuButton = nullptr; ///< "MainMenuButton": back to the main menu; may be null

private:
    void FindPieces();
    bool hasFoundPieces = false;
};
