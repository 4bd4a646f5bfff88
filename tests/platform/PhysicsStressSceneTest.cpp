#include "platform/PhysicsStressScene.h"

#include "AllocationCounter.h"
#include "platform/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

// Box2D takes its memory through b2Alloc_Default (its block and stack allocators grow through it). The
// shared library calls it through the dynamic linker, so this definition replaces the library's for the
// whole test program and lets the allocation guard see Box2D's heap use as well as operator new.
// Box2D frees through free(), which matches the malloc here.
namespace
{
std::atomic<std::size_t> box2dAllocations{0};
}

void* b2Alloc_Default(int size)
{
    box2dAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(static_cast<std::size_t>(size > 0 ? size : 1));
}

TEST(PhysicsAllocation, Box2DAllocationsAreVisibleToTheGuard)
{
    // Without this the zero below would prove nothing about Box2D.
    const std::size_t before = box2dAllocations.load();
    engine::PhysicsWorld world;
    world.CreateBody(engine::DefaultBodyDef())->AddBoxShape(engine::DefaultBoxShapeDef());
    EXPECT_GT(box2dAllocations.load(), before);
}

TEST(PhysicsAllocation, BusyBattleStepsAllocateNothingOnceWarm)
{
    engine::PhysicsStressScene scene(200, 50, 1234u);
    for (int i = 0; i < 400; ++i) // warm-up: Box2D's pools and our buffers reach their working size
        scene.Step();

    const int hitsBefore = scene.GetHitCount();
    const int launchesBefore = scene.GetLaunchCount();
    const std::size_t box2dBefore = box2dAllocations.load();
    alloc_counter::Start();
    for (int i = 0; i < 600; ++i)
        scene.Step();
    const std::size_t newCalls = alloc_counter::Stop();
    const std::size_t box2dCalls = box2dAllocations.load() - box2dBefore;

    EXPECT_EQ(newCalls, 0u);
    EXPECT_EQ(box2dCalls, 0u);
    // The measured steps must have done the interesting work: hits delivered and arrows relaunched.
    EXPECT_GT(scene.GetHitCount(), hitsBefore + 20);
    EXPECT_GT(scene.GetLaunchCount(), launchesBefore + 20);
}

TEST(PhysicsDeterminism, SameSeedGivesTheSameField)
{
    engine::PhysicsStressScene first(60, 15, 99u);
    engine::PhysicsStressScene second(60, 15, 99u);
    for (int i = 0; i < 300; ++i)
    {
        first.Step();
        second.Step();
    }
    EXPECT_EQ(first.GetHitCount(), second.GetHitCount());
    EXPECT_EQ(first.GetLaunchCount(), second.GetLaunchCount());
    EXPECT_EQ(first.GetWorld().GetTouchingContactCount(), second.GetWorld().GetTouchingContactCount());
}
