#pragma once

#include <cstdint>
#include <string_view>

namespace engine
{

/// The one clock of the game. Game time is scaled and stops while the time scale is 0; real time
/// is unscaled. The frame loop is the only writer; everything else reads.
///
/// During a physics step GameTime() reads the time of that step (it advances by exactly
/// FIXED_STEP_SECONDS per step); during the frame passes it reads the frame's game time.
class Time
{
public:
    /// Length of one physics step in game seconds.
    static constexpr float FIXED_STEP_SECONDS = 0.02f;

    // reading the clock
    /// Game seconds since the loop started (scaled; frozen while the time scale is 0).
    static double GameTime() { return isInFixedStep ? fixedTime : gameTime; }
    /// Game seconds of the current frame (scaled). Inside a physics step: FIXED_STEP_SECONDS, or 0
    /// while the time scale is 0.
    static float FrameTime() { return isInFixedStep ? FIXED_STEP_SECONDS : frameTime; }
    /// Unscaled seconds since the loop started.
    static double RealTime() { return realTime; }
    /// Unscaled seconds of the current frame.
    static float RealFrameTime() { return realFrameTime; }
    /// Time of the last physics step, in game seconds.
    static double FixedTime() { return fixedTime; }
    /// Frames run so far (the first frame is frame 1).
    static std::int64_t FrameCount() { return frameCount; }
    /// Physics steps run so far.
    static std::int64_t FixedStepCount() { return fixedStepCount; }
    /// True while the loop is inside a physics step.
    static bool IsInFixedStep() { return isInFixedStep; }

    // time scale
    /// Factor from real to game time: 1 normal, 0 stops game time and physics. Negative values read as 0.
    static float TimeScale() { return timeScale; }
    static void SetTimeScale(float scale) { timeScale = scale > 0.f ? scale : 0.f; }

    // wall clock
    /// Seconds since 1970-01-01 UTC: the device clock, for rules that outlive a run (daily chest,
    /// tournament waits). Tests may pin it with SetUtcNowOverride.
    static std::int64_t UtcNowSeconds();
    /// Pins UtcNowSeconds() to `seconds`; a negative value returns to the device clock.
    static void SetUtcNowOverride(std::int64_t seconds) { utcOverride = seconds; }
    /// The device's own running clock: whole seconds since it booted, time asleep included. Unlike the
    /// UTC clock the player cannot set it, so a real-time wait can be measured on it while the device
    /// has not restarted (see DeviceBootId). 0 where the device has none.
    static std::int64_t DeviceUptimeSeconds();
    /// An id of the device's current boot, or empty where the device gives none; also empty while the
    /// UTC clock is pinned and this clock is not, so a test that pins only the UTC clock measures on it.
    static std::string_view DeviceBootId();
    /// Pins the running clock and its boot id (tests); an empty id returns to the device's.
    static void SetDeviceClockOverride(std::int64_t uptimeSeconds, std::string_view bootId);

    /// Back to the state of a fresh process: times 0, scale 1. For tests and the app start.
    static void Reset();

private:
    friend class FrameLoop;

    static inline double gameTime = 0.0;     // game seconds at the current frame
    static inline double fixedTime = 0.0;    // game seconds at the last physics step
    static inline double realTime = 0.0;     // unscaled seconds
    static inline float frameTime = 0.f;     // scaled seconds of this frame
    static inline float realFrameTime = 0.f; // unscaled seconds of this frame
    static inline float timeScale = 1.f;
    static inline std::int64_t frameCount = 0;
    static inline std::int64_t fixedStepCount = 0;
    static inline bool isInFixedStep = false;
    static inline std::int64_t utcOverride = -1;
};

} // namespace engine
