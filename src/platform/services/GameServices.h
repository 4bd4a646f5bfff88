#pragma once

#include <cstdint>
#include <string_view>

namespace engine
{

/// Sign-in, achievements, events and leaderboards. This build has no game-services backend: the
/// player is always signed in locally and every report becomes one line of `game-services.log` in
/// the user data folder. Ids (achievements, events, leaderboards) are configuration strings.
class GameServices
{
public:
    static constexpr const char* FILE_NAME = "game-services.log";

    /// Signs in; always succeeds locally. Writes `<UTC time> sign-in`.
    static bool SignIn();
    /// Whether `SignIn()` has been called in this process.
    static bool IsSignedIn();
    /// Writes `<UTC time> achievement "<id>"`.
    static bool ReportAchievement(std::string_view id);
    /// Adds `count` to the event `id`: writes `<UTC time> event "<id>" <count>`.
    static bool ReportEvent(std::string_view id, int count);
    /// Writes `<UTC time> score "<leaderboardId>" <score>`.
    static bool ReportScore(std::string_view leaderboardId, std::int64_t score);
    // Each returns false (logged) when the file can't be written; nothing else depends on it.
};

} // namespace engine
