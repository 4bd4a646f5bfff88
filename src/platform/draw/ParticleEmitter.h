#pragma once

#include "platform/draw/Drawable.h"

#include <array>
#include <vector>

namespace engine
{

/// How a particle is drawn.
enum class ParticleShape
{
    DISC,   // a filled circle of the particle's size (radius)
    STREAK, // a short round-capped stroke along the velocity: width = size, length = speed × streakSeconds
};

/// A burst of an emitter's cycle: `count` particles at once when the cycle reaches `timeSeconds`.
struct ParticleBurst
{
    float timeSeconds = 0.f;
    int count = 0;
};

/// A colour a particle has at `lifeFraction` of its life (0 born, 1 gone); colours blend between keys.
struct ParticleColorKey
{
    float lifeFraction = 0.f;
    Color color;
};

/// Sparks, dust, blood and smoke: a fixed-capacity cloud of particles that are born, move under
/// gravity and drag, grow or shrink, change colour and die. Looks only: every random draw comes from
/// Random::Looks(), never from the game's source. Sizes and speeds are world units (per second).
///
/// Emission runs in cycles of `durationSeconds`: a steady `ratePerSecond` plus the `bursts` at their
/// times; with `isLooping` the cycle repeats until Stop(). Particles live out their life after Stop().
/// With `isWorldSpace` particles stay where they were born when the object moves; otherwise they move
/// with it (positions kept relative to the object). Particles beyond `capacity` are not born. A negative
/// x scale on the object mirrors the launch cone (an effect facing left); |x scale| scales speeds and sizes.
/// Allocates nothing after Awake.
class ParticleEmitter final : public DrawableOf<ParticleEmitter>
{
public:
    static constexpr int MAX_COLOR_KEYS = 4;
    static constexpr int MAX_BURSTS = 8;

    // template state
    int capacity = 64;                 // most particles alive at once; read in Awake
    bool shouldPlayOnEnable = true;    // Play() each time the object is shown (pooled effects replay)
    bool isLooping = false;            // repeat the emission cycle until Stop()
    float durationSeconds = 1.f;       // length of one emission cycle
    float ratePerSecond = 0.f;         // steady emission during a cycle
    std::vector<ParticleBurst> bursts; // at most MAX_BURSTS, any order
    float lifetimeMinSeconds = 0.5f;
    float lifetimeMaxSeconds = 1.f;
    float speedMin = 1.f; // launch speed range, world units per second
    float speedMax = 2.f;
    float directionDegrees = 90.f; // middle of the launch cone, counter-clockwise from +x
    float coneDegrees = 30.f;      // full width of the cone
    float spawnRadius = 0.f;       // particles are born anywhere within this distance of the object
    Vec2 gravity{0.f, -9.8f};      // world units per second squared
    float drag = 0.f;              // damping rate per second: velocity × e^(-drag × seconds)
    float startSize = 0.1f;        // size at birth (radius or stroke width), world units
    float endSize = 0.f;           // size at death
    std::vector<ParticleColorKey> colors{{0.f, Color::White()},
                                         {1.f, Color{1.f, 1.f, 1.f, 0.f}}}; // 1 to 4 keys
    ParticleShape shape = ParticleShape::DISC;
    float streakSeconds = 0.05f; // STREAK length per unit of speed
    bool isWorldSpace = true;

    // control
    /// Starts a new emission cycle from its beginning (bursts included). Living particles stay.
    void Play();
    /// Stops emitting; living particles live out their life.
    void Stop();
    /// Removes every living particle at once.
    void Clear();
    /// Emits `count` particles now (fewer when the capacity is reached); returns how many were born.
    int Emit(int count);
    /// True while emitting or while any particle lives: a pooled effect may be put away once false.
    bool IsAlive() const { return isEmitting || aliveCount > 0; }
    /// True between Play() and the end of the cycle (or Stop()).
    bool IsEmitting() const { return isEmitting; }
    /// Particles alive now.
    int ParticleCount() const { return aliveCount; }

    /// Advances the simulation by `deltaSeconds` (Update does this with the frame time).
    void Simulate(float deltaSeconds);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Draw(Canvas& canvas) override;
    /// The rectangle the living particles cover (sizes included); false when none lives.
    bool GetWorldBounds(WorldRect& bounds) const override;

private:
    struct Particle
    {
        Vec2 position; // world, or relative to the object when not `isWorldSpace`
        Vec2 velocity;
        float ageSeconds = 0.f;
        float lifetimeSeconds = 1.f;
    };

    void Spawn(const Vec2& origin);
    Color ColorAt(float lifeFraction) const;

    // live state, not saved
    std::vector<Particle> particles; // size `capacity` from Awake; the first `aliveCount` live
    int aliveCount = 0;
    bool isEmitting = false;
    float cycleSeconds = 0.f; // time into the current cycle
    float rateCarry = 0.f;    // fraction of a particle owed by the steady rate
};

} // namespace engine
