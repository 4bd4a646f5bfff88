#include "tournament/TournamentRound.h"

#include "battle/Level.h"
#include "platform/core/Random.h"
#include "tournament/TournamentData.h"

void TournamentRound::OnRoundWon()
{
    TournamentData::Load();
    TournamentData::ProgressToNextRound();
    // TODO: the loot-box stars of a round (more for the one that wins the tournament) join here with
    // the chests.
}

void TournamentRound::OnRoundLost()
{
    TournamentData::Load();
    TournamentData::FinishTournament();
}

std::string TournamentRound::WinMessage(const Level& level)
{
    if (!level.personality || level.personality->aiLost.empty())
        return {};
    const auto& lines = level.personality->aiLost;
    return lines[static_cast<std::size_t>(engine::Random::Looks().Range(0, static_cast<int>(lines.size())))];
}
