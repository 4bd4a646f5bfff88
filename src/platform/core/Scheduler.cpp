/*
 * Keeps delayed and repeating calls in one list and runs those whose time has come. Add stores an
 * absolute due time on the chosen clock, and RunDue compares it with that same clock. Cancelling
 * just sets a flag, and flagged entries are erased at the end of RunDue, so the indices gathered
 * at its start still fit while callbacks add or cancel calls.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/Time.h"

#include <algorithm>
#include <vector>

namespace engine
{

namespace
{
struct ScheduledCall
{
    std::uint64_t id = 0;
    const GameObject* owner = nullptr;
    double dueSeconds = 0.0;     // on the entry's clock
    float intervalSeconds = 0.f; // 0 for a single call
    Scheduler::Clock clock = Scheduler::Clock::GAME;
    Scheduler::Callback callback;
    bool isFinished = false; // ran (single) or cancelled; removed after the pass
};

std::vector<ScheduledCall> calls;
std::vector<std::size_t> dueScratch;
std::uint64_t nextId = 1;

double Now(Scheduler::Clock clock)
{
    return clock == Scheduler::Clock::GAME ? Time::GameTime() : Time::RealTime();
}

std::uint64_t Add(const GameObject* owner, float delay, float interval, Scheduler::Callback&& cb,
                  Scheduler::Clock clock)
{
    // Clearing a vector keeps its capacity, so this reservation happens once, with the first call
    // added.
    if (calls.capacity() == 0)
    {
        calls.reserve(256);
        dueScratch.reserve(256);
    }
    ScheduledCall c;
    c.id = nextId++;
    c.owner = owner;
    // A negative delay counts as zero: the call is due at once but still waits for a pass.
    c.dueSeconds = Now(clock) + (delay > 0.f ? delay : 0.f);
    c.intervalSeconds = interval;
    c.clock = clock;
    c.callback = std::move(cb);
    calls.push_back(std::move(c));
    return calls.back().id;
}
} // namespace

std::uint64_t Scheduler::Invoke(const GameObject* owner, float delaySeconds, Callback callback, Clock clock)
{
    return Add(owner, delaySeconds, 0.f, std::move(callback), clock);
}

std::uint64_t Scheduler::InvokeRepeating(const GameObject* owner, float delaySeconds, float intervalSeconds,
                                         Callback callback, Clock clock)
{
    TORVANE_ASSERT(intervalSeconds > 0.f, "a repeating call needs a positive interval");
    return Add(owner, delaySeconds, intervalSeconds, std::move(callback), clock);
}

void Scheduler::Cancel(std::uint64_t id)
{
    for (ScheduledCall& c : calls)
        if (c.id == id)
            c.isFinished = true;
}

void Scheduler::CancelOwnedBy(const GameObject* owner)
{
    // Calls that belong to no object are stored with a null owner, so without this check a null
    // argument would cancel all of them.
    if (!owner)
        return;
    for (ScheduledCall& c : calls)
        if (c.owner == owner)
            c.isFinished = true;
}

bool Scheduler::HasPending(const GameObject* owner)
{
    return std::any_of(calls.begin(), calls.end(),
                       [owner](const ScheduledCall& c) { return c.owner == owner && !c.isFinished; });
}

std::size_t Scheduler::PendingCount()
{
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [](const ScheduledCall& c) { return !c.isFinished; }));
}

void Scheduler::RunDue()
{
    dueScratch.clear();
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (!calls[i].isFinished && calls[i].dueSeconds <= Now(calls[i].clock))
            dueScratch.push_back(i);
    std::sort(dueScratch.begin(), dueScratch.end(),
              [](std::size_t a, std::size_t b)
              {
                  if (calls[a].dueSeconds != calls[b].dueSeconds)
                      return calls[a].dueSeconds < calls[b].dueSeconds;
                  return calls[a].id < calls[b].id;
              });
    // An earlier callback in this pass may have cancelled a later call, so the flag is tested
    // again just before each run.
    for (std::size_t index : dueScratch)
    {
        // A call may schedule more calls, which can move the list: run a copy, not the element.
        if (calls[index].isFinished)
            continue;
        Callback run;
        if (calls[index].intervalSeconds > 0.f)
        {
            // The entry keeps its callable for the next run, so a repeating callback has to be
            // copyable. The next due time counts from the old one, not from now: due at 1.0 with
            // interval 0.5 and run at 1.02, it is next due at 1.5. After a long frame it runs once
            // per pass until it has caught up.
            run = calls[index].callback;
            calls[index].dueSeconds += calls[index].intervalSeconds;
        }
        else
        {
            run = std::move(calls[index].callback);
            // Flagged before the call, so HasPending no longer counts this entry while its own
            // callback runs.
            calls[index].isFinished = true;
        }
        run();
    }
    std::erase_if(calls, [](const ScheduledCall& c) { return c.isFinished; });
}

void Scheduler::Clear()
{
    calls.clear();
    dueScratch.clear();
}

} // namespace engine
