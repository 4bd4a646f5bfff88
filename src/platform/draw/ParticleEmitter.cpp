/*
 * Runs a fixed pool of particles: births, motion, ageing and drawing. The first aliveCount entries
 * of the pool are the living ones, and Simulate, Draw and GetWorldBounds rely on that packing.
 * Awake sizes the pool and must run before anything can be born; Play starts an emission cycle,
 * Simulate moves the living and then adds the newborn, and Draw derives size and colour from each
 * particle's age. Positions are world points or offsets from the object, as isWorldSpace says, so
 * births and drawing must agree on it.
 */
#include "platform/draw/ParticleEmitter.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine
{

void ParticleEmitter::Awake()
{
    Drawable::Awake();
    particles.assign(static_cast<std::size_t>(std::max(capacity, 0)), Particle{});
}

void ParticleEmitter::OnEnable()
{
    if (shouldPlayOnEnable)
        Play();
}

void ParticleEmitter::Play()
{
    isEmitting = true;
    cycleSeconds = 0.f;
    rateCarry = 0.f;
    // Bursts at time 0 fire here because Simulate only fires those strictly after the start of a
    // step. Particles still alive from an earlier run are kept.
    for (const ParticleBurst& burst : bursts)
        if (burst.timeSeconds <= 0.f)
            Emit(burst.count);
}

void ParticleEmitter::Stop()
{
    isEmitting = false;
}

void ParticleEmitter::Clear()
{
    aliveCount = 0;
}

int ParticleEmitter::Emit(int count)
{
    const Vec2 origin = isWorldSpace ? ObjectTransform().Position().XY() : Vec2{};
    int born = 0;
    // A full pool drops the rest of the request rather than growing or replacing living particles.
    while (born < count && aliveCount < static_cast<int>(particles.size()))
    {
        Spawn(origin);
        ++born;
    }
    return born;
}

void ParticleEmitter::Spawn(const Vec2& origin)
{
    Random& random = Random::Looks();
    const float scale = std::fabs(ObjectTransform().LossyScale().x);
    const bool isMirrored = ObjectTransform().LossyScale().x < 0.f;
    const float halfCone = 0.5f * coneDegrees;
    float degrees = directionDegrees + random.Range(-halfCone, halfCone);
    // Reflects left to right: 30 degrees becomes 150, which negates the cosine and keeps the sine.
    if (isMirrored)
        degrees = 180.f - degrees;
    const float radians = degrees * DEG_TO_RAD;
    const float speed = random.Range(speedMin, speedMax) * scale;
    Particle& p = particles[static_cast<std::size_t>(aliveCount++)];
    p.position = origin;
    if (spawnRadius > 0.f)
    {
        // sqrt keeps the spread even over the disc instead of bunching at its centre
        const float r = spawnRadius * scale * std::sqrt(random.Value());
        const float a = random.Range(0.f, 2.f * PI);
        p.position += Vec2{std::cos(a) * r, std::sin(a) * r};
    }
    p.velocity = Vec2{std::cos(radians) * speed, std::sin(radians) * speed};
    p.ageSeconds = 0.f;
    // The floor keeps the division by lifetime in Draw valid.
    p.lifetimeSeconds = std::max(random.Range(lifetimeMinSeconds, lifetimeMaxSeconds), 0.0001f);
}

void ParticleEmitter::Update()
{
    Simulate(Time::FrameTime());
}

void ParticleEmitter::Simulate(float deltaSeconds)
{
    if (!(deltaSeconds > 0.f))
        return;

    // age and move what lives; the dead are replaced by the last living particle
    const float keep = drag > 0.f ? std::exp(-drag * deltaSeconds) : 1.f;
    for (int i = 0; i < aliveCount;)
    {
        Particle& p = particles[static_cast<std::size_t>(i)];
        p.ageSeconds += deltaSeconds;
        if (p.ageSeconds >= p.lifetimeSeconds)
        {
            // i stays put, because the particle moved into this slot has not been aged yet. With 5
            // alive and slot 1 dying, slot 4 moves to 1 and 4 remain.
            p = particles[static_cast<std::size_t>(--aliveCount)];
            continue;
        }
        p.velocity += gravity * deltaSeconds;
        // The exponential makes drag alone independent of the frame rate: two half steps multiply
        // to the same factor as one full step.
        p.velocity = p.velocity * keep;
        p.position += p.velocity * deltaSeconds;
        ++i;
    }

    // emission: the steady rate and the bursts whose time the cycle passes, cycle after cycle
    float remaining = deltaSeconds;
    // Walks the step in pieces that end at cycle boundaries. With a cycle of 1 s at 0.9 s, a step
    // of 0.3 s covers 0.1 s, wraps, then covers 0.2 s.
    while (isEmitting && remaining > 0.f)
    {
        const float cycleLength = std::max(durationSeconds, 0.0001f);
        const float from = cycleSeconds;
        const float step = std::min(remaining, cycleLength - from);
        const float to = from + step;
        remaining -= step;
        rateCarry += ratePerSecond * step;
        // Whole particles are born now and the fraction waits: 10 per second over 0.25 s owes 2
        // and carries 0.5, so the next 0.25 s owes 3.
        const int owed = static_cast<int>(rateCarry);
        rateCarry -= static_cast<float>(owed);
        Emit(owed);
        // Open at from and closed at to, so a burst on the border of two steps fires once; one at
        // or past the cycle's end does not fire.
        for (const ParticleBurst& burst : bursts)
            if (burst.timeSeconds > from && burst.timeSeconds <= to && burst.timeSeconds < cycleLength)
                Emit(burst.count);
        cycleSeconds = to;
        if (cycleSeconds >= cycleLength)
        {
            if (!isLooping)
            {
                isEmitting = false;
                break;
            }
            cycleSeconds = 0.f;
            for (const ParticleBurst& burst : bursts)
                if (burst.timeSeconds <= 0.f)
                    Emit(burst.count);
        }
    }
}

Color ParticleEmitter::ColorAt(float lifeFraction) const
{
    if (colors.empty())
        return Color::White();
    if (lifeFraction <= colors.front().lifeFraction)
        return colors.front().color;
    // Needs keys in rising lifeFraction. Between keys at 0.2 and 0.6, a life of 0.3 gives t =
    // 0.25.
    for (std::size_t i = 1; i < colors.size(); ++i)
    {
        const ParticleColorKey& a = colors[i - 1];
        const ParticleColorKey& b = colors[i];
        if (lifeFraction <= b.lifeFraction)
        {
            const float span = b.lifeFraction - a.lifeFraction;
            const float t = span > 0.f ? (lifeFraction - a.lifeFraction) / span : 1.f;
            return Lerp(a.color, b.color, t);
        }
    }
    return colors.back().color;
}

void ParticleEmitter::Draw(Canvas& canvas)
{
    const Vec3 objectPosition = ObjectTransform().Position();
    const Vec2 offset = isWorldSpace ? Vec2{} : objectPosition.XY();
    const float scale = std::fabs(ObjectTransform().LossyScale().x);
    for (int i = 0; i < aliveCount; ++i)
    {
        const Particle& p = particles[static_cast<std::size_t>(i)];
        const float life = Clamp01(p.ageSeconds / p.lifetimeSeconds);
        const float size = Lerp(startSize, endSize, life) * scale;
        const Color color = ColorAt(life);
        if (size <= 0.f || color.a <= 0.f)
            continue;
        const Vec2 at = p.position + offset;
        if (shape == ParticleShape::DISC)
        {
            canvas.FillDisc(at, size, color);
            continue;
        }
        const Vec2 tail = at - p.velocity * streakSeconds;
        canvas.DrawStroke(tail, at, size, color);
    }
}

bool ParticleEmitter::GetWorldBounds(WorldRect& bounds) const
{
    if (aliveCount == 0)
        return false;
    const Vec2 offset = isWorldSpace ? Vec2{} : ObjectTransform().Position().XY();
    const float scale = std::fabs(ObjectTransform().LossyScale().x);
    for (int i = 0; i < aliveCount; ++i)
    {
        const Particle& p = particles[static_cast<std::size_t>(i)];
        const Vec2 at = p.position + offset;
        // The larger of both sizes covers whatever size the particle has along its life.
        const float pad = std::max(startSize, endSize) * scale;
        const WorldRect one{{at.x - pad, at.y - pad}, {at.x + pad, at.y + pad}};
        if (i == 0)
        {
            bounds = one;
            continue;
        }
        bounds.min.x = std::min(bounds.min.x, one.min.x);
        bounds.min.y = std::min(bounds.min.y, one.min.y);
        bounds.max.x = std::max(bounds.max.x, one.max.x);
        bounds.max.y = std::max(bounds.max.y, one.max.y);
    }
    return true;
}

} // namespace engine
