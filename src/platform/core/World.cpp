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
    behaviour->registrationIndex = nextRegistrationIndex++;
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

// The live list and the pending starts keep registration order, so a pass calls behaviours in the
// same order as a walk over every registered behaviour would, and a behaviour that comes alive or
// goes quiet during a pass is called or skipped just as it would be there: one that joins ahead of
// the cursor is reached in this pass, one that joins behind it waits for the next.

void World::BeginReceiving(Behaviour* b)
{
    b->isReceivingUpdates = true;
    if (b->hasStarted)
    {
        InsertLive(b);
        return;
    }
    const auto at = std::lower_bound(pendingStarts.begin(), pendingStarts.end(), b->registrationIndex,
                                     [](const Behaviour* x, std::uint64_t index)
                                     { return x->registrationIndex < index; });
    if (at != pendingStarts.end() && *at == b)
        return; // still waiting from an earlier time it came alive
    const std::ptrdiff_t place = at - pendingStarts.begin();
    pendingStarts.insert(at, b);
    if (startCursor >= 0 && place <= startCursor)
        ++startCursor;
}

void World::EndReceiving(Behaviour* b)
{
    b->isReceivingUpdates = false;
    if (b->hasStarted)
        RemoveLive(b);
    // A pending start is dropped when its turn comes.
}

void World::InsertInto(std::vector<Behaviour*>& list, Behaviour* b)
{
    const auto at = std::lower_bound(list.begin(), list.end(), b->registrationIndex,
                                     [](const Behaviour* x, std::uint64_t index)
                                     { return x->registrationIndex < index; });
    TORVANE_ASSERT(at == list.end() || *at != b, "a behaviour is live twice");
    const std::ptrdiff_t place = at - list.begin();
    list.insert(at, b);
    if (passList == &list && passCursor >= 0 && place <= passCursor)
        ++passCursor;
}

void World::RemoveFrom(std::vector<Behaviour*>& list, Behaviour* b)
{
    const auto at = std::lower_bound(list.begin(), list.end(), b->registrationIndex,
                                     [](const Behaviour* x, std::uint64_t index)
                                     { return x->registrationIndex < index; });
    if (at == list.end() || *at != b)
        return;
    const std::ptrdiff_t place = at - list.begin();
    list.erase(at);
    if (passList == &list && passCursor >= 0 && place <= passCursor)
        --passCursor;
}

void World::InsertLive(Behaviour* b)
{
    if (!b->isFixedUpdateUnused)
        InsertInto(liveFixed, b);
    if (!b->isUpdateUnused)
        InsertInto(liveUpdate, b);
    if (!b->isLateUpdateUnused)
        InsertInto(liveLate, b);
}

void World::RemoveLive(Behaviour* b)
{
    RemoveFrom(liveFixed, b);
    RemoveFrom(liveUpdate, b);
    RemoveFrom(liveLate, b);
}

void World::StartPending()
{
    if (pendingStarts.empty())
        return;
    // Starts may bring more behaviours alive: those registered later are started in this pass,
    // earlier ones in the next.
    for (startCursor = 0; startCursor < static_cast<std::ptrdiff_t>(pendingStarts.size()); ++startCursor)
    {
        Behaviour* b = pendingStarts[static_cast<std::size_t>(startCursor)];
        if (!b->isReceivingUpdates || b->hasStarted)
            continue;
        b->hasStarted = true;
        InsertLive(b);
        b->Start();
    }
    startCursor = -1;
    // Those that stopped receiving before their turn start when they come alive again.
    std::erase_if(pendingStarts, [](const Behaviour* b) { return b->hasStarted || !b->isReceivingUpdates; });
}

template <void (Behaviour::*Notification)(), bool Behaviour::*Unused>
void World::RunPass(std::vector<Behaviour*>& list)
{
    TORVANE_ASSERT(passCursor < 0, "a pass of the frame started inside another");
    passList = &list;
    for (passCursor = 0; passCursor < static_cast<std::ptrdiff_t>(list.size()); ++passCursor)
    {
        Behaviour* b = list[static_cast<std::size_t>(passCursor)];
        (b->*Notification)();
        // The default ran: it did nothing and changed nothing, so the behaviour is still here.
        if (b->*Unused)
        {
            list.erase(list.begin() + passCursor);
            --passCursor;
        }
    }
    passCursor = -1;
    passList = nullptr;
}

void World::RunFixedUpdate()
{
    RunPass<&Behaviour::FixedUpdate, &Behaviour::isFixedUpdateUnused>(liveFixed);
}

void World::RunUpdate()
{
    RunPass<&Behaviour::Update, &Behaviour::isUpdateUnused>(liveUpdate);
}

void World::RunLateUpdate()
{
    RunPass<&Behaviour::LateUpdate, &Behaviour::isLateUpdateUnused>(liveLate);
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
    // Removed objects were deactivated first, so none of their behaviours is live; a start still
    // waiting must not outlive its behaviour.
    std::erase_if(pendingStarts, [](Behaviour* b) { return b->owner->isBeingRemoved; });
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
    TORVANE_ASSERT(objects.empty() && behaviours.empty() && liveFixed.empty() && liveUpdate.empty() && liveLate.empty(), "world not empty after Clear");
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
