#pragma once

namespace engine
{
class GameObject;
}

/// Binds the tournament's button `PlayTournamentButton` of a menu layout: disabled until the
/// "Tournament" scene is in the build; a player who has finished the tutorial goes straight in, any
/// other first sees `confirm` (the menu's panel with its "ContinueButton" and "CancelButton").
/// `before` runs before the tournament loads (the play menu removes the menu music, reports its event).
void BindTournamentButton(const engine::GameObject& layout, engine::GameObject* confirm, void (*before)());

/// What the main menu does once per process: the splash and the count of openings.
struct MainMenuOncePerProcess
{
    static inline bool hasPlayedSplash = false;   ///< the splash has played
    static inline bool hasCountedOpening = false; ///< "NumberTimesOpenedApp" has been counted
};
