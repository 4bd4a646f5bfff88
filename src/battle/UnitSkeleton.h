#pragma once

#include "platform/GameObject.h"

#include <memory>
#include <string>

namespace engine
{
class AnimationState;
class JsonReader;
class Skeleton;
class SkeletonData;
} // namespace engine

/// Whatever owns a unit's skeleton and its animation state. A unit finds the first behaviour with
/// this role on its object or its children at its first initialisation. The host advances the state
/// every frame, applies it and updates the skeleton's world transform; the unit only plays, queues
/// and reads animations. The skeleton follows the host's own object: its local scale is the unit's
/// drawing scale and its z the unit's draw depth.
class SkeletonHost
{
public:
    virtual ~SkeletonHost() = default;
    /// The posed skeleton, or null before the host has one. Owned by the host.
    virtual engine::Skeleton* GetSkeleton() = 0;
    /// The animation state of that skeleton, or null. Owned by the host.
    virtual engine::AnimationState* GetState() = 0;
    /// The shared skeleton data, or null. Outlives the skeleton and the state.
    virtual const engine::SkeletonData* GetData() const = 0;
    /// The scene object whose transform places and scales the skeleton.
    virtual engine::GameObject& SkeletonObject() = 0;
};

/// A plain skeleton host for battles without the full skeleton renderer (headless battles, tests):
/// loads its skeleton file once per template, makes a skeleton and a two-track state per copy, and
/// advances it by the frame time each frame (before the unit's own frame update when it sits on a
/// child object of the unit, or after it when on the same object and added later).
class UnitSkeleton final : public engine::BehaviourOf<UnitSkeleton>, public SkeletonHost
{
public:
    /// Skeleton file in the data folder, e.g. "Skeletons/Ruriduzuze" (".json" is added). Template state.
    std::string skeletonPath;

    UnitSkeleton() = default;
    UnitSkeleton(const UnitSkeleton& other);
    ~UnitSkeleton() override;

    /// Loads `skeletonPath` now (a template does it once; its copies share the data). Returns false,
    /// and logs the file, position and field, when the file is missing or malformed.
    bool LoadData();
    /// Uses already loaded data (shared with every copy made from this one).
    void SetData(std::shared_ptr<const engine::SkeletonData> data);

    engine::Skeleton* GetSkeleton() override { return skeleton.get(); }
    engine::AnimationState* GetState() override { return state.get(); }
    const engine::SkeletonData* GetData() const override { return data.get(); }
    engine::GameObject& SkeletonObject() override { return Object(); }

    void Awake() override;
    void Update() override;

    /// The template factory: { "type": "UnitSkeleton", "skeletonPath": "Skeletons/..." }.
    static std::unique_ptr<engine::Behaviour> FromJson(engine::JsonReader& reader);

private:
    void MakeInstance();

    std::shared_ptr<const engine::SkeletonData> data; // shared by every copy of a template
    // live state, made per copy
    std::unique_ptr<engine::Skeleton> skeleton;
    std::unique_ptr<engine::AnimationState> state;
};
