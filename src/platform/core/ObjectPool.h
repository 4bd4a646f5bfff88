#pragma once

#include "platform/core/GameObject.h"

#include <cstddef>
#include <vector>

namespace engine
{

/// Copies of one template, made up front and handed out again and again: taking one activates an
/// inactive copy, returning it is deactivating it. A pool never shrinks. The copies are ordinary
/// scene objects, so they end with their scene.
class ObjectPool
{
public:
    /// Makes `initialSize` deactivated copies of `prefab` (which the pool does not own and which
    /// must outlive it). Copies are root objects, or children of `parent` when given.
    ObjectPool(const GameObject* prefab, int initialSize, GameObject* parent = nullptr);

    /// The first copy in creation order that is not active, now activated; when every copy is
    /// active, a new copy made by Grow(). Never null.
    GameObject* Get();
    /// Adds one deactivated copy at the end and returns it.
    GameObject* Grow();

    const GameObject* Prefab() const { return prefab; }
    /// Every copy, in creation order.
    const std::vector<GameObject*>& Objects() const { return pool; }
    std::size_t ActiveCount() const;

private:
    std::vector<GameObject*> pool; // copies, in creation order; owned by the world
    const GameObject* prefab;
    GameObject* parent;
};

/// Puts its object back in its pool (deactivates it) `secondsToWait` game seconds after each time
/// it is activated. For effects that play once.
class SetInActiveAfterTime final : public BehaviourOf<SetInActiveAfterTime>
{
public:
    float secondsToWait = 1.f; // authored

    SetInActiveAfterTime() = default;
    // A copy sets no frame aside until its own pool makes it.
    SetInActiveAfterTime(const SetInActiveAfterTime& o)
        : BehaviourOf<SetInActiveAfterTime>(o), secondsToWait(o.secondsToWait)
    {
    }
    ~SetInActiveAfterTime() override;

    void OnPooled() override;
    void OnEnable() override;

private:
    bool hasSpareFrame = false; // a wait's frame was set aside for this copy and not yet given up
};

/// Like SetInActiveAfterTime, but the wait starts only when StartTimer() is called.
class SetInActiveAfterTimeOnDemand final : public BehaviourOf<SetInActiveAfterTimeOnDemand>
{
public:
    float secondsToWait = 1.f; // authored

    /// Starts (or restarts) the wait. Precondition: the object is active.
    void StartTimer();
    void OnDisable() override;

private:
    std::uint64_t routineId = 0; // not saved
};

} // namespace engine
