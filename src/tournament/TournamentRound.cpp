#include "tournament/TournamentRound.h"

#include "battle/Level.h"
#include "economy/ShopData.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/data/PreferenceStore.h"
#include "tournament/TournamentData.h"

int TournamentRound::OnRoundWon(int playSeconds)
{
    engine::Log("Won a tournament level");
    TournamentData::Load();
    TournamentData::ProgressToNextRound();
    // TODO: the loot-box stars of a round (more for the final) join here with the chests.
    if (!engine::PreferenceStore::instance)
        return 0;
    return ShopData::GenerateGems(playSeconds, TournamentData::difficulty);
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
