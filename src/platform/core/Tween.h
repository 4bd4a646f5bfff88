#pragma once

#include "platform/core/Math.h"
#include "platform/core/SmallFunction.h"

#include <cstdint>

namespace engine
{

class GameObject;

/// Easing curves: each maps progress t in [0, 1] to an eased progress (0 at 0, 1 at 1; the BACK
/// and ELASTIC kinds overshoot in between).
enum class Ease
{
    LINEAR,
    IN_QUAD,
    OUT_QUAD,
    IN_OUT_QUAD,
    IN_CUBIC,
    OUT_CUBIC,
    IN_OUT_CUBIC,
    IN_OUT_SINE,
    IN_BACK,
    OUT_BACK,
    OUT_ELASTIC,
    OUT_BOUNCE,
};

/// The eased progress for `t` (clamped to [0, 1]).
float ApplyEase(Ease ease, float t);

enum class TweenLoop
{
    ONCE,
    LOOP,      // starts over from the start value
    PING_PONG, // runs back and forth
};

struct TweenOptions
{
    float delaySeconds = 0.f;
    Ease ease = Ease::OUT_QUAD;
    TweenLoop loop = TweenLoop::ONCE;
    int loopCount = -1;               // runs of a looping tween; -1 forever
    bool usesRealTime = false;        // true for screens shown while the game is paused
    SmallFunction<void()> onComplete; // after the last run (never for endless loops)
};

/// Tweens of scale, local position, colour or any float over time, advanced by the frame loop
/// after the routines. A tween belongs to an object: it advances only while that object is active
/// in the hierarchy and ends when it is destroyed. The start value is read when the delay is over.
class Tweens
{
public:
    /// Scales `object` from its current local scale to `to` over `durationSeconds`.
    static std::uint64_t Scale(GameObject* object, Vec3 to, float durationSeconds, TweenOptions options = {});
    /// Moves `object`'s local position to `to` over `durationSeconds`.
    static std::uint64_t Move(GameObject* object, Vec3 to, float durationSeconds, TweenOptions options = {});
    /// Changes the colour at `target` (owned by `owner`, e.g. a widget's colour) to `to`.
    static std::uint64_t ColorTo(const GameObject* owner, Color* target, Color to, float durationSeconds,
                                 TweenOptions options = {});
    /// Calls `onValue` each frame with a value eased from `from` to `to`.
    static std::uint64_t Value(const GameObject* owner, float from, float to, float durationSeconds,
                               SmallFunction<void(float)> onValue, TweenOptions options = {});

    static void Cancel(std::uint64_t id);
    static void CancelOwnedBy(const GameObject* owner);
    static bool IsRunning(std::uint64_t id);

    /// Advances every tween by this frame's time. Called by the frame loop.
    static void Update();
    static void Clear();
};

} // namespace engine
