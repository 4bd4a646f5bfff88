#pragma once

#include <string>

class Level;

/// What the end of a tournament battle does to the tournament, for the battle driver's result flow:
/// a won round moves the player up the ladder; a lost, restarted or abandoned round ends the
/// tournament (the hub then offers to fight it again for gems). Class-level functions.
class TournamentRound
{
public:
    /// The round was won: one tier up the ladder (saved).
    static void OnRoundWon();
    /// The round was lost, restarted or left before it was won: the tournament ends (saved).
    static void OnRoundLost();
    /// The win screen's message: one of the opponent's `aiLost` lines, or empty when it has none.
    static std::string WinMessage(const Level& level);
};
