/*
 * Animates and draws a jagged line that fades with age. Strike or Restart zeroes both clocks and
 * rolls a set of sideways kinks; Advance, fed by Update, ages the bolt and rerolls them at
 * intervals; Draw places points along the line and pushes each aside by its kink. The ends are
 * held relative to the object, so a struck bolt moves with it.
 */
#include "platform/draw/LightningBolt.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace engine
{

int LightningBolt::SegmentCount() const
{
    // At least 1, because Jitter and Draw divide by it; at most MAX_SEGMENTS, because they fill
    // one point more than this in fixed arrays.
    return std::clamp(segmentCount, 1, MAX_SEGMENTS);
}

void LightningBolt::OnEnable()
{
    if (shouldStrikeOnEnable)
        Restart();
}

void LightningBolt::Strike(Vec2 worldFrom, Vec2 worldTo)
{
    const Vec2 at = ObjectTransform().Position().XY();
    from = worldFrom - at;
    to = worldTo - at;
    Restart();
}

void LightningBolt::Restart()
{
    ageSeconds = 0.f;
    sinceJitterSeconds = 0.f;
    Jitter();
}

float LightningBolt::Brightness() const
{
    if (lifetimeSeconds <= 0.f)
        return 1.f;
    return Clamp01(1.f - ageSeconds / lifetimeSeconds);
}

void LightningBolt::Jitter()
{
    Random& random = Random::Looks();
    const int count = SegmentCount();
    for (int i = 0; i <= count; ++i)
    {
        // The kinks are largest in the middle and vanish at both ends, so the bolt always meets its points.
        const float along = static_cast<float>(i) / static_cast<float>(count);
        // With 12 segments and jitterWorld 0.25, point 3 gets sin(PI / 4), so at most about 0.18,
        // and point 6 the full 0.25.
        const float envelope = std::sin(PI * along);
        kinks[static_cast<std::size_t>(i)] = random.Range(-1.f, 1.f) * jitterWorld * envelope;
    }
}

void LightningBolt::Update()
{
    Advance(Time::FrameTime());
}

void LightningBolt::Advance(float deltaSeconds)
{
    if (!(deltaSeconds > 0.f))
        return;
    ageSeconds += deltaSeconds;
    sinceJitterSeconds += deltaSeconds;
    if (jitterPerSecond > 0.f && sinceJitterSeconds >= 1.f / jitterPerSecond)
    {
        // The remainder keeps the rhythm, and a long frame rolls only once: at 12 per second, 0.2
        // s leaves about 0.033 s.
        sinceJitterSeconds = std::fmod(sinceJitterSeconds, 1.f / jitterPerSecond);
        Jitter();
    }
}

void LightningBolt::Draw(Canvas& canvas)
{
    const float brightness = Brightness();
    if (brightness <= 0.f)
        return;
    const Vec2 at = ObjectTransform().Position().XY();
    const Vec2 a = at + from;
    const Vec2 b = at + to;
    const Vec2 along = b - a;
    const float length = along.Length();
    // Unit normal of the line; ends that coincide give none, which avoids dividing by zero.
    const Vec2 side = length > 0.f ? Vec2{-along.y / length, along.x / length} : Vec2{};
    const int count = SegmentCount();
    for (int i = 0; i <= count; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        points[static_cast<std::size_t>(i)] = Lerp(a, b, t) + side * kinks[static_cast<std::size_t>(i)];
    }
    const std::span<const Vec2> bolt(points.data(), static_cast<std::size_t>(count + 1));
    Color glow = glowColor;
    glow.a *= brightness;
    Color core = color;
    core.a *= brightness;
    // Drawn first so that the core lies over it.
    if (glowWidth > 0.f)
        canvas.DrawPolyline(bolt, glowWidth, glow);
    if (width > 0.f)
        canvas.DrawPolyline(bolt, width, core);
}

bool LightningBolt::GetWorldBounds(WorldRect& bounds) const
{
    if (Brightness() <= 0.f)
        return false;
    const Vec2 at = ObjectTransform().Position().XY();
    const Vec2 a = at + from;
    const Vec2 b = at + to;
    const float pad = jitterWorld + 0.5f * std::max(width, glowWidth);
    bounds = WorldRect{{std::min(a.x, b.x) - pad, std::min(a.y, b.y) - pad},
                       {std::max(a.x, b.x) + pad, std::max(a.y, b.y) + pad}};
    return true;
}

} // namespace engine
