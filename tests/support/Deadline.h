#pragma once

// Waits on another thread or process are bounded by the wall clock, never by a count of rounds: a
// loaded machine (eight test programs on two cores) makes every round slower, and a count that is
// plenty on an idle machine runs out there. The limits are generous; they only end a wait that would
// otherwise hang.

#include <chrono>
#include <thread>

namespace test_support
{

/// How long a test waits for something that should take a moment before it calls it hung.
constexpr double HANG_SECONDS = 60.0;

class Deadline
{
public:
    explicit Deadline(double seconds = HANG_SECONDS)
        : end(Clock::now() +
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)))
    {
    }

    bool HasPassed() const { return Clock::now() >= end; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point end;
};

/// Runs `poll` and checks `isDone` until it holds or `seconds` of wall-clock time have passed,
/// pausing a few milliseconds between rounds. Returns whether it holds.
template <class IsDone, class Poll> bool PollUntil(IsDone isDone, Poll poll, double seconds = HANG_SECONDS)
{
    const Deadline deadline(seconds);
    while (!isDone())
    {
        if (deadline.HasPassed())
            return false;
        poll();
        if (!isDone())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace test_support
