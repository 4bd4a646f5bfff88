/*
 * Fills a scene with moving units, scheduled calls, pooled effects, tweens and routines, and
 * checks that five seconds of it allocate nothing once it has warmed up. Counting starts only
 * after two seconds, so work added to the scene must reach its peak within that time or its growth
 * is counted.
 */
#include "AllocationCounter.h"
#include "EngineFixture.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Tween.h"

#include <gtest/gtest.h>

using namespace engine;

namespace
{
/// Busy behaviour: moves every step, schedules a call and takes pooled effects now and then.
class Busy final : public BehaviourOf<Busy>
{
public:
    ObjectPool* effects = nullptr;
    int steps = 0;

    void FixedUpdate() override
    {
        Vec3 p = ObjectTransform().LocalPosition();
        p.x += 0.01f;
        ObjectTransform().SetLocalPosition(p);
        if (++steps % 10 == 0)
        {
            // Owned by this object, so the captured pointer is not used after the object is
            // destroyed.
            Scheduler::Invoke(&Object(), 0.1f, [this] { steps += 1; });
            effects->Get();
        }
    }
};
} // namespace

using LoopAllocationTest = EngineTest;

TEST_F(LoopAllocationTest, WarmLoopWithCallsRoutinesTweensAndPoolsAllocatesNothing)
{
    GameObject* effectPrefab = GameObject::CreateTemplate("Blood");
    effectPrefab->AddComponent<SetInActiveAfterTime>()->secondsToWait = 0.3f;
    // All 100 units take an effect in the same physics step, so the 64 copies run out and the pool
    // grows during the warm-up.
    ObjectPool effects(effectPrefab, 64);
    for (int i = 0; i < 100; ++i)
    {
        GameObject* o = GameObject::Create("unit");
        o->AddComponent<Busy>()->effects = &effects;
        Tweens::Move(o, {1.f, 0.f, 0.f}, 0.5f, TweenOptions{.loop = TweenLoop::PING_PONG});
    }
    auto ticker = []() -> Routine
    {
        for (;;)
            co_await WaitSeconds{0.05f};
    };
    for (int i = 0; i < 20; ++i)
        Routines::Start(nullptr, ticker());

    RunSeconds(2.f); // warm up: lists reach their working sizes
    alloc_counter::Start();
    RunSeconds(5.f);
    EXPECT_EQ(alloc_counter::Stop(), 0u);
}
