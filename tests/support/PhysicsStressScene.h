#pragma once

#include "platform/physics/PhysicsWorld.h"

#include <cstdint>
#include <vector>

namespace engine
{

/// A busy battlefield used by the physics allocation test and the physics benchmark, so both measure the
/// same thing. Units are dynamic bodies with trigger hit-boxes, pushed back and forth by forces against
/// switching drags; arrows are bullet bodies with trigger boxes that fly ballistically from both ends,
/// stop on their first hit (kinematic, box off) or when they land, and are launched again from the pool
/// at the start of a later step. Deterministic for a given seed.
class PhysicsStressScene final : public ContactListener
{
public:
    /// Builds the scene: `unitCount` units spread over the field, `arrowCount` arrows in flight.
    PhysicsStressScene(int unitCount, int arrowCount, std::uint32_t seed);

    /// Runs one 0.02 s step: relaunches spent arrows, pushes the units, steps the world (which delivers
    /// the hits). Allocates nothing once the world has warmed up.
    void Step();

    /// Arrows that hit a unit so far.
    int GetHitCount() const { return hitCount; }
    /// Arrows launched so far (including relaunches).
    int GetLaunchCount() const { return launchCount; }
    /// The scene's world.
    PhysicsWorld& GetWorld() { return world; }

    void OnTriggerEnter(PhysicsShape& own, PhysicsShape& other) override;

private:
    struct Arrow
    {
        PhysicsBody* body;
        PhysicsShape* shape;
        float launchY; // lands when it falls below this
        bool isFlying;
    };

    void Launch(Arrow& arrow);
    float NextUnit(); // uniform in [0, 1)

    PhysicsWorld world;
    std::vector<PhysicsBody*> units;
    std::vector<Arrow> arrows;
    std::uint32_t rngState;
    int stepIndex = 0;
    int hitCount = 0;
    int launchCount = 0;
};

} // namespace engine
