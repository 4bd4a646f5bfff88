/*
 * Answers the game's advert calls without showing anything. The readiness checks return false and
 * the Show calls go straight to the close callback, so code that waits for an advert to end still
 * continues. Flags shared by the whole process limit each kind of log line to one.
 */
#include "platform/services/Adverts.h"

#include "platform/core/Log.h"

#include <fmt/format.h>

namespace engine
{

namespace
{

bool hasLoggedShowBanner = false;
bool hasLoggedHideBanner = false;
bool hasLoggedFullScreen = false;

} // namespace

bool Adverts::IsFullScreenReady(std::string_view placement)
{
    return false;
}

bool Adverts::IsRewardedReady()
{
    return false;
}

void Adverts::ShowFullScreen(std::string_view placement, const std::function<void()>& onClosed)
{
    // The flag covers all placements, so only the first placement asked for is named in the log.
    if (!hasLoggedFullScreen)
    {
        hasLoggedFullScreen = true;
        Log(fmt::format("adverts: no advert network in this build; full-screen advert \"{}\" skipped",
                        placement));
    }
    if (onClosed)
        onClosed();
}

void Adverts::ShowRewarded(const std::function<void()>& onReward, const std::function<void()>& onClosed)
{
    if (onClosed)
        onClosed();
}

void Adverts::ShowBanner()
{
    if (!hasLoggedShowBanner)
    {
        hasLoggedShowBanner = true;
        Log("adverts: no advert network in this build; the banner is not shown");
    }
}

void Adverts::HideBanner()
{
    if (!hasLoggedHideBanner)
    {
        hasLoggedHideBanner = true;
        Log("adverts: no advert network in this build; there is no banner to hide");
    }
}

} // namespace engine
