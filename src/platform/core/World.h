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
    /// The behaviour starts receiving notifications (just before its OnEnable): it joins the
    /// live list, or waits for its Start.
    static void BeginReceiving(Behaviour* behaviour);
    /// The behaviour stops receiving notifications (just before its OnDisable).
    static void EndReceiving(Behaviour* behaviour);
    static void InsertLive(Behaviour* behaviour);
    static void RemoveLive(Behaviour* behaviour);
    template <void (Behaviour::*Notification)(), bool Behaviour::*Unused>
    static void RunPass(std::vector<Behaviour*>& list);
    static void InsertInto(std::vector<Behaviour*>& list, Behaviour* behaviour);
    static void RemoveFrom(std::vector<Behaviour*>& list, Behaviour* behaviour);

    static inline std::vector<std::unique_ptr<GameObject>> objects;
    static inline std::vector<Behaviour*> behaviours; // registration order
    // The behaviours that receive FixedUpdate, Update and LateUpdate (started, active and enabled),
    // in registration order, one list per pass without those whose class has nothing for it. The
    // passes walk only these: most registered behaviours sit on pooled objects that are switched off.
    static inline std::vector<Behaviour*> liveFixed;
    static inline std::vector<Behaviour*> liveUpdate;
    static inline std::vector<Behaviour*> liveLate;
    static inline std::vector<Behaviour*>* passList = nullptr; // the list of the pass running
    // Behaviours that began receiving before their Start ran, in registration order; some may have
    // stopped receiving again since (skipped when their turn comes).
    static inline std::vector<Behaviour*> pendingStarts;
    static inline std::ptrdiff_t passCursor = -1;  // place in `passList`, -1 when no pass runs
    static inline std::ptrdiff_t startCursor = -1; // place in `pendingStarts` of the start pass running
    static inline std::vector<GameObject*> destroyed; // awaiting FlushDestroyed
    static inline std::uint64_t nextCreationIndex = 1;
    static inline std::uint64_t nextRegistrationIndex = 1;
};

} // namespace engine
