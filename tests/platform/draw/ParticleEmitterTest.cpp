/*
 * Drives particle emitters by hand in small time steps and checks how many particles they hold,
 * how those move and look, and what they draw. An emitter is configured while its object is
 * inactive, then either started with Play, which runs its cycle of rate and bursts, or filled
 * directly with Emit. Simulate ages and moves the particles and Draw records them. Capacity caps
 * both ways of emitting, and stopping ends emission without removing living particles.
 */
#include "platform/draw/ParticleEmitter.h"

#include "EngineFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace engine;

namespace
{
using ParticleEmitterTest = EngineTest;

/// An emitter configured by `configure` before it wakes (so Awake sizes it from the fields).
template <class F> ParticleEmitter* MakeEmitter(F configure, Vec3 position = {})
{
    GameObject* o = GameObject::Create("sparks");
    o->SetActive(false);
    o->GetTransform().SetPosition(position);
    auto* e = o->AddComponent<ParticleEmitter>();
    // Waking the object must not start a cycle by itself, since each test chooses between Play and
    // Emit.
    e->shouldPlayOnEnable = false;
    // Ten seconds outlasts every simulated span here, so counts are not disturbed by deaths unless
    // a test sets its own lifetimes in configure, which runs after these defaults.
    e->lifetimeMinSeconds = 10.f;
    e->lifetimeMaxSeconds = 10.f;
    configure(*e);
    o->SetActive(true);
    return e;
}
} // namespace

TEST_F(ParticleEmitterTest, SteadyRateBurstsAndEmitCountExactlyUpToCapacity)
{
    struct Case
    {
        const char* name;
        int capacity;
        float ratePerSecond;
        std::vector<ParticleBurst> bursts;
        float secondsSimulated;
        int expected;
    };
    // With two bursts and a rate, 1.5 s at 4 per second gives 6, plus 5 and 3 makes 14. In the
    // last case 10 from the rate and 5 from the burst would make 15, but only 6 fit.
    const Case cases[] = {
        {"rate", 100, 10.f, {}, 1.f, 10},
        {"rate stops with the cycle", 100, 10.f, {}, 3.f, 20}, // duration 2 s, not looping
        {"burst at the start", 100, 0.f, {{0.f, 7}}, 0.f, 7},
        {"burst later", 100, 0.f, {{0.5f, 7}}, 0.49f, 0},
        {"burst reached", 100, 0.f, {{0.5f, 7}}, 0.51f, 7},
        {"two bursts and the rate", 100, 4.f, {{0.f, 5}, {1.f, 3}}, 1.5f, 14},
        {"capacity caps everything", 6, 10.f, {{0.f, 5}}, 1.f, 6},
    };
    for (const Case& c : cases)
    {
        ParticleEmitter* e = MakeEmitter(
            [&](ParticleEmitter& p)
            {
                p.capacity = c.capacity;
                p.ratePerSecond = c.ratePerSecond;
                p.bursts = c.bursts;
                p.durationSeconds = 2.f;
            });
        e->Play();
        // The small margin keeps rounding in the summed t from adding an extra step. At 0 seconds
        // the loop does not run, so a burst at time 0 must come from Play itself.
        for (float t = 0.f; t + 1e-4f < c.secondsSimulated; t += 0.01f)
            e->Simulate(0.01f);
        EXPECT_EQ(e->ParticleCount(), c.expected) << c.name;
    }

    // Emit works without Play and returns how many particles it really made: after 3 of 5 places
    // are taken, a request for 3 more yields 2.
    ParticleEmitter* e = MakeEmitter([](ParticleEmitter& p) { p.capacity = 5; });
    EXPECT_EQ(e->Emit(3), 3);
    EXPECT_EQ(e->Emit(3), 2) << "only the free places are filled";
    EXPECT_EQ(e->ParticleCount(), 5);
}

TEST_F(ParticleEmitterTest, LoopingCyclesRepeatBurstsUntilStopped)
{
    ParticleEmitter* e = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.isLooping = true;
            p.durationSeconds = 0.5f;
            p.bursts = {{0.f, 2}, {0.25f, 1}};
        });
    e->Play();
    for (int i = 0; i < 110; ++i)
        e->Simulate(0.01f); // 1.1 s: cycles start at 0, 0.5 and 1.0
    // Bursts fall at 0, 0.25, 0.5, 0.75 and 1.0 s; the next would be at 1.25 s, beyond the 1.1 s
    // simulated.
    EXPECT_EQ(e->ParticleCount(), 2 + 1 + 2 + 1 + 2);
    e->Stop();
    // Another second would hold two more cycles, so an emitter that ignored Stop would show a
    // higher count.
    for (int i = 0; i < 100; ++i)
        e->Simulate(0.01f);
    EXPECT_EQ(e->ParticleCount(), 8) << "stopping ends emission only";
}

TEST_F(ParticleEmitterTest, ParticlesDieAtTheirLifetimeAndTheEmitterThenIsNotAlive)
{
    ParticleEmitter* e = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.lifetimeMinSeconds = 0.5f;
            p.lifetimeMaxSeconds = 1.f;
            p.durationSeconds = 0.2f;
            p.bursts = {{0.f, 20}};
        });
    e->Play();
    EXPECT_TRUE(e->IsAlive());
    // 0.45 s is past the 0.2 s cycle but short of the 0.5 s minimum lifetime, which separates
    // IsEmitting from IsAlive. The next 60 steps reach 1.05 s, beyond the longest lifetime.
    for (int i = 0; i < 45; ++i)
        e->Simulate(0.01f);
    EXPECT_EQ(e->ParticleCount(), 20) << "none dies before the shortest lifetime";
    EXPECT_FALSE(e->IsEmitting()) << "the cycle is over";
    EXPECT_TRUE(e->IsAlive()) << "particles still live";
    for (int i = 0; i < 60; ++i)
        e->Simulate(0.01f);
    EXPECT_EQ(e->ParticleCount(), 0) << "none outlives the longest lifetime";
    EXPECT_FALSE(e->IsAlive());
}

TEST_F(ParticleEmitterTest, GravityDragAndLocalOrWorldSimulationMoveParticles)
{
    // Reads a particle's position from what is drawn. The at() calls throw when nothing was
    // recorded, so an empty draw fails the test instead of reading past the end.
    auto firstDisc = [](ParticleEmitter& e)
    {
        RecordingCanvas canvas;
        e.Draw(canvas);
        return canvas.Commands().at(0).points.at(0);
    };
    // launched straight up at 2 per second under gravity -10: after 0.2 s, y = 2*0.2 - 5*0.04 = 0.2
    ParticleEmitter* world = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.speedMin = p.speedMax = 2.f;
            // A zero cone removes the random spread, which makes the path predictable.
            p.coneDegrees = 0.f;
            p.gravity = {0.f, -10.f};
        },
        {1.f, 1.f, 0.f});
    world->Emit(1);
    // Steps of 1 ms keep the stepping error well inside the 0.01 tolerance. The emitter starts at
    // y = 1, so the rise of 0.2 ends at 1.2.
    for (int i = 0; i < 200; ++i)
        world->Simulate(0.001f);
    EXPECT_NEAR(firstDisc(*world).y, 1.2f, 0.01f);
    // The object moves only after the particle was born, which is what tells world from local
    // simulation.
    world->Object().GetTransform().SetPosition({5.f, 1.f, 0.f});
    EXPECT_NEAR(firstDisc(*world).x, 1.f, 1e-5f) << "world particles stay where they were born";

    ParticleEmitter* local = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.speedMin = p.speedMax = 0.f;
            p.isWorldSpace = false;
        },
        {1.f, 1.f, 0.f});
    local->Emit(1);
    local->Object().GetTransform().SetPosition({5.f, 2.f, 0.f});
    EXPECT_EQ(firstDisc(*local), (Vec2{5.f, 2.f})) << "local particles ride with the object";

    ParticleEmitter* dragged = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.speedMin = p.speedMax = 1.f;
            p.directionDegrees = 0.f;
            p.coneDegrees = 0.f;
            p.gravity = {};
            // With steps of 0.01 s, drag times step is 10, so simply subtracting that share of the
            // velocity would shoot past zero. Undragged, the particle would reach x = 1.
            p.drag = 1000.f;
        });
    dragged->Emit(1);
    for (int i = 0; i < 100; ++i)
        dragged->Simulate(0.01f);
    EXPECT_LT(firstDisc(*dragged).x, 0.02f) << "strong drag stops a particle almost at once";
}

TEST_F(ParticleEmitterTest, SizeAndColourFollowTheLifeKeys)
{
    ParticleEmitter* e = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.lifetimeMinSeconds = p.lifetimeMaxSeconds = 1.f;
            p.startSize = 0.4f;
            p.endSize = 0.f;
            p.speedMin = p.speedMax = 0.f;
            p.colors = {{0.f, Color{1.f, 0.f, 0.f, 1.f}},
                        {0.5f, Color{0.f, 1.f, 0.f, 1.f}},
                        {1.f, Color{0.f, 0.f, 1.f, 0.f}}};
        });
    e->Emit(1);
    // A quarter of the 1 s life leaves three quarters of the size, 0.4 x 0.75 = 0.3. The time 0.25
    // is midway between the keys at 0 and 0.5, hence half red and half green.
    for (int i = 0; i < 25; ++i)
        e->Simulate(0.01f);
    RecordingCanvas canvas;
    e->Draw(canvas);
    ASSERT_EQ(canvas.Commands().size(), 1u);
    const auto& disc = canvas.Commands()[0];
    EXPECT_NEAR(disc.size, 0.3f, 1e-4f);
    EXPECT_NEAR(disc.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(disc.color.g, 0.5f, 1e-4f);
}

TEST_F(ParticleEmitterTest, BoundsCoverTheLivingParticles)
{
    ParticleEmitter* e = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.speedMin = p.speedMax = 0.f;
            p.startSize = 0.25f;
        },
        {3.f, 2.f, 0.f});
    WorldRect b;
    EXPECT_FALSE(e->GetWorldBounds(b)) << "nothing alive";
    e->Emit(4);
    ASSERT_TRUE(e->GetWorldBounds(b));
    // The size counts as a radius around the particle: 3 - 0.25 = 2.75 on the left and 2 + 0.25 =
    // 2.25 at the top.
    EXPECT_NEAR(b.min.x, 2.75f, 1e-5f);
    EXPECT_NEAR(b.max.y, 2.25f, 1e-5f);
}

TEST_F(ParticleEmitterTest, StreaksPointAlongTheVelocity)
{
    ParticleEmitter* e = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.shape = ParticleShape::STREAK;
            p.speedMin = p.speedMax = 4.f;
            p.directionDegrees = 0.f;
            p.coneDegrees = 0.f;
            p.gravity = {};
            p.streakSeconds = 0.1f;
        });
    e->Emit(1);
    RecordingCanvas canvas;
    e->Draw(canvas);
    ASSERT_EQ(canvas.Commands().size(), 1u);
    EXPECT_EQ(canvas.Commands()[0].kind, RecordingCanvas::Kind::STROKE);
    // The first point of the stroke is the tail. The particle has not moved from the origin, so
    // the tail lies at -(4 x 0.1) = -0.4.
    EXPECT_NEAR(canvas.Commands()[0].points[0].x, -0.4f, 1e-5f)
        << "tail behind the head by speed x streak time";
}

TEST_F(ParticleEmitterTest, DrawsFromTheLooksSourceAndLeavesTheGameSourceAlone)
{
    // Two sources with the same seed give the same sequence, so one stray draw from the game's
    // source by the emitter would shift it and break the last comparison.
    Random::Game().Seed(77);
    Random reference(77);
    ParticleEmitter* e = MakeEmitter(
        [](ParticleEmitter& p)
        {
            p.capacity = 50;
            // A spawn radius and a range of lifetimes give the emitter random choices to make.
            p.spawnRadius = 1.f;
            p.lifetimeMinSeconds = 0.1f;
            p.ratePerSecond = 100.f;
            p.isLooping = true;
        });
    e->Play();
    for (int i = 0; i < 50; ++i)
        e->Simulate(0.02f);
    // Shows that particles were really emitted, without which the comparison below would prove
    // nothing.
    EXPECT_GT(e->ParticleCount(), 0);
    EXPECT_EQ(Random::Game().NextBits(), reference.NextBits()) << "the battle's random sequence is untouched";
}
