#pragma once

namespace engine
{

class AnimationState;
class GameObject;
class Skeleton;
class SkeletonData;

/// Whatever owns a figure's skeleton and its animation state (SkeletonAnimation does). Game code
/// finds the first behaviour with this role on an object or its children; the host advances the
/// state every frame, applies it and updates the skeleton's world transform, and game code plays,
/// queues and reads animations. The skeleton follows the host's own object: its scale is the
/// figure's drawing scale and its z the figure's draw depth.
class SkeletonHost
{
public:
    virtual ~SkeletonHost() = default;
    /// The posed skeleton, or null when the host has none. Owned by the host.
    virtual Skeleton* GetSkeleton() = 0;
    /// The animation state of that skeleton, or null. Owned by the host.
    virtual AnimationState* GetState() = 0;
    /// The shared skeleton data, or null. Outlives the skeleton and the state.
    virtual const SkeletonData* GetData() const = 0;
    /// The scene object whose transform places and scales the skeleton.
    virtual GameObject& SkeletonObject() = 0;
    /// Mirrors the figure (true: it faces -x). Kept by the host from pose to pose.
    virtual void SetFlipped(bool shouldFlip) = 0;
    /// Game rules read this bone's world transform (the hand a projectile leaves from): the host keeps
    /// it and the bones above it as the last pose placed them, even when nothing draws the figure.
    /// Call ReadyKeptBones() before reading it. Bones not kept may hold a stale pose while the figure
    /// is not drawn. Precondition: a valid index of the host's skeleton data.
    virtual void KeepBonePosed(int boneIndex) = 0;
    /// Makes the kept bones' world transforms exactly those of the last pose. A figure nobody draws
    /// works them out only when asked, from what that pose used, so the frames on which nobody reads
    /// them cost next to nothing. Cheap when they are ready already.
    virtual void ReadyKeptBones() = 0;
};

} // namespace engine
