#pragma once

#include "platform/core/SmallFunction.h"

#include <cstdint>

namespace engine
{

class GameObject;

/// Calls run a number of seconds later, on the main thread, in the frame loop's call pass (after
/// every Update). A call belongs to an object and is cancelled when that object is destroyed;
/// it still runs while the object is inactive (a pooled object that was put away keeps its calls).
/// Calls with the same due time run in the order they were scheduled. A call scheduled from inside
/// a call runs at the earliest in the next frame, so a zero delay cannot loop within one frame.
class Scheduler
{
public:
    using Callback = SmallFunction<void()>;
    /// Which clock a delay counts on: game time (stops at time scale 0) or real time.
    enum class Clock
    {
        GAME,
        REAL,
    };

    /// Runs `callback` once, `delaySeconds` from now. `owner` may be null for a call that belongs
    /// to no object. Returns an id for Cancel (never 0).
    static std::uint64_t Invoke(const GameObject* owner, float delaySeconds, Callback callback,
                                Clock clock = Clock::GAME);
    /// Runs `callback` after `delaySeconds`, then every `intervalSeconds` (> 0) until cancelled.
    static std::uint64_t InvokeRepeating(const GameObject* owner, float delaySeconds, float intervalSeconds,
                                         Callback callback, Clock clock = Clock::GAME);
    /// Cancels one call; unknown or finished ids are ignored.
    static void Cancel(std::uint64_t id);
    /// Cancels every call that `owner` has.
    static void CancelOwnedBy(const GameObject* owner);
    /// True when `owner` has a call waiting.
    static bool HasPending(const GameObject* owner);
    static std::size_t PendingCount();

    /// The call pass: runs every due call. Called by the frame loop.
    static void RunDue();
    /// Drops every call. For tests and the app start.
    static void Clear();
};

} // namespace engine
