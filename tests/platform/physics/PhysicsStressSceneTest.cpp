#include "PhysicsStressScene.h"

#include "AllocationCounter.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

TEST(PhysicsAllocation, Box2DAllocationsAreVisibleToTheGuard)
{
    // Without this the zero below would prove nothing about Box2D.
    engine::PhysicsWorld world;
    alloc_counter::Start();
    // Box2D's first body and fixture come from its block allocator, which grows through malloc.
    world.CreateBody(engine::DefaultBodyDef())->AddBoxShape(engine::DefaultBoxShapeDef());
    EXPECT_GT(alloc_counter::Stop(), 0u);
}

TEST(PhysicsAllocation, BusyBattleStepsAllocateNothingOnceWarm)
{
    engine::PhysicsStressScene scene(200, 50, 1234u);
    for (int i = 0; i < 400; ++i) // warm-up: Box2D's pools and our buffers reach their working size
        scene.Step();

    const int hitsBefore = scene.GetHitCount();
    const int launchesBefore = scene.GetLaunchCount();
    alloc_counter::Start();
    for (int i = 0; i < 600; ++i)
        scene.Step();
    EXPECT_EQ(alloc_counter::Stop(), 0u) << "operator new and Box2D's allocator together";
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

TEST(PhysicsAllocation, ReservedContactsLetACrowdFormWithoutGrowingBox2D)
{
    for (const bool isReserved : {false, true})
    {
        engine::PhysicsWorldDef def = engine::DefaultPhysicsWorldDef();
        def.contactCapacity = isReserved ? 400 : 0;
        engine::PhysicsWorld world(def);
        engine::BodyDef body = engine::DefaultBodyDef();
        body.gravityScale = 0.f;
        for (int i = 0; i < 25; ++i) // 300 touching pairs once they overlap
        {
            body.position = {0.01f * static_cast<float>(i), 0.f};
            world.CreateBody(body)->AddBoxShape(engine::DefaultBoxShapeDef());
        }
        alloc_counter::Start();
        world.Step(0.02f);
        const std::size_t allocations = alloc_counter::Stop();
        if (isReserved)
            EXPECT_EQ(allocations, 0u);
        else
            EXPECT_GT(allocations, 0u) << "without the reserve the crowd grows Box2D's pools";
    }
}
