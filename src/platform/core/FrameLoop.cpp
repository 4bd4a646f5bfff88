/*
 * Drives the engine one frame at a time from a single set of loop state shared by all the static
 * calls. Each frame turns real time into capped, scaled time, spends it on fixed physics steps,
 * then runs the per-frame passes once and removes destroyed objects. Unspent time stays in the
 * accumulator for the next frame. A quit request only sets a flag here; it does not interrupt the
 * frame.
 */
#include "platform/core/FrameLoop.h"

#include "platform/core/Routine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"

#include <algorithm>

namespace engine
{

namespace
{
struct LoopState
{
    float deterministicFrameSeconds = 0.f;
    float maxFrameSeconds = 0.1f;
    double accumulatorSeconds = 0.0; // scaled time not yet stepped by physics
    FrameLoop::PhysicsStepHook physicsHook = nullptr;
    void* physicsContext = nullptr;
    bool isInFrame = false;
    bool isQuitRequested = false;
};

LoopState loop;

// Below this much scaled time left over, a step counts as due: 1/60 s frames summed in floating
// point must still give exactly five steps in 0.1 s.
constexpr double STEP_SLACK_SECONDS = 1e-7;
} // namespace

void FrameLoop::RunFrame(float realSeconds)
{
    const float real =
        loop.deterministicFrameSeconds > 0.f ? loop.deterministicFrameSeconds : std::max(realSeconds, 0.f);
    loop.isInFrame = true;
    Time::frameCount++;
    Time::realTime += real;
    Time::realFrameTime = real;
    // The cap applies before the scale: a 0.5 s stall with a cap of 0.1 s and a time scale of 2
    // gives 0.2 s. Real time above keeps the full 0.5 s.
    const float scaled = std::min(real, loop.maxFrameSeconds) * Time::timeScale;
    Time::frameTime = scaled;

    World::StartPending();

    loop.accumulatorSeconds += scaled;
    // With 0.02 s steps, 0.05 s of scaled time runs two steps and carries 0.01 s over. The slack
    // can leave the accumulator a hair below zero, which the next frame makes up.
    while (loop.accumulatorSeconds + STEP_SLACK_SECONDS >= Time::FIXED_STEP_SECONDS)
    {
        loop.accumulatorSeconds -= Time::FIXED_STEP_SECONDS;
        Time::isInFixedStep = true;
        Time::fixedTime += Time::FIXED_STEP_SECONDS;
        Time::fixedStepCount++;
        // Repeated in every step, so a behaviour added by an earlier step gets Start before its
        // first FixedUpdate.
        World::StartPending();
        World::RunFixedUpdate();
        if (loop.physicsHook)
            loop.physicsHook(Time::FIXED_STEP_SECONDS, loop.physicsContext);
        Time::isInFixedStep = false;
    }

    // Game time moves on only after the physics steps, so FixedUpdate still sees the value of the
    // previous frame.
    Time::gameTime += scaled;
    World::StartPending();
    World::RunUpdate();
    Scheduler::RunDue();
    Routines::ResumeDue();
    Tweens::Update();
    World::RunLateUpdate();
    World::FlushDestroyed();
    // Cleared before the scene change, so code run by a scene load sees IsInFrame() as false.
    loop.isInFrame = false;
    SceneManager::ProcessPending();
}

void FrameLoop::RunFrames(int count)
{
    const float dt = loop.deterministicFrameSeconds > 0.f ? loop.deterministicFrameSeconds : 1.f / 60.f;
    for (int i = 0; i < count; ++i)
        RunFrame(dt);
}

void FrameLoop::SetDeterministicFrameTime(float frameSeconds)
{
    loop.deterministicFrameSeconds = frameSeconds > 0.f ? frameSeconds : 0.f;
}

float FrameLoop::DeterministicFrameTime()
{
    return loop.deterministicFrameSeconds;
}

void FrameLoop::SetMaxFrameSeconds(float seconds)
{
    // The cap is never shorter than one physics step; a cap of 0 would otherwise hold game time
    // still.
    loop.maxFrameSeconds = std::max(seconds, Time::FIXED_STEP_SECONDS);
}

void FrameLoop::SetPhysicsStepHook(PhysicsStepHook hook, void* context)
{
    loop.physicsHook = hook;
    loop.physicsContext = context;
}

void FrameLoop::NotifyApplicationPause(bool isPaused)
{
    World::NotifyApplicationPause(isPaused);
}

bool FrameLoop::IsInFrame()
{
    return loop.isInFrame;
}

void FrameLoop::RequestQuit()
{
    loop.isQuitRequested = true;
}

bool FrameLoop::IsQuitRequested()
{
    return loop.isQuitRequested;
}

// The physics step hook and its context stay installed.
void FrameLoop::Reset()
{
    World::Clear();
    Scheduler::Clear();
    Routines::Clear();
    Tweens::Clear();
    SceneManager::Reset();
    Time::Reset();
    loop.accumulatorSeconds = 0.0;
    loop.deterministicFrameSeconds = 0.f;
    loop.maxFrameSeconds = 0.1f;
    loop.isQuitRequested = false;
}

} // namespace engine
