#include "platform/core/World.h"

#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Tween.h"

#include <algorithm>

namespace engine
{

namespace
{
// Scratch lists reused by every flush, so a warm flush allocates nothing.
std::vector<GameObject*> flushBatch;
std::vector<GameObject*> flushDoomed;
std::vector<GameObject*> markScratch; // MarkDestroyed may run inside a flush (from OnDestroy)

void CollectSubtree(GameObject* o, std::vector<GameObject*>& out)
{
    out.push_back(o);
    for (GameObject* c : o->Children())
        CollectSubtree(c, out);
}
} // namespace

GameObject* World::Adopt(std::unique_ptr<GameObject> object)
{
    object->creationIndex = nextCreationIndex++;
    objects.push_back(std::move(object));
    return objects.back().get();
}

void World::RegisterBehaviour(Behaviour* behaviour)
{
    behaviours.push_back(behaviour);
}

void World::MarkDestroyed(GameObject* object)
{
    const bool wasActive = object->IsActiveInHierarchy();
    std::vector<GameObject*>& subtree = markScratch;
    subtree.clear();
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree)
        o->isDestroyed = true;
    subtree.clear();
    if (wasActive)
        object->NotifyDeactivated();
    else
        Routines::StopOwnedBy(object);
    destroyed.push_back(object);
}

void World::StartPending()
{
    // Most frames start nothing: skip the walk unless a behaviour has come alive since the last one.
    if (!hasPendingStarts)
        return;
    hasPendingStarts = false;
    for (std::size_t i = 0; i < behaviours.size(); ++i)
    {
        Behaviour* b = behaviours[i];
        if (b->isReceivingUpdates && !b->hasStarted)
        {
            b->hasStarted = true;
            b->Start();
        }
    }
}

void World::RunFixedUpdate()
{
    const std::size_t n = behaviours.size();
    for (std::size_t i = 0; i < n; ++i)
        if (behaviours[i]->isReceivingUpdates && behaviours[i]->hasStarted)
            behaviours[i]->FixedUpdate();
}

void World::RunUpdate()
{
    const std::size_t n = behaviours.size();
    for (std::size_t i = 0; i < n; ++i)
        if (behaviours[i]->isReceivingUpdates && behaviours[i]->hasStarted)
            behaviours[i]->Update();
}

void World::RunLateUpdate()
{
    const std::size_t n = behaviours.size();
    for (std::size_t i = 0; i < n; ++i)
        if (behaviours[i]->isReceivingUpdates && behaviours[i]->hasStarted)
            behaviours[i]->LateUpdate();
}

void World::NotifyApplicationPause(bool isPaused)
{
    const std::size_t n = behaviours.size();
    for (std::size_t i = 0; i < n; ++i)
        if (behaviours[i]->isReceivingUpdates)
            behaviours[i]->OnApplicationPause(isPaused);
}

void World::FlushDestroyed()
{
    // OnDestroy may destroy more objects; they are removed in the next round of the same flush.
    while (!destroyed.empty())
    {
        flushBatch.swap(destroyed);
        destroyed.clear();
        flushDoomed.clear();
        for (GameObject* root : flushBatch)
            if (!root->isBeingRemoved)
            {
                const std::size_t first = flushDoomed.size();
                CollectSubtree(root, flushDoomed);
                for (std::size_t i = first; i < flushDoomed.size(); ++i)
                    flushDoomed[i]->isBeingRemoved = true;
            }
        flushBatch.clear();
        RemoveNow(flushDoomed);
    }
}

void World::RemoveNow(const std::vector<GameObject*>& doomed)
{
    for (GameObject* o : doomed)
        for (const auto& b : o->behaviours)
            if (b->hasAwoken)
                b->OnDestroy();
    for (GameObject* o : doomed)
    {
        Scheduler::CancelOwnedBy(o);
        Routines::StopOwnedBy(o);
        Tweens::CancelOwnedBy(o);
        if (o->parent && !o->parent->isBeingRemoved)
            std::erase(o->parent->children, o);
    }
    std::erase_if(behaviours, [](Behaviour* b) { return b->owner->isBeingRemoved; });
    std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return o->isBeingRemoved; });
}

void World::DestroySceneObjects()
{
    // Copy the roots first: marking changes nothing in `objects`, but keep the walk obvious.
    std::vector<GameObject*> roots;
    for (const auto& o : objects)
        if (!o->parent && !o->isKeptAcrossScenes && !o->isDestroyed)
            roots.push_back(o.get());
    for (GameObject* r : roots)
        MarkDestroyed(r);
    FlushDestroyed();
}

void World::Clear()
{
    std::vector<GameObject*> roots;
    for (const auto& o : objects)
        if (!o->parent && !o->isDestroyed)
            roots.push_back(o.get());
    for (GameObject* r : roots)
        MarkDestroyed(r);
    FlushDestroyed();
    TORVANE_ASSERT(objects.empty() && behaviours.empty(), "world not empty after Clear");
}

std::size_t World::ObjectCount()
{
    return objects.size();
}

const std::vector<std::unique_ptr<GameObject>>& World::Objects()
{
    return objects;
}

} // namespace engine
