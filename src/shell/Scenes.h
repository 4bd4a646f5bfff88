#pragma once

/// Registers every scene of the game with the scene manager (one explicit list).
void RegisterScenes();

/// The "Game" scene's battles are played by the computer on both sides, with no briefing and no HUD,
/// the camera following the fighting (the --autoplay option). Off by default.
void SetGameSceneAutoplay(bool shouldAutoplay);

/// The computer commands the player's side of every battle, which keeps its HUD and result screens
/// (the --player-ai option). Off by default.
void SetGameScenePlayerAi(bool shouldCommandPlayer);
