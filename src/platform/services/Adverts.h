#pragma once

#include <functional>
#include <string_view>

namespace engine
{

/// Full-screen, rewarded and banner adverts. This build has no advert network, so no advert is
/// ever ready: the game's pacing and reward code runs unchanged and simply never shows one.
/// Callbacks are called at once, on the caller's thread, before the Show call returns.
class Adverts
{
public:
    /// Always false: there is no advert to show for any placement.
    static bool IsFullScreenReady(std::string_view placement);
    /// Always false.
    static bool IsRewardedReady();
    /// Shows nothing and calls `onClosed` (when set) at once.
    static void ShowFullScreen(std::string_view placement, const std::function<void()>& onClosed);
    /// Never rewards: `onReward` is not called; `onClosed` (when set) is called at once.
    static void ShowRewarded(const std::function<void()>& onReward, const std::function<void()>& onClosed);
    /// No banner exists; the first call of each logs that.
    static void ShowBanner();
    static void HideBanner();
};

} // namespace engine
