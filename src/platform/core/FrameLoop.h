#pragma once

namespace engine
{

/// The frame loop. One call to RunFrame is one frame:
///   1. Start for behaviours that have not started
///   2. physics steps of Time::FIXED_STEP_SECONDS while enough scaled time has built up, each one
///      FixedUpdate on every behaviour, then the physics world (the physics step hook)
///   3. Update on every behaviour
///   4. due scheduled calls (Scheduler), then due routines (Routines), then tweens (Tweens)
///   5. LateUpdate on every behaviour (the after-all-updates pass)
///   6. objects destroyed during the frame are removed (OnDestroy)
///   7. a scene load asked for during the frame happens
/// A time scale of 0 stops game time, physics steps and game-time waits; real time goes on.
class FrameLoop
{
public:
    /// Runs one frame that took `realSeconds` of real time (ignored in deterministic mode).
    static void RunFrame(float realSeconds);
    /// Runs `count` frames of the deterministic frame time (or 1/60 s when the mode is off).
    static void RunFrames(int count);

    /// Deterministic mode: every frame lasts exactly `frameSeconds` of real time, whatever the
    /// wall clock says, so a run replays exactly. 0 turns the mode off.
    static void SetDeterministicFrameTime(float frameSeconds);
    static float DeterministicFrameTime();
    static bool IsDeterministic() { return DeterministicFrameTime() > 0.f; }

    /// Longest real frame the loop catches up on (default 0.1 s): a longer stall loses the rest,
    /// so physics never spirals.
    static void SetMaxFrameSeconds(float seconds);

    /// The physics world's step, called once per physics step after FixedUpdate. Null removes it.
    using PhysicsStepHook = void (*)(float stepSeconds, void* context);
    static void SetPhysicsStepHook(PhysicsStepHook hook, void* context);

    /// The app went to the background (true) or came back (false): OnApplicationPause everywhere.
    static void NotifyApplicationPause(bool isPaused);

    /// True while RunFrame is running.
    static bool IsInFrame();

    /// Asks the app to close after this frame (the app's loop reads it; Reset clears it).
    static void RequestQuit();
    static bool IsQuitRequested();

    /// Back to a fresh process: empties the world, scheduled calls, routines and tweens, resets time.
    /// Scene builders stay registered.
    static void Reset();
};

} // namespace engine
