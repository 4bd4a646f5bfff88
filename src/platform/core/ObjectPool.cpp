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
    o->NotifyPooled();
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

// Frames of waits made, never started, for pooled copies that have not yet been taken. Giving one
// up returns its block to the routines' recycled blocks just before the copy's own wait needs one,
// so however many copies are out at once, their waits never reach the heap mid-battle.
// Never destroyed, so copies ended at exit can still give theirs up.
std::vector<Routine>& SpareFrames()
{
    static auto* frames = new std::vector<Routine>();
    return *frames;
}

void GiveUpSpareFrame(bool& hasSpareFrame)
{
    if (!hasSpareFrame)
        return;
    hasSpareFrame = false;
    if (!SpareFrames().empty())
        SpareFrames().pop_back();
}
} // namespace

void SetInActiveAfterTime::OnPooled()
{
    if (hasSpareFrame)
        return;
    SpareFrames().push_back(DeactivateAfter(&Object(), secondsToWait));
    hasSpareFrame = true;
}

void SetInActiveAfterTime::OnEnable()
{
    GiveUpSpareFrame(hasSpareFrame);
    // Deactivation stops the routine, so a copy taken again starts a fresh wait.
    Routines::Start(&Object(), DeactivateAfter(&Object(), secondsToWait));
}

SetInActiveAfterTime::~SetInActiveAfterTime()
{
    GiveUpSpareFrame(hasSpareFrame);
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
