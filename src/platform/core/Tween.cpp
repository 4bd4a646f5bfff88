/*
 * Animates scale, local position, colours and plain floats, and holds the easing curves for them.
 * The public calls fill a TweenEntry and hand it to Add. On each Update, Advance adds the frame's
 * time and works out the progress within the current run; ApplyAt eases that progress and writes
 * the target or calls the callback. Entries are handled in the order they were added, so of two
 * tweens on the same target the later one wins. Cancelling flags an entry, and flagged entries are
 * erased at the end of the pass.
 */
#include "platform/core/Tween.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

#include <cmath>
#include <vector>

namespace engine
{

float ApplyEase(Ease ease, float t)
{
    t = Clamp01(t);
    switch (ease)
    {
    case Ease::LINEAR:
        return t;
    case Ease::IN_QUAD:
        return t * t;
    case Ease::OUT_QUAD:
        return 1.f - (1.f - t) * (1.f - t);
    case Ease::IN_OUT_QUAD:
        // Two mirrored halves that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::IN_CUBIC:
        return t * t * t;
    case Ease::OUT_CUBIC:
        return 1.f - (1.f - t) * (1.f - t) * (1.f - t);
    case Ease::IN_OUT_CUBIC:
        return t < 0.5f ? 4.f * t * t * t : 1.f - 4.f * (1.f - t) * (1.f - t) * (1.f - t);
    case Ease::IN_OUT_SINE:
        return 0.5f - 0.5f * std::cos(PI * t);
    case Ease::IN_BACK:
    {
        const float c = 1.70158f;
        // Dips below zero first: t = 0.5 gives about -0.088. OUT_BACK mirrors this and gives about
        // 1.088 there.
        return (c + 1.f) * t * t * t - c * t * t;
    }
    case Ease::OUT_BACK:
    {
        const float c = 1.70158f;
        const float u = t - 1.f;
        return 1.f + (c + 1.f) * u * u * u + c * u * u;
    }
    case Ease::OUT_ELASTIC:
        // The formula does not land exactly on 1: at t = 1 it gives about 1.0005, so the end
        // points are returned as they are.
        if (t == 0.f || t == 1.f)
            return t;
        return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * (2.f * PI / 3.f)) + 1.f;
    case Ease::OUT_BOUNCE:
    {
        const float n = 7.5625f, d = 2.75f;
        // Four parabolas that touch 1 where they meet. The first reaches 1 at t = 1/d; the second
        // is centred on 1.5/d with its low point at 0.75, and half a unit of 1/d to either side
        // adds 0.25, which makes 1 again. The later pieces are narrower, with low points nearer to
        // 1.
        if (t < 1.f / d)
            return n * t * t;
        if (t < 2.f / d)
        {
            t -= 1.5f / d;
            return n * t * t + 0.75f;
        }
        if (t < 2.5f / d)
        {
            t -= 2.25f / d;
            return n * t * t + 0.9375f;
        }
        t -= 2.625f / d;
        return n * t * t + 0.984375f;
    }
    }
    // Reached only for a value outside the enumerators, which is then treated as linear.
    return t;
}

namespace
{
enum class TweenKind
{
    SCALE,
    MOVE,
    COLOR,
    VALUE,
};

// One record serves all kinds of tween; kind decides which of the target, from and to fields are
// used.
struct TweenEntry
{
    std::uint64_t id = 0;
    TweenKind kind = TweenKind::VALUE;
    // Set for SCALE and MOVE; COLOR and VALUE tweens leave it null and have just an owner.
    GameObject* object = nullptr;      // moved or scaled object, or the owner
    const GameObject* owner = nullptr; // for cancellation and activity
    Color* colorTarget = nullptr;
    Vec3 fromVec, toVec;
    Color fromColor, toColor;
    float fromValue = 0.f, toValue = 0.f;
    SmallFunction<void(float)> onValue;
    float durationSeconds = 0.f;
    float elapsedSeconds = 0.f; // includes the delay
    int runsDone = 0;
    bool hasStarted = false;
    bool isFinished = false;
    TweenOptions options;
};

std::vector<TweenEntry> tweens;
std::uint64_t nextId = 1;

std::uint64_t Add(TweenEntry&& e)
{
    if (tweens.capacity() == 0)
        tweens.reserve(128);
    e.id = nextId++;
    // A negative duration becomes zero, which Advance treats as a jump straight to the end value.
    if (e.durationSeconds < 0.f)
        e.durationSeconds = 0.f;
    tweens.push_back(std::move(e));
    return tweens.back().id;
}

// Runs once, when the delay is over, so a delayed tween starts from wherever earlier changes have
// left its target. A VALUE tween got its start from the caller and reads nothing.
void ReadStart(TweenEntry& e)
{
    switch (e.kind)
    {
    case TweenKind::SCALE:
        e.fromVec = e.object->GetTransform().LocalScale();
        break;
    case TweenKind::MOVE:
        e.fromVec = e.object->GetTransform().LocalPosition();
        break;
    case TweenKind::COLOR:
        e.fromColor = *e.colorTarget;
        break;
    case TweenKind::VALUE:
        break;
    }
}

void ApplyAt(TweenEntry& e, float progress)
{
    const float k = ApplyEase(e.options.ease, progress);
    switch (e.kind)
    {
    case TweenKind::SCALE:
        e.object->GetTransform().SetLocalScale(Lerp(e.fromVec, e.toVec, k));
        break;
    case TweenKind::MOVE:
        e.object->GetTransform().SetLocalPosition(Lerp(e.fromVec, e.toVec, k));
        break;
    case TweenKind::COLOR:
        *e.colorTarget = Lerp(e.fromColor, e.toColor, k);
        break;
    case TweenKind::VALUE:
    {
        // The callback may start tweens, which can move this entry: call a copy.
        const SmallFunction<void(float)> call = e.onValue;
        // Since a fresh copy is called each time, the callable must be copyable, and changes a
        // mutable callable makes to its own captures do not carry over to the next frame.
        call(Lerp(e.fromValue, e.toValue, k));
    }
    break;
    }
}

bool Advance(TweenEntry& e, float dt)
{
    e.elapsedSeconds += dt;
    // Time beyond the delay counts towards the first run: with a delay of 0.5 and 0.6 elapsed, the
    // tween is already 0.1 seconds in.
    const float active = e.elapsedSeconds - e.options.delaySeconds;
    if (active < 0.f)
        return false;
    if (!e.hasStarted)
    {
        e.hasStarted = true;
        ReadStart(e);
    }
    // Must come before the division below. Such a tween finishes on its first pass after the
    // delay, whatever its loop setting.
    if (e.durationSeconds <= 0.f)
    {
        ApplyAt(e, 1.f);
        return true;
    }
    const float runs = active / e.durationSeconds;
    const int wholeRuns = static_cast<int>(runs);
    // A looping tween with a loopCount of 0 or less has no last run and goes on until it is
    // cancelled.
    const bool isLastRunOver = e.options.loop == TweenLoop::ONCE ? runs >= 1.f
                               : e.options.loopCount > 0 ? runs >= static_cast<float>(e.options.loopCount)
                                                         : false;
    if (isLastRunOver)
    {
        // Odd runs go forth and even runs come back, so a PING_PONG tween with loopCount 2 ends on
        // its start value and one with 3 ends on its target value.
        const bool endsReversed = e.options.loop == TweenLoop::PING_PONG && e.options.loopCount % 2 == 0;
        ApplyAt(e, endsReversed ? 0.f : 1.f);
        return true;
    }
    float progress = runs - static_cast<float>(wholeRuns);
    // The second, fourth and later even runs count down: runs = 1.25 gives wholeRuns 1 and
    // progress 0.25, which becomes 0.75. Easing is applied afterwards, so the way back retraces
    // the same curve.
    if (e.options.loop == TweenLoop::PING_PONG && wholeRuns % 2 == 1)
        progress = 1.f - progress;
    ApplyAt(e, progress);
    return false;
}
} // namespace

namespace
{
std::uint64_t AddTransformTween(TweenKind kind, GameObject* object, Vec3 to, float durationSeconds,
                                TweenOptions&& options)
{
    TweenEntry e;
    e.kind = kind;
    e.object = object;
    // The object is its own owner, so CancelOwnedBy finds the tween and an inactive object pauses
    // it.
    e.owner = object;
    e.toVec = to;
    e.durationSeconds = durationSeconds;
    e.options = std::move(options);
    return Add(std::move(e));
}
} // namespace

std::uint64_t Tweens::Scale(GameObject* object, Vec3 to, float durationSeconds, TweenOptions options)
{
    return AddTransformTween(TweenKind::SCALE, object, to, durationSeconds, std::move(options));
}

std::uint64_t Tweens::Move(GameObject* object, Vec3 to, float durationSeconds, TweenOptions options)
{
    return AddTransformTween(TweenKind::MOVE, object, to, durationSeconds, std::move(options));
}

std::uint64_t Tweens::ColorTo(const GameObject* owner, Color* target, Color to, float durationSeconds,
                              TweenOptions options)
{
    TweenEntry e;
    e.kind = TweenKind::COLOR;
    e.owner = owner;
    e.colorTarget = target;
    e.toColor = to;
    e.durationSeconds = durationSeconds;
    e.options = std::move(options);
    return Add(std::move(e));
}

std::uint64_t Tweens::Value(const GameObject* owner, float from, float to, float durationSeconds,
                            SmallFunction<void(float)> onValue, TweenOptions options)
{
    TweenEntry e;
    e.kind = TweenKind::VALUE;
    e.owner = owner;
    e.fromValue = from;
    e.toValue = to;
    e.onValue = std::move(onValue);
    e.durationSeconds = durationSeconds;
    e.options = std::move(options);
    return Add(std::move(e));
}

// The target keeps the value it was last given, and onComplete is not called.
void Tweens::Cancel(std::uint64_t id)
{
    for (TweenEntry& e : tweens)
        if (e.id == id)
            e.isFinished = true;
}

void Tweens::CancelOwnedBy(const GameObject* owner)
{
    if (!owner)
        return;
    for (TweenEntry& e : tweens)
        if (e.owner == owner)
            e.isFinished = true;
}

// A tween that is still in its delay, or paused by an inactive owner, counts as running.
bool Tweens::IsRunning(std::uint64_t id)
{
    for (const TweenEntry& e : tweens)
        if (e.id == id)
            return !e.isFinished;
    return false;
}

void Tweens::Update()
{
    // Completion callbacks may start new tweens: walk by index over the ones that existed.
    const std::size_t n = tweens.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        TweenEntry& e = tweens[i];
        // A skipped tween gains no elapsed time, so it resumes where it stopped once its owner is
        // active again. The owner is dereferenced here, so its tweens must be cancelled before it
        // is freed. Tweens with a null owner are not paused.
        if (e.isFinished || (e.owner && !e.owner->IsActiveInHierarchy()))
            continue;
        const float dt = e.options.usesRealTime ? Time::RealFrameTime() : Time::FrameTime();
        if (Advance(e, dt))
        {
            e.isFinished = true;
            if (e.options.onComplete)
            {
                // Moved out before the call, because a tween started by the callback can make the
                // vector grow and relocate the entry that held it.
                SmallFunction<void()> done = std::move(tweens[i].options.onComplete);
                done();
            }
        }
    }
    std::erase_if(tweens, [](const TweenEntry& e) { return e.isFinished; });
}

void Tweens::Clear()
{
    tweens.clear();
}

} // namespace engine
