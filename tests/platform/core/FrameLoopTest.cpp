/*
 * Runs the engine frame by frame and checks how game time, real time, scheduled calls and routines
 * advance together. RunSeconds moves real time forward and the time scale decides how much game
 * time passes with it, so several tests stop the game with scale 0 to tell the two clocks apart.
 * Clocks, scheduler and routines are reached through static calls, so the tests share that state
 * and count on the fixture for a fresh start.
 */
#include "platform/core/FrameLoop.h"

#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

using FrameLoopTest = EngineTest;

TEST_F(FrameLoopTest, PhysicsStepsFollowScaledTimeAndStopAtScaleZero)
{
    RunSeconds(1.f);
    EXPECT_EQ(Time::FixedStepCount(), 50);
    EXPECT_NEAR(Time::GameTime(), 1.0, 1e-6);

    Time::SetTimeScale(0.f);
    RunSeconds(1.f);
    EXPECT_EQ(Time::FixedStepCount(), 50);
    EXPECT_NEAR(Time::GameTime(), 1.0, 1e-6);
    EXPECT_NEAR(Time::RealTime(), 2.0, 1e-6);

    // Two game seconds pass in this real one, which adds 100 steps of 0.02 s to the 50 already
    // taken and brings game time from 1 to 3.
    Time::SetTimeScale(2.f);
    RunSeconds(1.f);
    EXPECT_EQ(Time::FixedStepCount(), 150);
    EXPECT_NEAR(Time::GameTime(), 3.0, 1e-5);
}

TEST_F(FrameLoopTest, ALongStallCatchesUpOnlyToTheCap)
{
    // A frame time of 0 turns the fixed frame length off, so that the 5 seconds handed to RunFrame
    // count.
    FrameLoop::SetDeterministicFrameTime(0.f);
    FrameLoop::RunFrame(5.f); // the app was frozen for five seconds
    // Five steps of 0.02 s are the most this one frame may take, so game time moves by only 0.1 s,
    // while real time keeps the whole stall.
    EXPECT_EQ(Time::FixedStepCount(), 5);
    EXPECT_NEAR(Time::GameTime(), 0.1, 1e-6);
    EXPECT_NEAR(Time::RealTime(), 5.0, 1e-6);
}

TEST_F(FrameLoopTest, ScheduledCallsRunOnTheirClock)
{
    std::vector<std::string> ran;
    Scheduler::Invoke(nullptr, 0.5f, [&ran] { ran.push_back("game"); });
    Scheduler::Invoke(
        nullptr, 0.5f, [&ran] { ran.push_back("real"); }, Scheduler::Clock::REAL);
    Time::SetTimeScale(0.f);
    RunSeconds(1.f);
    EXPECT_EQ(ran, (std::vector<std::string>{"real"})) << "game-time calls wait while the game is stopped";
    Time::SetTimeScale(1.f);
    RunSeconds(0.45f);
    EXPECT_EQ(ran.size(), 1u);
    RunSeconds(0.1f);
    EXPECT_EQ(ran, (std::vector<std::string>{"real", "game"}));
}

TEST_F(FrameLoopTest, CallsWithTheSameDueTimeRunInOrderAndZeroDelayWaitsAFrame)
{
    std::vector<int> ran;
    Scheduler::Invoke(nullptr, 0.1f, [&ran] { ran.push_back(1); });
    Scheduler::Invoke(nullptr, 0.1f,
                      [&ran]
                      {
                          ran.push_back(2);
                          // A call added while due calls are being run has to wait for the next
                          // frame even with no delay; otherwise a call that keeps scheduling
                          // itself this way would never let the frame end.
                          Scheduler::Invoke(nullptr, 0.f, [&ran] { ran.push_back(3); });
                      });
    RunSeconds(0.1f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    FrameLoop::RunFrame(0.f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST_F(FrameLoopTest, CallsOfADestroyedObjectAreCancelledButSurviveDeactivation)
{
    int runs = 0;
    GameObject* pooled = GameObject::Create("pooled");
    GameObject* doomed = GameObject::Create("doomed");
    Scheduler::Invoke(pooled, 0.2f, [&runs] { runs += 1; });
    Scheduler::Invoke(doomed, 0.2f, [&runs] { runs += 100; });
    Scheduler::InvokeRepeating(pooled, 0.f, 0.1f, [&runs] { runs += 10; });
    pooled->SetActive(false);
    GameObject::Destroy(doomed);
    RunSeconds(0.25f);
    // The doomed object's call would have added 100, so a sum of 31 also proves that it was
    // cancelled.
    EXPECT_EQ(runs, 1 + 3 * 10); // repeating at 0, 0.1, 0.2
    Scheduler::CancelOwnedBy(pooled);
    RunSeconds(1.f);
    EXPECT_EQ(runs, 31);
    EXPECT_EQ(Scheduler::PendingCount(), 0u);
}

namespace
{
// The log is taken by reference and used again after each wait, so it must live until the routine
// ends.
Routine Sequence(std::vector<std::string>& log)
{
    log.push_back("start");
    co_await WaitFrames{2};
    log.push_back("frames");
    co_await WaitSeconds{0.5f};
    log.push_back("game");
    co_await WaitRealSeconds{0.5f};
    log.push_back("real");
}

Routine Inner(std::vector<std::string>& log)
{
    log.push_back("inner");
    co_await WaitSeconds{0.1f};
    log.push_back("inner done");
}

Routine Outer(std::vector<std::string>& log)
{
    co_await Inner(log);
    log.push_back("outer done");
}
} // namespace

TEST_F(FrameLoopTest, RoutinesWaitFramesGameSecondsAndRealSeconds)
{
    std::vector<std::string> log;
    const auto id = Routines::Start(nullptr, Sequence(log));
    EXPECT_EQ(log, (std::vector<std::string>{"start"})) << "runs at once to its first wait";
    FrameLoop::RunFrame(0.f);
    EXPECT_EQ(log.size(), 1u);
    FrameLoop::RunFrame(0.f);
    EXPECT_EQ(log.back(), "frames");

    Time::SetTimeScale(0.f);
    RunSeconds(2.f);
    EXPECT_EQ(log.back(), "frames") << "game seconds do not pass at time scale 0";
    Time::SetTimeScale(1.f);
    RunSeconds(0.5f);
    EXPECT_EQ(log.back(), "game");

    Time::SetTimeScale(0.f);
    RunSeconds(0.5f);
    EXPECT_EQ(log.back(), "real") << "real seconds pass while the game is stopped";
    EXPECT_FALSE(Routines::IsRunning(id));
}

TEST_F(FrameLoopTest, AwaitedRoutineRunsToItsEndBeforeTheCallerGoesOn)
{
    std::vector<std::string> log;
    Routines::Start(nullptr, Outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    RunSeconds(0.2f);
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner done", "outer done"}));
    EXPECT_EQ(Routines::RunningCount(), 0u);
}

TEST_F(FrameLoopTest, RoutineStopsWhenItsOwnerIsDeactivatedAndFreesItsLocals)
{
    // Counts the living guards: the number falls back to 0 only when the routine's frame, which
    // holds its locals, is destroyed.
    struct Guard
    {
        int* alive;
        explicit Guard(int* a) : alive(a) { ++*alive; }
        ~Guard() { --*alive; }
    };
    int alive = 0;
    bool hasFinished = false;
    // Captures nothing and takes pointers instead, since a coroutine keeps copies of its
    // parameters but not of a lambda's captures.
    auto waiter = [](int* a, bool* done) -> Routine
    {
        Guard g(a);
        co_await WaitSeconds{1.f};
        *done = true;
    };
    GameObject* owner = GameObject::Create("owner");
    Routines::Start(owner, waiter(&alive, &hasFinished));
    EXPECT_EQ(alive, 1);
    owner->SetActive(false);
    EXPECT_EQ(alive, 0);
    owner->SetActive(true);
    RunSeconds(2.f);
    EXPECT_FALSE(hasFinished);
}

TEST_F(FrameLoopTest, RoutineMayStopItself)
{
    int steps = 0;
    std::uint64_t id = 0;
    auto self = [](int* s, std::uint64_t* myId) -> Routine
    {
        for (;;)
        {
            ++*s;
            // Start runs step 1 before id is assigned, so the stop waits for step 3, which comes
            // in the second frame, when id holds the real value.
            if (*s == 3)
                Routines::Stop(*myId);
            co_await WaitFrames{1};
        }
    };
    id = Routines::Start(nullptr, self(&steps, &id));
    FrameLoop::RunFrames(10);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(Routines::RunningCount(), 0u);
}
