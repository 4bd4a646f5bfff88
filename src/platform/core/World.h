#pragma once

#include "platform/core/GameObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine
{

/// Owner of every scene object and the list the frame loop walks. Game code uses GameObject's
/// static functions; the loop, the scene manager and tests use this directly.
class World
{
public:
    // the passes of a frame (called by the frame loop)
    /// Start for every behaviour that is active and enabled and has not started.
    static void StartPending();
    static void RunFixedUpdate();
    static void RunUpdate();
    static void RunLateUpdate();
    static void NotifyApplicationPause(bool isPaused);
    /// Removes the objects destroyed since the last flush: OnDestroy, then deletion. Their
    /// scheduled calls and routines are cancelled first.
    static void FlushDestroyed();

    // scenes
    /// Destroys at once every object not kept across scenes (OnDisable, OnDestroy, deletion).
    static void DestroySceneObjects();
    /// Destroys every object, kept or not: back to an empty world. For tests and shutdown.
    static void Clear();

    // inspection
    /// Live objects (not yet removed), in creation order.
    static std::size_t ObjectCount();
    static const std::vector<std::unique_ptr<GameObject>>& Objects();

private:
    friend class GameObject;
    friend class Behaviour;

    static GameObject* Adopt(std::unique_ptr<GameObject> object);
    static void RegisterBehaviour(Behaviour* behaviour);
    static void MarkDestroyed(GameObject* object);
    static void RemoveNow(const std::vector<GameObject*>& doomed);

    static inline std::vector<std::unique_ptr<GameObject>> objects;
    static inline std::vector<Behaviour*> behaviours; // creation order; may hold nulls until compacted
    static inline std::vector<GameObject*> destroyed; // awaiting FlushDestroyed
    static inline std::uint64_t nextCreationIndex = 1;
    static inline bool hasNullBehaviours = false;
    static inline bool hasPendingStarts =
        true; // a behaviour began receiving updates since the last start pass
};

} // namespace engine
