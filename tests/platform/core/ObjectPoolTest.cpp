/*
 * Takes copies from a pool, puts them away by switching them off, and checks which copy the next
 * take returns. A copy counts as free while it is inactive, so no call is needed to give it back,
 * and the timer components return an effect simply by switching it off after its time.
 */
#include "platform/core/ObjectPool.h"

#include "EngineFixture.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/GameObject.h"

#include <gtest/gtest.h>

using namespace engine;

using ObjectPoolTest = EngineTest;

TEST_F(ObjectPoolTest, GetReusesTheFirstInactiveCopyAndGrowsWhenAllAreTaken)
{
    GameObject* prefab = GameObject::CreateTemplate("RURIDUZUZE");
    ObjectPool pool(prefab, 10);
    ASSERT_EQ(pool.Objects().size(), 10u);
    EXPECT_EQ(pool.ActiveCount(), 0u);

    std::vector<GameObject*> taken;
    for (int i = 0; i < 10; ++i)
        taken.push_back(pool.Get());
    EXPECT_EQ(taken, pool.Objects()) << "copies are handed out in creation order";

    GameObject* eleventh = pool.Get();
    EXPECT_EQ(pool.Objects().size(), 11u);
    EXPECT_EQ(pool.Objects().back(), eleventh);

    // Leaves two free places in the middle: the pool hands out the one created first, index 3,
    // then 7, and stays at 11 copies.
    taken[3]->SetActive(false); // one dies and is put away
    taken[7]->SetActive(false);
    EXPECT_EQ(pool.Get(), taken[3]);
    EXPECT_EQ(pool.Get(), taken[7]);
    EXPECT_EQ(pool.Objects().size(), 11u);
}

TEST_F(ObjectPoolTest, EffectReturnsToItsPoolAfterItsTimeAndTwoQuickTakesAreDifferentCopies)
{
    GameObject* prefab = GameObject::CreateTemplate("Blood");
    // Set on the template, so both copies carry the same 0.5 s.
    prefab->AddComponent<SetInActiveAfterTime>()->secondsToWait = 0.5f;
    ObjectPool pool(prefab, 10);

    GameObject* first = pool.Get();
    GameObject* second = pool.Get();
    EXPECT_NE(first, second);
    RunSeconds(0.4f);
    EXPECT_TRUE(first->IsActiveSelf());
    RunSeconds(0.2f);
    EXPECT_FALSE(first->IsActiveSelf());
    EXPECT_FALSE(second->IsActiveSelf());

    // Taken again, the copy waits its full time anew.
    EXPECT_EQ(pool.Get(), first);
    RunSeconds(0.4f);
    EXPECT_TRUE(first->IsActiveSelf());
    RunSeconds(0.2f);
    EXPECT_FALSE(first->IsActiveSelf());
}

TEST_F(ObjectPoolTest, OnDemandTimerWaitsForStartTimer)
{
    GameObject* prefab = GameObject::CreateTemplate("GoldIncome");
    prefab->AddComponent<SetInActiveAfterTimeOnDemand>()->secondsToWait = 0.3f;
    ObjectPool pool(prefab, 1);
    GameObject* o = pool.Get();
    RunSeconds(1.f);
    EXPECT_TRUE(o->IsActiveSelf());
    o->GetComponent<SetInActiveAfterTimeOnDemand>()->StartTimer();
    RunSeconds(0.2f);
    // Moves the end from 1.3 s to 1.5 s: the copy is still on at 1.4 s and off at 1.55 s.
    o->GetComponent<SetInActiveAfterTimeOnDemand>()->StartTimer(); // restarts the wait
    RunSeconds(0.2f);
    EXPECT_TRUE(o->IsActiveSelf());
    RunSeconds(0.15f);
    EXPECT_FALSE(o->IsActiveSelf());
}
