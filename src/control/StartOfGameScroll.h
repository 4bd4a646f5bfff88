#pragma once

#include "platform/core/GameObject.h"

namespace engine
{
class UiButton;
class UiText;
} // namespace engine
class Level;

/// The briefing scroll that opens a battle: the level's title, description and objective. The battle
/// waits behind it at time scale 0 until the player closes it; closing starts the battle.
class StartOfGameScroll final : public engine::BehaviourOf<StartOfGameScroll>
{
public:
    /// Finds "Title", "Description", "Objective" and "CloseButton" below its object and binds the close
    /// button.
    void Awake() override;

    /// Shows the scroll with the localised texts of the level's `title`, `description` and `toWin`
    /// keys and plays "ScrollOpen" at the camera.
    void Load(const Level& level);
    /// The close button's call: hides the scroll, time scale 1, and the driver starts the battle
    /// (`GameUI::StartGame`). Nothing when the scroll is not shown.
    void Close();
    /// Whether the scroll is shown.
    bool IsShown() const;

    engine::UiText* title = nullptr;         ///< "Title": the level's title
    engine::UiText* description = nullptr;   ///< "Description", broken into lines
    engine::UiText* objective = nullptr;     ///< "Objective": what wins
    engine::UiButton* closeButton = nullptr; ///< "CloseButton": `Close`

private:
    void FindPieces();
    bool hasFoundPieces = false;
};
