#pragma once

#include "platform/core/GameObject.h"

namespace engine
{
class UiButton;
class UiText;
} // namespace engine

/// The defeat screen: a title, the play time, and the retry and quit buttons.
class DefeatMenu final : public engine::BehaviourOf<DefeatMenu>
{
public:
    /// Finds "TimeText", "RetryButton" and "QuitButton" and binds the buttons.
    void Awake() override;
    /// Shows the time since the level loaded.
    void Fill(int playSeconds);

    engine::UiText* timeText = nullptr;      ///< "TimeText": mm:ss since the level loaded
    engine::UiButton* retryButton = nullptr; ///< "RetryButton": the same level again
    engine::UiButton* quitButton = nullptr;  ///< "QuitButton": leaves the battle

private:
    void FindPieces();
    bool hasFoundPieces = false;
};
