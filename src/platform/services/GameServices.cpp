/*
 * Keeps a signed-in flag for the process and turns every sign-in or report into a line for the
 * shared service log writer, whose result is returned unchanged.
 */
#include "platform/services/GameServices.h"

#include "platform/services/ServicesInternal.h"

#include <fmt/format.h>

namespace engine
{

namespace
{

bool isSignedIn = false;

} // namespace

bool GameServices::SignIn()
{
    // Set before the write, so the player counts as signed in even when SignIn returns false
    // because the line could not be written.
    isSignedIn = true;
    return services_internal::AppendServiceLine(FILE_NAME, "sign-in");
}

bool GameServices::IsSignedIn()
{
    return isSignedIn;
}

bool GameServices::ReportAchievement(std::string_view id)
{
    return services_internal::AppendServiceLine(FILE_NAME, "achievement " + services_internal::Quote(id));
}

bool GameServices::ReportEvent(std::string_view id, int count)
{
    return services_internal::AppendServiceLine(
        FILE_NAME, fmt::format("event {} {}", services_internal::Quote(id), count));
}

bool GameServices::ReportScore(std::string_view leaderboardId, std::int64_t score)
{
    return services_internal::AppendServiceLine(
        FILE_NAME, fmt::format("score {} {}", services_internal::Quote(leaderboardId), score));
}

} // namespace engine
