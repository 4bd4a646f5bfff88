#include "platform/core/ObjectPool.h"

#include "platform/core/Log.h"
#include "platform/core/Routine.h"

#include <algorithm>

namespace engine
{

ObjectPool::ObjectPool(const GameObject* prefab_, int initialSize, GameObject* parent_)
    : prefab(prefab_), parent(parent_)
{
    TORVANE_ASSERT(prefab != nullptr, "a pool needs a template");
    pool.reserve(static_cast<std::size_t>(std::max(initialSize, 1)) * 2);
    for (int i = 0; i < initialSize; ++i)
        Grow();
}

GameObject* ObjectPool::Get()
{
    for (GameObject* o : pool)
        if (!o->IsActiveSelf())
        {
            o->SetActive(true);
            return o;
        }
    GameObject* o = Grow();
    o->SetActive(true);
    return o;
}

GameObject* ObjectPool::Grow()
{
    GameObject* o = GameObject::Instantiate(*prefab, parent);
    // Copies are made switched off: nothing of theirs runs until the first Get.
    o->SetActive(false);
    pool.push_back(o);
    return o;
}

std::size_t ObjectPool::ActiveCount() const
{
    return static_cast<std::size_t>(
        std::count_if(pool.begin(), pool.end(), [](const GameObject* o) { return o->IsActiveSelf(); }));
}

namespace
{
Routine DeactivateAfter(GameObject* object, float seconds)
{
    co_await WaitSeconds{seconds};
    object->SetActive(false);
}
} // namespace

void SetInActiveAfterTime::OnEnable()
{
    // Deactivation stops the routine, so a copy taken again starts a fresh wait.
    Routines::Start(&Object(), DeactivateAfter(&Object(), secondsToWait));
}

void SetInActiveAfterTimeOnDemand::StartTimer()
{
    Routines::Stop(routineId);
    routineId = Routines::Start(&Object(), DeactivateAfter(&Object(), secondsToWait));
}

void SetInActiveAfterTimeOnDemand::OnDisable()
{
    routineId = 0;
}

} // namespace engine
